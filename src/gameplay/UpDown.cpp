#include "gameplay/UpDown.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace quembly {

void UpDown::Start() {
  Measure();
  started_ = true;
}

void UpDown::Measure() {
  halrfAmp = (maxY - minY) * 0.5f;
  center = (minY + maxY) * 0.5f;
}

void UpDown::OnEnable() {
  float t = missed_.SwitchedOn();
  if (t <= 0) return;
  alpha = std::fmod(alpha + velocity * qb::kDeg2Rad * t, 2.0f * qb::kPi);
  if (alpha < 0) alpha += 2.0f * qb::kPi;
  // Switched on again before its first frame (a piece laid switched off far ahead of the
  // camera): it stands where it would have been at once, not only from its first Update.
  if (!started_) Measure();
  qb::Vector3 p = transform()->position();
  transform()->SetPosition({p.x, center + halrfAmp * std::sin(alpha), p.z});
}

void UpDown::OnDisable() { missed_.SwitchedOff(); }

void UpDown::Update() {
  alpha = alpha + velocity * qb::kDeg2Rad * qb::Time::deltaTime();
  if (alpha >= 2.0f * qb::kPi) alpha = 0;
  qb::Vector3 p = transform()->position();
  transform()->SetPosition({p.x, center + halrfAmp * std::sin(alpha), p.z});
}

}  // namespace quembly
