#include "content/PitTumble.h"

#include <cmath>
#include <cstdint>

#include "common/Tags.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace quembly {

void PitTumble::OnTriggerStay(qb::Collider* other) {
  qb::GameObject* go = other->gameObject();
  if (!go->CompareTag(tags::Obstacle) || !other->isTrigger()) return;
  auto* rb = go->GetComponent<qb::Rigidbody>();
  if (!rb || rb->isKinematic() || rb->angularVelocity().sqrMagnitude() > 1e-4f) return;
  qb::Vector3 p = go->transform()->position(), h = transform()->position();
  qb::Vector3 in{h.x - p.x, 0, h.z - p.z};
  // One taken dead centre tips forward, the way it was going.
  in = in.sqrMagnitude() > 1e-4f ? in.normalized() : qb::Vector3{0, 0, 1};
  // A block's own twist, from where it stood, so the same level always falls the same way.
  auto bits = static_cast<std::uint32_t>(std::lround(p.x * 37 + p.z * 101));
  float twist = (static_cast<float>((bits * 2654435761u) >> 24) / 255.0f * 2 - 1) * twistSpeed;
  // Turning about (in x up) carries the block's top toward the middle.
  qb::Vector3 axis = qb::Vector3::Cross(in, qb::Vector3{0, 1, 0});
  rb->SetAngularVelocity(axis * tipSpeed + qb::Vector3{0, twist, 0});
}

}  // namespace quembly
