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
  qb::Transform* t = go->transform();
  // Sunk, and its origin so far below the line that no turn of it reaches back over: nothing to
  // look at, which is most of the obstacles of a level let go of at once.
  if (go->layer == layers::Sunk && t->position().y + sunkReach_ < layers::kSunkBelow) return;
  qb::Rigidbody* rb = Rigid_Body.get();
  qb::Collider* c = collider_.get();
  // Standing, or falling but still solid (resting on whatever is under it): not sunk.
  if (!rb || rb->isKinematic() || !c || !c->isTrigger()) return;
  // Looked at again once sunk: one put back above the line meets the track's triggers again.
  const qb::Bounds b = c->bounds();
  const bool sunk = b.max().y < layers::kSunkBelow;
  // Every point of its shape is within this of its origin, however it turns (its shape and scale
  // as they are now).
  if (sunk) sunkReach_ = qb::Vector3::Distance(b.center, t->position()) + b.extents.magnitude();
  go->layer = sunk ? layers::Sunk : layers::Falling;
}

}  // namespace quembly
