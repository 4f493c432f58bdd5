/*
 * Draws text and coloured panels into textures on the CPU. Glyphs is the shared step: it gets a
 * font handle from Font, renders white text and hands back tightly packed RGBA rows. Text wraps
 * those rows in a texture and caches it, while Panel blends them over a filled background and
 * builds a new texture each time. The font search and the SDL_ttf start happen once, on the first
 * call that needs a font, and their outcome is remembered, failure included.
 */
#include "platform/ads/internal/CreativeArt.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/log/Log.h"
#include "platform/render/Texture.h"
#include "platform/ui/Text.h"

namespace qb::ads_detail {
namespace {

// Past this many cached texts the cache starts afresh (countdowns make a few new ones a second).
constexpr std::size_t kMaxCachedTexts = 64;
// Upper bound on the size handed to SDL_ttf: a request for 600 is rendered at 512.
constexpr int kMaxPixelSize = 512;

}  // namespace

// The same seed gives the same colour throughout a run, but std::hash is not specified to agree
// between standard libraries, so the choice may differ between builds. With eight entries, a hash
// of 13 picks index 5.
Color PaletteColor(std::string_view seed) {
  static const Color kPalette[] = {
      Color::Hex(0x3f7fd9), Color::Hex(0xe0603c), Color::Hex(0x2fa36b), Color::Hex(0x8a4fd1),
      Color::Hex(0xd9a21f), Color::Hex(0x1f9fb0), Color::Hex(0xd14f8a), Color::Hex(0x5b6b7a),
  };
  std::size_t h = std::hash<std::string_view>{}(seed);
  return kPalette[h % (sizeof(kPalette) / sizeof(kPalette[0]))];
}

// Fonts have to be closed before TTF_Quit. A size that failed to open is stored as null, hence the
// check, and TTF_Quit is called only to match a TTF_Init that succeeded.
CreativeArt::~CreativeArt() {
  texts_.clear();
  for (auto& [key, font] : fonts_)
    if (font) TTF_CloseFont(font);
  fonts_.clear();
  if (ttfStarted_) TTF_Quit();
}

bool CreativeArt::HasFont() {
  if (!searched_) {
    // Set before the outcome is known, so a failed search is neither repeated nor logged again.
    searched_ = true;
    regularPath_ = ::qb::Text::FontPath(false);
    boldPath_ = ::qb::Text::FontPath(true);
    if (regularPath_.empty() && boldPath_.empty()) {
      Log::Error("ad network: no font found; sample ads are drawn without their text");
    } else if (TTF_Init() != 0) {
      Log::Errorf("ad network: SDL_ttf does not start ({}); sample ads are drawn without their text", TTF_GetError());
      // With the paths cleared and ttfStarted_ still false, later calls go straight to the false
      // return.
      regularPath_.clear();
      boldPath_.clear();
    } else {
      ttfStarted_ = true;
    }
  }
  return ttfStarted_;
}

TTF_Font* CreativeArt::Font(int pixelSize, bool bold) {
  if (!HasFont()) return nullptr;
  auto key = std::make_pair(pixelSize, bold);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  // Either face stands in for the other when just one was found. HasFont returned true, so at
  // least one path is not empty.
  const std::string& path = bold && !boldPath_.empty() ? boldPath_ : (regularPath_.empty() ? boldPath_ : regularPath_);
  TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
  if (!font) Log::Errorf("ad network: cannot open the font {}: {}", path, TTF_GetError());
  // A null handle is stored too, so a font that cannot be opened is tried and logged once per size
  // and weight.
  fonts_[key] = font;
  return font;
}

bool CreativeArt::Glyphs(const std::string& text, int pixelSize, bool bold, int& w, int& h,
                         std::vector<uint8_t>& rgba) {
  if (text.empty()) return false;
  TTF_Font* font = Font(std::clamp(pixelSize, 4, kMaxPixelSize), bold);
  if (!font) return false;
  SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (!glyphs) return false;
  // ABGR8888 names the packed 32-bit value; on a little-endian machine its bytes lie in memory as
  // R, G, B, A, the order the callers index.
  SDL_Surface* rgbaSurface = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(glyphs);
  if (!rgbaSurface) return false;
  w = rgbaSurface->w;
  h = rgbaSurface->h;
  rgba.resize(static_cast<std::size_t>(w) * h * 4);
  SDL_LockSurface(rgbaSurface);
  for (int y = 0; y < h; ++y) {
    // Rows are copied one by one because a surface's pitch may be larger than w * 4.
    const auto* row =
        static_cast<const uint8_t*>(rgbaSurface->pixels) + static_cast<std::size_t>(y) * rgbaSurface->pitch;
    std::copy(row, row + static_cast<std::size_t>(w) * 4, rgba.begin() + static_cast<std::ptrdiff_t>(y) * w * 4);
  }
  SDL_UnlockSurface(rgbaSurface);
  SDL_FreeSurface(rgbaSurface);
  return w > 0 && h > 0;
}

// The pointer belongs to the cache. A later call with a new key may empty the cache, so use the
// texture before asking for further text rather than keeping the pointer.
const Texture* CreativeArt::Text(const std::string& text, int pixelSize, bool bold) {
  auto key = std::make_tuple(text, pixelSize, bold);
  if (auto it = texts_.find(key); it != texts_.end()) return it->second.get();
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  std::shared_ptr<Texture> texture;
  if (Glyphs(text, pixelSize, bold, w, h, rgba)) texture = Texture::FromPixels(w, h, std::move(rgba));
  if (texts_.size() >= kMaxCachedTexts) texts_.clear();
  // A failed render is cached as null as well and is not retried until the cache is emptied.
  texts_[key] = texture;
  return texture.get();
}

std::shared_ptr<Texture> CreativeArt::Panel(int width, int height, Color background, Color textColor,
                                            const std::vector<std::string>& lines, int pixelSize) {
  width = std::max(1, width);
  height = std::max(1, height);
  std::vector<uint8_t> px(static_cast<std::size_t>(width) * height * 4);
  auto to8 = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  for (std::size_t i = 0; i < px.size(); i += 4) {
    px[i] = to8(background.r);
    px[i + 1] = to8(background.g);
    px[i + 2] = to8(background.b);
    px[i + 3] = to8(background.a);
  }
  struct Line {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
  };
  std::vector<Line> rendered;
  int total = 0;
  for (const auto& text : lines) {
    Line l;
    // A line that yields no glyphs, such as an empty string, is dropped and takes up no height.
    if (Glyphs(text, pixelSize, true, l.w, l.h, l.rgba)) {
      total += l.h;
      rendered.push_back(std::move(l));
    }
  }
  int y0 = (height - total) / 2;
  for (const Line& l : rendered) {
    int x0 = (width - l.w) / 2;
    for (int y = 0; y < l.h; ++y) {
      int py = y0 + y;
      if (py < 0 || py >= height) continue;
      for (int x = 0; x < l.w; ++x) {
        int pxx = x0 + x;
        if (pxx < 0 || pxx >= width) continue;
        // The glyphs are white, so just their alpha matters: it is the coverage, scaled by the
        // text colour's own alpha.
        float a = l.rgba[(static_cast<std::size_t>(y) * l.w + x) * 4 + 3] / 255.0f * textColor.a;
        if (a <= 0) continue;
        uint8_t* d = &px[(static_cast<std::size_t>(py) * width + pxx) * 4];
        // Blends the text over what is there: at a = 0.5, white on black gives 128. An opaque
        // background stays opaque.
        d[0] = to8(textColor.r * a + d[0] / 255.0f * (1 - a));
        d[1] = to8(textColor.g * a + d[1] / 255.0f * (1 - a));
        d[2] = to8(textColor.b * a + d[2] / 255.0f * (1 - a));
        d[3] = to8(a + d[3] / 255.0f * (1 - a));
      }
    }
    y0 += l.h;
  }
  return Texture::FromPixels(width, height, std::move(px));
}

}  // namespace qb::ads_detail
