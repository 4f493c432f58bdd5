#include "gameplay/UpDown.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace quembly {

void UpDown::Start() {
  halrfAmp = (maxY - minY) * 0.5f;
  center = (minY + maxY) * 0.5f;
  started_ = true;
}

void UpDown::OnEnable() {
  float t = missed_.SwitchedOn();
  if (t <= 0) return;
  alpha = std::fmod(alpha + velocity * 0.017453292f * t, 6.2831855f);
  if (alpha < 0) alpha += 6.2831855f;
  if (!started_) return;  // the first Update places it
  qb::Vector3 p = transform()->position();
  transform()->SetPosition({p.x, center + halrfAmp * std::sin(alpha), p.z});
}

void UpDown::OnDisable() { missed_.SwitchedOff(); }

void UpDown::Update() {
  alpha = alpha + velocity * 0.017453292f * qb::Time::deltaTime();
  if (alpha >= 6.2831855f) alpha = 0;
  qb::Vector3 p = transform()->position();
  transform()->SetPosition({p.x, center + halrfAmp * std::sin(alpha), p.z});
}

}  // namespace quembly
