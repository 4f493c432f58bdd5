/*
 * Holds a rigid body still until a collider tagged as the hole touches it, then frees it and
 * steers it down. OnTriggerEnter switches the body to dynamic; OnTriggerStay resets its velocity
 * for as long as the overlap lasts.
 */
#include "gameplay/ObstacleController_Demo.h"

#include "common/Tags.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace quembly {

void ObstacleController_Demo::Awake() {
  qb::Rigidbody* body = GetComponent<qb::Rigidbody>();
  if (!body) body = gameObject()->AddComponent<qb::Rigidbody>();
  rb = body;
  body->SetKinematic(true);
  body->SetUseGravity(false);
}

void ObstacleController_Demo::Update() {
  float x = transform()->position().x;
  if (x < -10.0f || x > 10.0f) {
    if (auto* c = GetComponent<qb::Collider>()) c->SetTrigger(true);
  }
}

void ObstacleController_Demo::OnTriggerEnter(qb::Collider* other) {
  if (!other->gameObject()->CompareTag(tags::Hole) || !rb) return;
  transform()->SetParent(nullptr, true);
  rb->SetKinematic(false);
  rb->SetUseGravity(true);
  rb->SetMass(20);
}

void ObstacleController_Demo::OnTriggerStay(qb::Collider* other) {
  if (!other->gameObject()->CompareTag(tags::Hole) || !rb) return;
  qb::Vector3 hole = other->transform()->position();
  qb::Vector3 sink{hole.x, -10.0f, hole.z};
  // The target is at world height -10. Speed follows distance: 10 units away gives 13 units per
  // second, 5 gives 6.5.
  rb->SetVelocity((sink - transform()->position()) * 1.3f);
}

}  // namespace quembly
