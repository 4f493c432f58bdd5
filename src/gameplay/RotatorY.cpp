#include "gameplay/RotatorY.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace quembly {

void RotatorY::OnEnable() {
  // Turns about one axis add up in any order: the missed turn in one go is the same turn.
  if (float t = missed_.SwitchedOn(); t > 0) transform()->Rotate(0, rotationVelocityY * t, 0);
}

void RotatorY::OnDisable() { missed_.SwitchedOff(); }

void RotatorY::Update() { Move(); }

void RotatorY::Move() { transform()->Rotate(0, rotationVelocityY * qb::Time::deltaTime(), 0); }

}  // namespace quembly
