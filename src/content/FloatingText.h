#pragma once
// A label that pops in, drifts up and fades out, then removes its object: the "+N" of a swallow
// and the combo words. It moves its own RectTransform and the colour of its Text.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace quembly {

class FloatingText : public qb::Component {
 public:
  float life = 0.9f;       // seconds (scaled: a paused game holds it)
  float rise = 170;        // reference units over its life
  float popScale = 1.35f;  // how big it starts before settling at 1

  // Starts the float over again from where it is now (a "+N" that grew).
  void Restart();
  float age() const { return age_; }
  qb::Vector2 start() const { return start_; }

  void Start() override;
  void Update() override;

 private:
  void Apply();
  float age_ = 0;
  qb::Vector2 start_{};
  bool started_ = false;
  float alpha_ = 1;
};

}  // namespace quembly
