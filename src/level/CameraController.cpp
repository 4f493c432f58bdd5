/*
 * Moves its object part of the way to the offset target in each physics step; at 0.125 a gap of 8
 * shrinks to 7, then 6.125.
 */
#include "level/CameraController.h"

#include "platform/engine/GameObject.h"

namespace quembly {

void CameraController::FixedUpdate() {
  if (!target) return;
  qb::Vector3 desired = target->position() + offset;
  qb::Vector3 current = transform()->position();
  transform()->SetPosition(current + (desired - current) * qb::Mathf::Clamp01(smoothSpeed));
}

}  // namespace quembly
