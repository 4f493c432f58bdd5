/*
 * Drags obstacles down while they overlap the zone, overwriting their velocity on each contact
 * callback instead of adding a force, so earlier motion is lost.
 */
#include "gameplay/Force_Down_Obstacle.h"

#include "common/Tags.h"
#include "gameplay/GameManager.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace quembly {

namespace {
bool TutorialPanelShown() {
  GameManager* gm = GameManager::Instance.get();
  return gm && gm->TutorialPanel && gm->TutorialPanel->activeInHierarchy();
}
}  // namespace

void Force_Down_Obstacle::OnTriggerStay(qb::Collider* other) {
  qb::GameObject* go = other->gameObject();
  if (!go->CompareTag(tags::Obstacle) || TutorialPanelShown()) return;
  obj = go;
  qb::Rigidbody* rb = go->GetComponent<qb::Rigidbody>();
  if (!rb) rb = other->attachedRigidbody();
  Rigid_Body = rb;
  if (!rb) return;  // every obstacle carries one once its controller has started
  rb->SetKinematic(false);
  rb->SetUseGravity(true);
  rb->SetMass(20);
  if (_is_trigger_ture) {
    if (auto* c = go->GetComponent<qb::Collider>()) c->SetTrigger(true);
  }
  qb::Vector3 zone = transform()->position();
  // The height is absolute; only x and z follow the zone.
  from = {zone.x, -10.0f, zone.z};
  force_direction = from - go->transform()->position();
  // Speed grows with distance: an obstacle at height 0 right above the point, with force_value 2,
  // falls at 20 units a second.
  rb->SetVelocity(force_direction * force_value);
}

}  // namespace quembly
