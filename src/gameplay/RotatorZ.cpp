#include "gameplay/RotatorZ.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace quembly {

void RotatorZ::OnEnable() {
  // Turns about one axis add up in any order: the missed turn in one go is the same turn.
  if (float t = missed_.SwitchedOn(); t > 0) transform()->Rotate(0, 0, rotationVelocityZ * t);
}

void RotatorZ::OnDisable() { missed_.SwitchedOff(); }

void RotatorZ::Update() { Move(); }

void RotatorZ::Move() { transform()->Rotate(0, 0, rotationVelocityZ * qb::Time::deltaTime()); }

}  // namespace quembly
