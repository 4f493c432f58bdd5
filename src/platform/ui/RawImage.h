#pragma once
// A texture shown as it is over its rect (a downloaded promotion picture, a video frame).
// `uvRect` picks the part of the texture shown, in texture fractions with the origin at the
// top-left (rows top first, as Texture keeps them).
#include <memory>

#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"

namespace qb {

class RawImage : public Graphic {
 public:
  std::shared_ptr<Texture> texture;  // none: a plain rect of `color`
  Rect2D uvRect{0, 0, 1, 1};
  float cornerRadius = 0;  // reference units

  void Draw(UiDrawContext& context) override;
};

}  // namespace qb
