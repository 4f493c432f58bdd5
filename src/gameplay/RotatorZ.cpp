#include "gameplay/RotatorZ.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace quembly {

void RotatorZ::Update() { Move(); }

void RotatorZ::Move() { transform()->Rotate(0, 0, rotationVelocityZ * qb::Time::deltaTime()); }

}  // namespace quembly
