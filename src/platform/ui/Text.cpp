#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

#include <SDL2/SDL_ttf.h>

#include "platform/log/Log.h"
#include "platform/ui/TextsAhead.h"
#include "platform/ui/internal/FontLibrary.h"
#include "platform/ui/internal/TextPainter.h"
#include "platform/ui/internal/TextRun.h"

namespace qb {
namespace {

int Column(TextAnchor a) { return static_cast<int>(a) % 3; }  // 0 left, 1 centre, 2 right
int Row(TextAnchor a) { return static_cast<int>(a) / 3; }     // 0 upper, 1 middle, 2 lower

}  // namespace

void Text::SetFontDirectories(std::vector<std::string> directories) {
  FontLibrary::Get().SetDirectories(std::move(directories));
}

bool Text::FontAvailable() { return FontLibrary::Get().Available(); }

std::string Text::FontPath(bool b) { return FontLibrary::Get().Path(b); }

void Text::Render(const Key& key) {
  key_ = key;
  rendered_ = true;
  ++renders_;
  glyphs_.reset();
  outlineGlyphs_.reset();
  if (key.text.empty() || !FontLibrary::Get().Available()) return;
  const KeptText kept{key.text, key.pixelSize, key.outlinePixels, key.wrapPixels, key.column, key.bold};
  TextsAhead::Note(kept);
  if (TextsAhead::Take(kept, key.fonts, glyphs_, outlineGlyphs_)) return;
  TTF_Font* font = FontLibrary::Get().Font(key.bold, key.pixelSize, 0);
  if (!font) return;
  // Both runs share the plain glyphs' layout, so the outline sits exactly around them.
  ui_detail::Layout layout = ui_detail::LayOut(font, key.text, key.wrapPixels, key.column);
  // Painted on the worker, while this frame goes on to its upload, when one is there for these fonts.
  glyphs_ = ui_detail::Compose(layout, key.bold, key.pixelSize, 0, {},
                               ui_detail::PaintOnWorker(layout, key.bold, key.pixelSize, 0, key.fonts));
  if (glyphs_ && key.outlinePixels > 0)
    if (FontLibrary::Get().Font(key.bold, key.pixelSize, key.outlinePixels))
      outlineGlyphs_ = ui_detail::Compose(
          layout, key.bold, key.pixelSize, key.outlinePixels, {},
          ui_detail::PaintOnWorker(layout, key.bold, key.pixelSize, key.outlinePixels, key.fonts));
}

void Text::Draw(UiDrawContext& ctx) {
  const Rect2D& rect = ctx.space.rect;
  // Pixels per unit of the canvas (and of a drawable larger than the screen), not of the local
  // scale: a pulse must not render the glyphs anew every frame.
  float scale = ctx.canvasScale * std::min(ctx.frameScale.x, ctx.frameScale.y);
  if (scale <= 0) return;
  Key key;
  key.text = text;
  key.pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
  key.outlinePixels = outline ? std::max(1, static_cast<int>(std::lround(outlineWidth * scale))) : 0;
  key.wrapPixels = wrap ? std::max(0, static_cast<int>(std::floor(rect.width * scale))) : 0;
  key.column = Column(alignment);
  key.bold = bold;
  key.fonts = FontLibrary::Get().generation();
  key.scale = scale;
  if (!rendered_ || !(key == key_)) Render(key);
  const float renderedScale = key_.scale;

  Color c = FinalColor(ctx.groupAlpha);
  if (!glyphs_ || c.a <= 0) return;

  // The run's size in units, placed in the rect by the alignment (y grows upward here).
  float w = static_cast<float>(glyphs_->width()) / renderedScale;
  float h = static_cast<float>(glyphs_->height()) / renderedScale;
  float x = rect.x + (rect.width - w) * 0.5f * static_cast<float>(Column(alignment));
  float y = rect.y + (rect.height - h) * 0.5f * static_cast<float>(2 - Row(alignment));
  Rect2D run{x, y, w, h};

  // At its own scale the run is snapped to whole pixels so the glyphs stay crisp.
  bool unscaled = std::fabs(std::fabs(ctx.space.scale.x) - ctx.canvasScale) < 1e-4f &&
                  std::fabs(std::fabs(ctx.space.scale.y) - ctx.canvasScale) < 1e-4f;
  auto snap = [&](UiQuad& q) {
    if (!unscaled) return;
    q.rect.x = std::round(q.rect.x);
    q.rect.y = std::round(q.rect.y);
  };

  if (outlineGlyphs_) {
    float o = static_cast<float>(key_.outlinePixels) / renderedScale;
    Color oc = outlineColor;
    oc.a *= ctx.groupAlpha * stateTint().a;
    if (oc.a > 0) {
      UiQuad& q = ctx.Add({run.x - o, run.y - o, static_cast<float>(outlineGlyphs_->width()) / renderedScale,
                           static_cast<float>(outlineGlyphs_->height()) / renderedScale});
      q.texture = outlineGlyphs_.get();
      q.color = oc;
      snap(q);
    }
  }
  UiQuad& q = ctx.Add(run);
  q.texture = glyphs_.get();
  q.color = c;
  snap(q);
}

}  // namespace qb
