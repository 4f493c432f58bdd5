#include "gameplay/ObstacleController.h"

#include "platform/engine/GameObject.h"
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
}

}  // namespace quembly
