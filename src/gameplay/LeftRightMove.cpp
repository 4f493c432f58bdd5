#include "gameplay/LeftRightMove.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace quembly {

void LeftRightMove::Start() {
  halrfAmp = (maxX - minX) * 0.5f;
  center = (minX + maxX) * 0.5f;
  started_ = true;
}

void LeftRightMove::OnEnable() {
  float t = missed_.SwitchedOn();
  if (t <= 0) return;
  alpha = std::fmod(alpha + velocity * qb::kDeg2Rad * t, 2.0f * qb::kPi);
  if (alpha < 0) alpha += 2.0f * qb::kPi;
  if (!started_) return;  // the first Update places it
  qb::Vector3 p = transform()->position();
  transform()->SetPosition({center + halrfAmp * std::sin(alpha), p.y, p.z});
}

void LeftRightMove::OnDisable() { missed_.SwitchedOff(); }

void LeftRightMove::Update() {
  alpha = alpha + velocity * qb::kDeg2Rad * qb::Time::deltaTime();
  // Back to exactly 0 rather than one turn less: the swing restarts from its middle.
  if (alpha >= 2.0f * qb::kPi) alpha = 0;
  qb::Vector3 p = transform()->position();
  transform()->SetPosition({center + halrfAmp * std::sin(alpha), p.y, p.z});
}

}  // namespace quembly
