/*
 * Widens the vertical view on narrow screens so that the width seen stays the same; Apply feeds it
 * the current screen size.
 */
#include "content/CameraFraming.h"

#include <cmath>

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Camera.h"

namespace quembly::content {

float FieldOfViewFor(float aspect, const CameraFramingDef& f) {
  // Written as a negation so that NaN also takes this exit.
  if (!(aspect > 0) || aspect >= f.referenceAspect) return f.fieldOfView;
  constexpr float kDegrees = 57.29578f;
  // tan(fov / 2) * aspect is held constant: at 1080x2340, 0.532 * 0.5625 / 0.4615 = 0.648, about
  // 66 degrees.
  float halfTan = std::tan(f.fieldOfView * 0.5f / kDegrees) * f.referenceAspect / aspect;
  return 2 * std::atan(halfTan) * kDegrees;
}

void KeepFrameWidth::Apply() {
  auto* camera = GetComponent<qb::Camera>();
  int w = qb::Screen::width(), h = qb::Screen::height();
  if (!camera || w <= 0 || h <= 0) return;
  camera->fieldOfView = FieldOfViewFor(static_cast<float>(w) / static_cast<float>(h));
}

}  // namespace quembly::content
