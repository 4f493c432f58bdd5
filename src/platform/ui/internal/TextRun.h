#pragma once
// UI-internal: a text's run of glyphs, laid out in lines and painted into one white image, with
// the font given (the process's own, or a worker's: the same face and size give the same pixels).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Texture.h"

typedef struct _TTF_Font TTF_Font;

namespace qb::ui_detail {

// Where each line goes in the run: top-left pixel of its glyphs.
struct Layout {
  std::vector<std::string> lines;
  std::vector<int> x;
  int width = 0, height = 0, lineSkip = 0;
};

// `text` broken into lines at '\n' and, when `wrapPixels` > 0, between words so that no line but
// a single overlong word is wider than that; each line placed by `column` (0 left, 1 centre, 2
// right).
Layout LayOut(TTF_Font* font, const std::string& text, int wrapPixels, int column);

// Every line drawn into one white image of `pad` extra pixels on each side (the outline's reach),
// straight alpha, rows top first.
std::vector<uint8_t> Paint(TTF_Font* font, const Layout& l, int pad, int w, int h);

struct PaintJob;

// The run's texture, painted when it is first drawn with the process's fonts set to the same size
// and style; null for a run with nothing in it. `first`, when given, is the picture already
// painted (w x h of the padded run), handed over at the first paint instead; `job`, when given,
// is its painting on a worker, whose picture the first paint takes.
std::shared_ptr<Texture> Compose(const Layout& l, bool bold, int pixelSize, int outline,
                                 std::vector<uint8_t> first = {}, std::shared_ptr<PaintJob> job = nullptr);

// The padded size of a run's texture.
inline int ComposedWidth(const Layout& l, int outline) { return l.width + 2 * outline; }
inline int ComposedHeight(const Layout& l, int outline) { return l.height + 2 * outline; }

}  // namespace qb::ui_detail
