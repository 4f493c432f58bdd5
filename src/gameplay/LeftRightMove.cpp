#include "gameplay/LeftRightMove.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace quembly {

void LeftRightMove::Start() {
  Measure();
  started_ = true;
}

void LeftRightMove::Measure() {
  halrfAmp = (maxX - minX) * 0.5f;
  center = (minX + maxX) * 0.5f;
}

void LeftRightMove::OnEnable() {
  float t = missed_.SwitchedOn();
  if (t <= 0) return;
  alpha = std::fmod(alpha + velocity * qb::kDeg2Rad * t, 2.0f * qb::kPi);
  if (alpha < 0) alpha += 2.0f * qb::kPi;
  // Switched on again before its first frame (a piece laid switched off far ahead of the
  // camera): it stands where it would have been at once, not only from its first Update.
  if (!started_) Measure();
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
