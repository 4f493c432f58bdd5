#include "gameplay/RotatorY.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace quembly {

void RotatorY::Update() { Move(); }

void RotatorY::Move() { transform()->Rotate(0, rotationVelocityY * qb::Time::deltaTime(), 0); }

}  // namespace quembly
