#pragma once
// Surface properties of a collider. Two touching surfaces combine their friction by
// multiplying them (so one frictionless side makes the contact frictionless) and their
// bounciness the same way.
namespace qb {

struct PhysicsMaterial {
  float friction = 0.5f;    // 0 = ice
  float bounciness = 0.0f;  // 0 = no bounce, 1 = keeps its speed
};

}  // namespace qb
