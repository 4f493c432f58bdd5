/*
 * Draws a texture or plain colour as a single quad, adding nothing when it is transparent or its
 * rect is empty.
 */
#include "platform/ui/RawImage.h"

namespace qb {

void RawImage::Draw(UiDrawContext& ctx) {
  Color c = FinalColor(ctx.groupAlpha);
  const Rect2D& rect = ctx.space.rect;
  if (c.a <= 0 || rect.width <= 0 || rect.height <= 0) return;
  UiQuad& q = ctx.Add(rect, uvRect);
  q.texture = texture.get();
  q.color = c;
  q.cornerRadius = cornerRadius * ctx.PixelsPerUnit();
}

}  // namespace qb
