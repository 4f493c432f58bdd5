/*
 * Derives a label's whole look from one age, so position, scale and opacity cannot drift apart.
 * Start records the base position and text alpha, Update adds scaled time to the age, and Apply
 * recomputes everything from those recorded values.
 */
#include "content/FloatingText.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace quembly {

void FloatingText::Start() {
  if (started_) return;
  started_ = true;
  if (auto* rt = GetComponent<qb::RectTransform>()) start_ = rt->anchoredPosition;
  if (auto* text = GetComponent<qb::Text>()) alpha_ = text->color.a;
  Apply();
}

void FloatingText::Restart() {
  if (!started_) Start();
  // An already started label continues from the height it has reached. alpha_ is not read again,
  // because the text may be half faded by now and would stay dim.
  if (auto* rt = GetComponent<qb::RectTransform>()) start_ = rt->anchoredPosition;
  age_ = 0;
  Apply();
}

void FloatingText::Update() {
  age_ += qb::Time::deltaTime();
  if (age_ >= life) {
    qb::Destroy(gameObject());
    return;
  }
  Apply();
}

void FloatingText::Apply() {
  float t = std::clamp(age_ / life, 0.0f, 1.0f);
  float eased = 1 - (1 - t) * (1 - t);
  if (auto* rt = GetComponent<qb::RectTransform>()) rt->anchoredPosition = {start_.x, start_.y + rise * eased};
  // A quick pop over the first eighth of its life, then steady; gone over the last third.
  float pop = std::clamp(t / 0.125f, 0.0f, 1.0f);
  float scale = popScale + (1 - popScale) * pop;
  transform()->SetLocalScale({scale, scale, 1});
  if (auto* text = GetComponent<qb::Text>()) {
    float fade = std::clamp((1 - t) / 0.33f, 0.0f, 1.0f);
    text->color.a = alpha_ * fade;
    text->outlineColor.a = fade;
  }
}

}  // namespace quembly
