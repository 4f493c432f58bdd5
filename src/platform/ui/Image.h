#pragma once
// A sprite (or a plain colour) filling its rect.
//   Simple   the sprite stretched over the rect (kept to its aspect with preserveAspect)
//   Sliced   nine-slice: the sprite's borders keep their size, the middle stretches
//   Filled   the sprite shown up to `fillAmount`: a bar (horizontal or vertical) or a clock sweep
// fillAmount always holds a value in 0..1: whatever is written to it is clamped on the way in, so
// a countdown that runs past zero shows an empty ring rather than a wrapped one.
#include <memory>

#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"

namespace qb {

// A float that clamps every value written to it into 0..1.
class Clamped01 {
 public:
  constexpr Clamped01(float v = 1) : v_(v < 0 ? 0 : (v > 1 ? 1 : v)) {}
  Clamped01& operator=(float v) {
    v_ = Mathf::Clamp01(v);
    return *this;
  }
  constexpr operator float() const { return v_; }
  constexpr float value() const { return v_; }

 private:
  float v_;
};

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  // fillOrigin values per method.
  static constexpr int kOriginLeft = 0, kOriginRight = 1;                                     // Horizontal
  static constexpr int kOriginBottom = 0, kOriginTop = 1;                                     // Vertical
  static constexpr int kRadialBottom = 0, kRadialRight = 1, kRadialTop = 2, kRadialLeft = 3;  // Radial360

  std::shared_ptr<Sprite> sprite;  // none: a plain rect of `color`
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  Clamped01 fillAmount{1};
  bool preserveAspect = false;        // Simple and Filled: fit the sprite inside the rect
  float pixelsPerUnitMultiplier = 1;  // Sliced: larger values draw the borders smaller
  float cornerRadius = 0;             // reference units; > 0 rounds the drawn rect's corners

  void SetFillAmount(float amount) { fillAmount = amount; }

  void Draw(UiDrawContext& context) override;

 private:
  Rect2D DrawnRect(const Rect2D& rect) const;
  void DrawSliced(UiDrawContext& context, const Color& color);
};

}  // namespace qb
