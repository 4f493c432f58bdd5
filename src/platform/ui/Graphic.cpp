/*
 * Converts a graphic's local rects into overlay quads in frame pixels and works out its final
 * colour.
 */
#include "platform/ui/Graphic.h"

#include <cmath>

namespace qb {

UiQuad& UiDrawContext::Add(const Rect2D& local, const Rect2D& uv) {
  Rect2D screen = space.ToScreen(local);
  Rect2D topLeft = ToTopLeft(screen, screenHeight);
  // The reference points into the output vector, so finish filling the quad before the next Add,
  // which may reallocate.
  UiQuad& q = out->emplace_back();
  q.rect = {topLeft.x * frameScale.x, topLeft.y * frameScale.y, topLeft.width * frameScale.x,
            topLeft.height * frameScale.y};
  q.uv = uv;
  // ToScreen always returns a positive width, so the mirroring has to live in the uvs: x 0, width
  // 1 becomes x 1, width -1.
  if (space.scale.x < 0) {
    q.uv.x += q.uv.width;
    q.uv.width = -q.uv.width;
  }
  if (space.scale.y < 0) {
    q.uv.y += q.uv.height;
    q.uv.height = -q.uv.height;
  }
  return q;
}

float UiDrawContext::PixelsPerUnit() const {
  return std::min(std::fabs(space.scale.x) * frameScale.x, std::fabs(space.scale.y) * frameScale.y);
}

Color Graphic::FinalColor(float groupAlpha) const {
  Color c = color * stateTint_;
  c.a *= groupAlpha;
  return c;
}

}  // namespace qb
