#pragma once
// Scene queries against the current PhysicsWorld.
#include "platform/engine/Math.h"

namespace qb {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
  Vector3 point;
  Vector3 normal;  // unit surface normal at the point, facing the ray's origin side
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the body the collider belongs to; nullptr when static
  Transform* transform = nullptr;  // the collider's object
};

class Physics {
 public:
  // Whether a ray from `origin` along `direction` hits a collider within `maxDistance`;
  // `hit` is filled with the closest hit. Triggers are passed through unless
  // `hitTriggers`. False (and `hit` untouched) when no PhysicsWorld exists.
  static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit, bool hitTriggers = false);
  static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = 1e6f) {
    return Raycast(origin, direction, maxDistance, hit);
  }

  // Gravity of the current PhysicsWorld (zero when none).
  static Vector3 gravity();
  static void SetGravity(Vector3 gravity);

  // Which layers meet in the current PhysicsWorld (PhysicsWorld.h); nothing when there is none.
  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);
  // Free fall on a layer of the current PhysicsWorld (PhysicsWorld.h); nothing when there is none.
  static void SetFreeFallLayer(int layer, bool freeFall = true);
};

}  // namespace qb
