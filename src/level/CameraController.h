#pragma once
// A smoothed follower: each physics step its object covers `smoothSpeed` (clamped to 0..1) of
// the way to the target's position plus `offset`.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace qb {
class Transform;
}

namespace quembly {

class CameraController : public qb::Component {
 public:
  // Fields in the game's declaration order.
  qb::Ref<qb::Transform> target;
  float smoothSpeed = 0.125f;
  qb::Vector3 offset{};

  void FixedUpdate() override;
};

}  // namespace quembly
