#pragma once
// Ads-internal: the generated creatives. Text is drawn with the UI's DejaVu font through SDL_ttf;
// without a font file, panels come out without their text (logged once). Main thread only: the
// textures are the renderer's, and SDL_ttf is not to be shared between threads.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/engine/Math.h"

typedef struct _TTF_Font TTF_Font;

namespace qb {
class Texture;
}

namespace qb::ads_detail {

// A colour for an ad, picked by its identifier from a fixed set of cheerful ones.
Color PaletteColor(std::string_view seed);

class CreativeArt {
 public:
  CreativeArt() = default;
  ~CreativeArt();
  CreativeArt(const CreativeArt&) = delete;
  CreativeArt& operator=(const CreativeArt&) = delete;

  // White glyphs of `text` on transparent, `pixelSize` pixels tall; kept for reuse. Null for an
  // empty text or without a font.
  const Texture* Text(const std::string& text, int pixelSize, bool bold = true);

  // A `width` x `height` panel of `background` with `lines` centred one below the other in
  // `textColor`. A new texture each call (native ad assets own theirs).
  std::shared_ptr<Texture> Panel(int width, int height, Color background, Color textColor,
                                 const std::vector<std::string>& lines, int pixelSize);

  // Whether a font was found (searched on first use).
  bool HasFont();

 private:
  TTF_Font* Font(int pixelSize, bool bold);
  // The glyphs of `text` as straight RGBA rows; false without a font.
  bool Glyphs(const std::string& text, int pixelSize, bool bold, int& w, int& h, std::vector<uint8_t>& rgba);

  bool ttfStarted_ = false;
  bool searched_ = false;
  std::string regularPath_, boldPath_;
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
  std::map<std::tuple<std::string, int, bool>, std::shared_ptr<Texture>> texts_;
};

}  // namespace qb::ads_detail
