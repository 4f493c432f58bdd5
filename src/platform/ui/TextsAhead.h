#pragma once
// Texts painted ahead. The texts that the second scene of a start (after the loader) lays out in
// its opening frame are kept in a small file (UiSystemDef::keptTextsFile). The next start lays
// them out and paints them on a worker, with fonts of its own, while the loader waits (PaintingOf,
// run as that scene's preparation), and the opening frame takes them ready instead of laying out
// and painting them itself. A text takes one only for the very same string, size, outline, wrap
// width, alignment, weight and fonts, so it draws the same pixels either way; a text changed since
// is laid out anew. What the opening frame does not take is let go at its end. A missing,
// unreadable or damaged file costs only the texts it lost.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qb {

class Texture;

// What a text's pixels depend on, in pixels of the frame.
struct KeptText {
  std::string text;
  int pixelSize = 0;
  int outlinePixels = 0;  // 0: no outline
  int wrapPixels = 0;     // 0: lines break only at '\n'
  int column = 0;         // 0 left, 1 centre, 2 right
  bool bold = false;
  bool operator==(const KeptText&) const = default;
};

namespace TextsAhead {

// At most this many texts are kept and painted ahead, none longer than kLongestText bytes, and
// no more than kMostPaintedBytes of pixels are held for them.
inline constexpr std::size_t kMostTexts = 24;
inline constexpr std::size_t kLongestText = 200;
inline constexpr std::size_t kMostPaintedBytes = 4u << 20;

// The kept file: lines that do not read as a text are skipped, duplicates dropped; a file
// without the first line Write gives, or missing, reads as empty.
std::vector<KeptText> Read(const std::string& path);
// Written whole beside `path` and renamed over it; false (nothing changed) when it cannot be.
bool Write(const std::string& path, const std::vector<KeptText>& texts);

// Main thread: the work that reads `path` and paints its texts ahead, on whichever thread runs it;
// null for an empty path. What an earlier painting left is let go, and what it still paints is
// not offered.
std::function<void()> PaintingOf(const std::string& path);

// Main thread, for Text: the glyphs painted ahead for `text` with the process's fonts of
// generation `fonts` (`outline` null when it has none); false when there are none.
bool Take(const KeptText& text, int fonts, std::shared_ptr<Texture>& glyphs, std::shared_ptr<Texture>& outline);

// Main thread: from BeginNoting to EndNoting every text laid out is noted (Text calls Note),
// ready ahead or not. EndNoting gives them in order, without duplicates and at most kMostTexts,
// lets go what was painted ahead and not taken, and stops any painting still going from
// offering more.
void BeginNoting();
void Note(const KeptText& text);
std::vector<KeptText> EndNoting();

// What the last painting read from its file; the texts ready to be taken now.
std::vector<KeptText> LastRead();
std::size_t ReadyCount();

}  // namespace TextsAhead
}  // namespace qb
