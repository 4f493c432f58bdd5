/*
 * Turns the screen size into a canvas scale and keeps the list of enabled canvases that the draw
 * order is built from. OnEnable stamps a canvas with a serial and lists it, OnDisable takes it
 * out, and RootCanvasesInOrder filters the list and sorts a copy. Scale and size are computed from
 * Screen on every call, so they follow a resize.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"

namespace qb {
namespace {

std::vector<Canvas*>& Enabled() {
  static std::vector<Canvas*> list;
  return list;
}
unsigned long long g_serial = 0;

}  // namespace

float Canvas::ScaleFor(Vector2 reference, float match, float screenWidth, float screenHeight) {
  // Sizes of zero or less have no usable logarithm; returning 1 also keeps the division in size()
  // valid.
  if (reference.x <= 0 || reference.y <= 0 || screenWidth <= 0 || screenHeight <= 0) return 1;
  float logWidth = std::log2(screenWidth / reference.x);
  float logHeight = std::log2(screenHeight / reference.y);
  float m = Mathf::Clamp01(match);
  // Blending logarithms averages ratios evenly: factors 2 and 1 at match 0.5 give 2^0.5, about
  // 1.41, not 1.5.
  return std::exp2(logWidth + (logHeight - logWidth) * m);
}

float Canvas::scaleFactor() const {
  return ScaleFor(referenceResolution, match, static_cast<float>(Screen::width()),
                  static_cast<float>(Screen::height()));
}

Vector2 Canvas::size() const {
  float s = scaleFactor();
  return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

bool Canvas::isRootCanvas() const {
  for (const Transform* t = transform()->parent(); t; t = t->parent())
    if (t->gameObject()->GetComponent<Canvas>()) return false;
  return true;
}

std::vector<Canvas*> Canvas::RootCanvasesInOrder() {
  std::vector<Canvas*> out;
  for (Canvas* c : Enabled())
    if (c->isActiveAndEnabled() && !c->gameObject()->destroyed() && c->isRootCanvas()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
    return a->enableSerial_ < b->enableSerial_;
  });
  return out;
}

void Canvas::OnEnable() {
  // Enabling again takes a fresh serial, which puts the canvas on top of others with an equal
  // sortOrder.
  enableSerial_ = ++g_serial;
  auto& list = Enabled();
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void Canvas::OnDisable() {
  auto& list = Enabled();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

}  // namespace qb
