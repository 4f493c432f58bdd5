/*
 * Runs a fading view shake: Shake stores strength and time, LateUpdate turns what is left into a
 * view offset, and OnDisable clears both.
 */
#include "content/CameraShake.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/render/Camera.h"

namespace quembly {

void CameraShake::Shake(float amplitude, float seconds) {
  if (seconds <= 0 || amplitude <= 0) return;
  // Strength left, by linear fade: amplitude 1 with 0.1 of 0.4 seconds left counts as 0.25, so a
  // new 0.2 is dropped.
  float now = isShaking() ? amplitude_ * (left_ / duration_) : 0;
  if (amplitude < now) return;
  amplitude_ = amplitude;
  duration_ = seconds;
  left_ = seconds;
  phase_ = 0;
}

void CameraShake::LateUpdate() {
  auto* camera = GetComponent<qb::Camera>();
  if (!camera || !isShaking()) return;
  left_ = std::max(0.0f, left_ - qb::Time::unscaledDeltaTime());
  phase_ += qb::Time::unscaledDeltaTime() * frequency * (2.0f * qb::kPi);
  if (left_ <= 0) {
    camera->viewOffset = {};
    return;
  }
  float fade = left_ / duration_;
  // Squared, so at half time a quarter of the strength is left.
  float a = amplitude_ * fade * fade;
  // Two wobbles at unrelated rates, across and up the screen, so it shudders rather than sways.
  qb::Transform* t = transform();
  camera->viewOffset = t->right() * (a * std::sin(phase_)) + t->up() * (a * 0.7f * std::sin(phase_ * 1.37f + 1.1f));
}

void CameraShake::OnDisable() {
  if (auto* camera = GetComponent<qb::Camera>()) camera->viewOffset = {};
  left_ = 0;
}

}  // namespace quembly
