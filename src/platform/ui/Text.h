#pragma once
// A label: a UTF-8 string drawn with DejaVu Sans (SDL_ttf), placed in its rect by `alignment`.
// Lines break at '\n' and, with `wrap`, between words where the next word would cross the rect's
// width; a word longer than the width, and lines below the rect, overflow rather than being cut.
//
// The glyphs are rendered into a texture at the canvas's pixel scale, so they are sharp on any
// screen; the texture is kept until the text, size, style, outline, alignment or scale changes.
// A local scale on the object (a pulsing score label) stretches the texture instead of rendering
// it again every frame. The glyphs are white and the quad carries the colour, so recolouring is free.
// The texture is laid out (sized) at once but painted only when a renderer first draws it or its
// pixels are read (Texture::Painted), so a headless run renders no glyphs.
// A text the start's opening frame showed last time may come painted ahead (TextsAhead.h).
//
// Without a font file (a bare headless machine) the text is kept and can be read back; it just
// draws nothing, and the missing font is logged once.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"

namespace qb {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

class Text : public Graphic {
 public:
  std::string text;
  float fontSize = 48;  // reference units
  bool bold = false;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;  // false: lines break only at '\n'
  bool outline = false;
  Color outlineColor = Color::black();
  float outlineWidth = 3;  // reference units

  void Draw(UiDrawContext& context) override;

  // The glyph texture of the last draw: null before it, for an empty text, or without a font.
  const Texture* texture() const { return glyphs_.get(); }
  const Texture* outlineTexture() const { return outlineGlyphs_.get(); }
  // How many times the glyphs were rendered (a texture made anew counts once).
  int renderCount() const { return renders_; }

  // Folders searched for DejaVuSans.ttf and DejaVuSans-Bold.ttf; empty restores the defaults:
  // assets/fonts of the source tree, assets/fonts of the working folder (an installed build),
  // then the system's DejaVu folder.
  static void SetFontDirectories(std::vector<std::string> directories);
  // Whether a font file was found (searches on first use).
  static bool FontAvailable();
  static std::string FontPath(bool bold = false);

 private:
  struct Key {
    std::string text;
    int pixelSize = 0;
    int outlinePixels = 0;
    int wrapPixels = 0;
    int column = 0;  // line alignment: 0 left, 1 centre, 2 right
    bool bold = false;
    int fonts = 0;    // the font library's generation
    float scale = 0;  // pixels per unit
    bool operator==(const Key&) const = default;
  };
  void Render(const Key& key);

  Key key_;
  bool rendered_ = false;
  std::shared_ptr<Texture> glyphs_;
  std::shared_ptr<Texture> outlineGlyphs_;
  int renders_ = 0;
};

}  // namespace qb
