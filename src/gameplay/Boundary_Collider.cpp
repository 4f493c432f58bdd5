/*
 * Sorts obstacles by how they meet the boundary: a trigger contact changes the obstacle's collider
 * for good, while a solid contact only sets a flag on its controller, if it has one.
 */
#include "gameplay/Boundary_Collider.h"

#include "common/Tags.h"
#include "gameplay/ObstacleController.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"

namespace quembly {

void Boundary_Collider::OnTriggerEnter(qb::Collider* other) {
  if (other->gameObject()->CompareTag(tags::Obstacle)) other->SetTrigger(true);
}

void Boundary_Collider::OnCollisionEnter(const qb::Collision& collision) {
  if (!collision.gameObject || !collision.gameObject->CompareTag(tags::Obstacle)) return;
  if (auto* oc = collision.gameObject->GetComponent<ObstacleController>()) oc->_is_collision = true;
}

}  // namespace quembly
