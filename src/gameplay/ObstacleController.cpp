#include "gameplay/ObstacleController.h"

#include "common/Layers.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"

namespace quembly {

void ObstacleController::Start() {
  qb::Rigidbody* rb = GetComponent<qb::Rigidbody>();
  if (!rb) rb = gameObject()->AddComponent<qb::Rigidbody>();
  Rigid_Body = rb;
  rb->SetKinematic(true);
  rb->SetUseGravity(false);
  if (auto* mr = GetComponent<qb::MeshRenderer>()) mr->receiveShadows = false;
  collider_ = GetComponent<qb::Collider>();
}

void ObstacleController::FixedUpdate() {
  qb::GameObject* go = gameObject();
  qb::Rigidbody* rb = Rigid_Body.get();
  qb::Collider* c = collider_.get();
  // Standing, or falling but still solid (resting on whatever is under it): not sunk.
  if (!rb || rb->isKinematic() || !c || !c->isTrigger()) return;
  // Looked at again once sunk: one put back above the line meets the track's triggers again.
  go->layer = c->bounds().max().y < layers::kSunkBelow ? layers::Sunk : layers::Falling;
}

}  // namespace quembly
