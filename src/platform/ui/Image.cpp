#include "platform/ui/Image.h"

#include <algorithm>

namespace qb {
namespace {

UiFill ToUiFill(Image::FillMethod m) {
  switch (m) {
    case Image::FillMethod::Horizontal:
      return UiFill::Horizontal;
    case Image::FillMethod::Vertical:
      return UiFill::Vertical;
    case Image::FillMethod::Radial360:
      return UiFill::Radial360;
  }
  return UiFill::None;
}

}  // namespace

// Fits the sprite's aspect inside `rect`, the spare room split by the element's pivot as the usual
// engine does (a centred pivot centres the picture).
Rect2D Image::DrawnRect(const Rect2D& rect) const {
  if (!preserveAspect || !sprite || sprite->rect.width <= 0 || sprite->rect.height <= 0) return rect;
  if (rect.width <= 0 || rect.height <= 0) return rect;
  float spriteAspect = sprite->rect.width / sprite->rect.height;
  float rectAspect = rect.width / rect.height;
  Rect2D r = rect;
  // The pivot as a fraction of the rect: rect.x = -pivot.x * width.
  float px = -rect.x / rect.width, py = -rect.y / rect.height;
  if (spriteAspect > rectAspect) {
    float h = rect.width / spriteAspect;
    r.y += (rect.height - h) * py;
    r.height = h;
  } else {
    float w = rect.height * spriteAspect;
    r.x += (rect.width - w) * px;
    r.width = w;
  }
  return r;
}

void Image::Draw(UiDrawContext& ctx) {
  Color c = FinalColor(ctx.groupAlpha);
  if (c.a <= 0) return;
  const Rect2D& rect = ctx.space.rect;
  if (rect.width <= 0 || rect.height <= 0) return;

  bool sliced = type == Type::Sliced && sprite && sprite->texture &&
                (sprite->border.x > 0 || sprite->border.y > 0 || sprite->border.z > 0 || sprite->border.w > 0);
  if (sliced) {
    DrawSliced(ctx, c);
    return;
  }
  if (type == Type::Filled && fillAmount.value() <= 0) return;

  Rect2D uv = sprite && sprite->texture ? sprite->uv() : Rect2D{0, 0, 1, 1};
  UiQuad& q = ctx.Add(DrawnRect(rect), uv);
  q.texture = sprite ? sprite->texture.get() : nullptr;
  q.color = c;
  q.cornerRadius = cornerRadius * ctx.PixelsPerUnit();
  if (type == Type::Filled) {
    q.fill = ToUiFill(fillMethod);
    q.fillOrigin = fillOrigin;
    q.fillClockwise = fillClockwise;
    q.fillAmount = fillAmount;
  }
}

// Nine quads: the corners keep the sprite's border size (in units: sprite pixels at 100 a unit,
// as the canvas counts them), the edges stretch one way and the middle both. A rect too small for
// its borders shrinks them in proportion.
void Image::DrawSliced(UiDrawContext& ctx, const Color& c) {
  const Sprite& s = *sprite;
  const Rect2D& rect = ctx.space.rect;
  float unitsPerPixel = 100.0f / (s.pixelsPerUnit * std::max(pixelsPerUnitMultiplier, 1e-4f));
  float left = s.border.x * unitsPerPixel, bottom = s.border.y * unitsPerPixel;
  float right = s.border.z * unitsPerPixel, top = s.border.w * unitsPerPixel;
  if (left + right > rect.width) {
    float k = rect.width / (left + right);
    left *= k;
    right *= k;
  }
  if (bottom + top > rect.height) {
    float k = rect.height / (bottom + top);
    bottom *= k;
    top *= k;
  }
  const float xs[4] = {rect.x, rect.x + left, rect.x + rect.width - right, rect.x + rect.width};
  const float ys[4] = {rect.y, rect.y + bottom, rect.y + rect.height - top, rect.y + rect.height};  // up

  float tw = static_cast<float>(s.texture->width()), th = static_cast<float>(s.texture->height());
  const float us[4] = {s.rect.x / tw, (s.rect.x + s.border.x) / tw, (s.rect.x + s.rect.width - s.border.z) / tw,
                       (s.rect.x + s.rect.width) / tw};
  // Texture rows run top first: the bottom row of slices reads the bottom of the sprite.
  const float vs[4] = {(s.rect.y + s.rect.height) / th, (s.rect.y + s.rect.height - s.border.y) / th,
                       (s.rect.y + s.border.w) / th, s.rect.y / th};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      Rect2D local{xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
      if (local.width <= 0 || local.height <= 0) continue;
      Rect2D uv{us[col], vs[row + 1], us[col + 1] - us[col], vs[row] - vs[row + 1]};
      UiQuad& q = ctx.Add(local, uv);
      q.texture = s.texture.get();
      q.color = c;
    }
  }
}

}  // namespace qb
