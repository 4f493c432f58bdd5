#pragma once
// Anything of a canvas that draws: the base of images, raw images and texts.
//
// A graphic fills its object's RectTransform rect. Its final colour is `color`, times the tint its
// button gives it (pressed, disabled), with the alpha of the canvas groups above it multiplied in.
// With `raycastTarget` it catches the pointer inside its rect, which is how controls are hit.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/render/RenderFrame.h"
#include "platform/ui/RectTransform.h"

namespace qb {

class Button;

// What a graphic needs to turn itself into overlay quads.
struct UiDrawContext {
  RectSpace space;           // the graphic's rect and where it lands (screen pixels, bottom-left)
  float groupAlpha = 1;      // the canvas groups above, multiplied
  float canvasScale = 1;     // screen pixels per reference unit, before any local scale
  float screenHeight = 0;    // pixels: turns pointer space into the overlay's top-left space
  Vector2 frameScale{1, 1};  // frame pixels per screen pixel (a drawable larger than the screen)
  std::vector<UiQuad>* out = nullptr;

  // Appends a quad over `local` (units of the graphic's rect space), converted to frame pixels
  // with the origin top-left. A negative scale mirrors the uvs with the rect.
  UiQuad& Add(const Rect2D& local, const Rect2D& uv = {0, 0, 1, 1});
  // The smaller of the two screen-pixels-per-unit factors (for radii and outlines).
  float PixelsPerUnit() const;
};

class Graphic : public Component {
 public:
  Color color = Color::white();
  bool raycastTarget = true;

  // The colour the quads get: color times the state tint, with `groupAlpha` multiplied in.
  Color FinalColor(float groupAlpha) const;
  // The tint a button puts on the graphic it drives (white when none).
  Color stateTint() const { return stateTint_; }

  // Appends this graphic's quads (nothing when it has nothing to show).
  virtual void Draw(UiDrawContext& context) = 0;

 private:
  friend class Button;
  Color stateTint_ = Color::white();
};

}  // namespace qb
