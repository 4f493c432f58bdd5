#pragma once
// What a component learns when its solid collider starts touching another solid one.
#include "platform/engine/Math.h"

namespace qb {

class Collider;
class GameObject;
class Rigidbody;

struct Collision {
  Collider* collider = nullptr;      // the other collider
  GameObject* gameObject = nullptr;  // the other collider's object
  Rigidbody* rigidbody = nullptr;    // the body the other collider belongs to; nullptr when static
  // Linear velocity of the other side minus that of the receiving side, as they were
  // at the start of the step that brought them together (a ball dropped on the floor
  // sees an upward relative velocity).
  Vector3 relativeVelocity;
  Vector3 point;   // a point of the contact, in world space
  Vector3 normal;  // unit normal at the contact, pointing from the other collider toward the receiver
};

}  // namespace qb
