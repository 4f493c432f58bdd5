#include "platform/ui/internal/TextRun.h"

#include <algorithm>

#include <SDL2/SDL_ttf.h>

#include "platform/log/Log.h"
#include "platform/ui/internal/FontLibrary.h"
#include "platform/ui/internal/TextPainter.h"

namespace qb::ui_detail {
namespace {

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

}  // namespace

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

// Each line with TTF_RenderUTF8_Blended, keeping the strongest coverage where lines touch.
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
    // Only the coverage is read: straight from the 32-bit pixels SDL_ttf paints (alpha in the top
    // byte), converted first should it ever hand over another format.
    SDL_Surface* rgba = s;
    if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
      rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(s);
      if (!rgba) continue;
    }
    SDL_LockSurface(rgba);
    // An outlined line reaches `pad` pixels past the plain one on every side: drawn at the same
    // spot of the padded image, its glyphs sit exactly around the plain ones.
    int ox = l.x[i], oy = l.lineSkip * static_cast<int>(i);
    for (int y = 0; y < rgba->h; ++y) {
      int ty = oy + y;
      if (ty < 0 || ty >= h) continue;
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(rgba->pixels) +
                                                          static_cast<size_t>(y) * rgba->pitch);
      for (int x = 0; x < rgba->w; ++x) {
        int tx = ox + x;
        if (tx < 0 || tx >= w) continue;
        uint8_t& a = px[(static_cast<size_t>(ty) * w + tx) * 4 + 3];
        a = std::max(a, static_cast<uint8_t>(row[x] >> 24));
      }
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
  }
  return px;
}

std::shared_ptr<Texture> Compose(const Layout& l, bool bold, int pixelSize, int outline, std::vector<uint8_t> first,
                                 std::shared_ptr<PaintJob> job) {
  const int w = ComposedWidth(l, outline), h = ComposedHeight(l, outline);
  if (l.width <= 0 || w <= 0 || h <= 0) return nullptr;
  // Painted only when first drawn: a headless run lays text out (its size counts) but never needs
  // the glyphs. The font is looked up again then, by the same size and style; a picture painted
  // ahead, or on the worker, is handed over once, and any later paint (after the renderer let it
  // go) is made anew.
  struct Given {
    std::vector<uint8_t> first;
    std::shared_ptr<PaintJob> job;
  };
  auto ahead = std::make_shared<Given>(Given{std::move(first), std::move(job)});
  return Texture::Painted(w, h, [l, bold, pixelSize, outline, w, h, ahead] {
    if (!ahead->first.empty()) {
      std::vector<uint8_t> given;
      given.swap(ahead->first);
      return given;
    }
    if (ahead->job) {
      std::vector<uint8_t> given = TakePainted(*ahead->job);
      ahead->job.reset();
      if (given.size() == static_cast<size_t>(w) * h * 4) return given;
    }
    TTF_Font* font = FontLibrary::Get().Font(bold, pixelSize, outline);
    if (!font) return std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 0);
    return Paint(font, l, outline, w, h);
  });
}

}  // namespace qb::ui_detail
