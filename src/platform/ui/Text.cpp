#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

#include <SDL2/SDL_ttf.h>

#include "platform/log/Log.h"
#include "platform/ui/internal/FontLibrary.h"

namespace qb {
namespace {

int Column(TextAnchor a) { return static_cast<int>(a) % 3; }  // 0 left, 1 centre, 2 right
int Row(TextAnchor a) { return static_cast<int>(a) / 3; }     // 0 upper, 1 middle, 2 lower

// Breaks `text` into lines at '\n' and, when `wrapPixels` > 0, between words so that no line but
// a single overlong word is wider than that.
std::vector<std::string> BreakLines(TTF_Font* font, const std::string& text, int wrapPixels) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (wrapPixels <= 0) {
      lines.push_back(paragraph);
    } else {
      std::string line;
      size_t pos = 0;
      while (pos <= paragraph.size()) {
        size_t space = paragraph.find(' ', pos);
        std::string word = paragraph.substr(pos, space == std::string::npos ? std::string::npos : space - pos);
        std::string candidate = line.empty() ? word : line + " " + word;
        int w = 0, h = 0;
        TTF_SizeUTF8(font, candidate.c_str(), &w, &h);
        if (w <= wrapPixels || line.empty()) {
          line = std::move(candidate);
        } else {
          lines.push_back(line);
          line = word;
        }
        if (space == std::string::npos) break;
        pos = space + 1;
      }
      lines.push_back(line);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// Where each line goes in the run: top-left pixel of its glyphs.
struct Layout {
  std::vector<std::string> lines;
  std::vector<int> x;
  int width = 0, height = 0, lineSkip = 0;
};

Layout LayOut(TTF_Font* font, const std::string& text, int wrapPixels, int column) {
  Layout l;
  l.lines = BreakLines(font, text, wrapPixels);
  l.lineSkip = TTF_FontLineSkip(font);
  std::vector<int> widths;
  for (const std::string& line : l.lines) {
    int w = 0, h = 0;
    if (!line.empty()) TTF_SizeUTF8(font, line.c_str(), &w, &h);
    widths.push_back(w);
    l.width = std::max(l.width, w);
  }
  for (int w : widths) l.x.push_back((l.width - w) * column / 2);
  l.height = l.lineSkip * static_cast<int>(l.lines.size() - 1) + TTF_FontHeight(font);
  return l;
}

// Draws every line with TTF_RenderUTF8_Blended into one white image of `pad` extra pixels on each
// side (the outline's reach), keeping the strongest coverage where lines touch.
std::vector<uint8_t> Paint(TTF_Font* font, const Layout& l, int pad, int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 0);
  for (size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 1] = px[i + 2] = 255;
  SDL_Color white{255, 255, 255, 255};
  for (size_t i = 0; i < l.lines.size(); ++i) {
    if (l.lines[i].empty()) continue;
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, l.lines[i].c_str(), white);
    if (!s) {
      Log::Errorf("UI text: cannot render \"{}\": {}", l.lines[i].substr(0, 40), TTF_GetError());
      continue;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) continue;
    SDL_LockSurface(rgba);
    // An outlined line reaches `pad` pixels past the plain one on every side: drawn at the same
    // spot of the padded image, its glyphs sit exactly around the plain ones.
    int ox = l.x[i], oy = l.lineSkip * static_cast<int>(i);
    for (int y = 0; y < rgba->h; ++y) {
      int ty = oy + y;
      if (ty < 0 || ty >= h) continue;
      const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
      for (int x = 0; x < rgba->w; ++x) {
        int tx = ox + x;
        if (tx < 0 || tx >= w) continue;
        uint8_t& a = px[(static_cast<size_t>(ty) * w + tx) * 4 + 3];
        a = std::max(a, row[x * 4 + 3]);
      }
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
  }
  return px;
}

// The run's texture, painted when it is first drawn: a headless run lays text out (its size counts)
// but never needs the glyphs. The font is looked up again then, by the same size and style.
std::shared_ptr<Texture> Compose(const Layout& l, bool bold, int pixelSize, int outline) {
  int pad = outline;
  int w = l.width + 2 * pad, h = l.height + 2 * pad;
  if (l.width <= 0 || w <= 0 || h <= 0) return nullptr;
  return Texture::Painted(w, h, [l, bold, pixelSize, outline, w, h] {
    TTF_Font* font = FontLibrary::Get().Font(bold, pixelSize, outline);
    if (!font) return std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 0);
    return Paint(font, l, outline, w, h);
  });
}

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
  TTF_Font* font = FontLibrary::Get().Font(key.bold, key.pixelSize, 0);
  if (!font) return;
  // Both runs share the plain glyphs' layout, so the outline sits exactly around them.
  Layout layout = LayOut(font, key.text, key.wrapPixels, key.column);
  glyphs_ = Compose(layout, key.bold, key.pixelSize, 0);
  if (glyphs_ && key.outlinePixels > 0)
    if (FontLibrary::Get().Font(key.bold, key.pixelSize, key.outlinePixels))
      outlineGlyphs_ = Compose(layout, key.bold, key.pixelSize, key.outlinePixels);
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
