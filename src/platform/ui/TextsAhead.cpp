#include "platform/ui/TextsAhead.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <mutex>
#include <string_view>

#include <SDL2/SDL_ttf.h>

#include "platform/engine/ReplaceFile.h"
#include "platform/render/Texture.h"
#include "platform/ui/internal/FontLibrary.h"
#include "platform/ui/internal/TextPainter.h"
#include "platform/ui/internal/TextRun.h"

namespace qb::TextsAhead {
namespace {

constexpr std::string_view kHeader = "quembly texts 1";

// Sizes past these are no text of this game's; a line asking for them is not painted.
constexpr int kLargestPixelSize = 512;
constexpr int kWidestOutline = 64;
constexpr int kWidestWrap = 8192;

struct Ready {
  KeptText key;
  int fonts = 0;
  std::shared_ptr<Texture> glyphs, outline;
};

struct State {
  std::mutex lock;
  uint64_t round = 0;  // a painting offers its texts only while it is the last one started
  bool open = false;   // false once the opening frame has been noted
  std::vector<Ready> ready;
  std::vector<KeptText> lastRead;
  bool noting = false;
  std::vector<KeptText> noted;
};

// Never destroyed: a painting may still run on its worker while the process ends.
State& S() {
  static auto* s = new State;
  return *s;
}

std::string Escape(const std::string& text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool Unescape(std::string_view in, std::string& out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(in[i]);
    if (c < 0x20 || c == 0x7f) return false;  // written escaped: a raw one is damage
    if (c != '\\') {
      out += static_cast<char>(c);
      continue;
    }
    if (++i >= in.size()) return false;
    if (in[i] == '\\') {
      out += '\\';
    } else if (in[i] == 'n') {
      out += '\n';
    } else if (in[i] == 'x' && i + 2 < in.size()) {
      unsigned value = 0;
      auto [end, ec] = std::from_chars(in.data() + i + 1, in.data() + i + 3, value, 16);
      if (ec != std::errc() || end != in.data() + i + 3) return false;
      out += static_cast<char>(value);
      i += 2;
    } else {
      return false;
    }
  }
  return true;
}

// One number and the space after it, within [low, high].
bool Field(std::string_view& rest, int low, int high, int& value) {
  const size_t space = rest.find(' ');
  if (space == std::string_view::npos || space == 0) return false;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + space, value);
  if (ec != std::errc() || end != rest.data() + space || value < low || value > high) return false;
  rest.remove_prefix(space + 1);
  return true;
}

// "SIZE OUTLINE WRAP COLUMN BOLD TEXT", the text escaped.
bool Parse(std::string_view line, KeptText& t) {
  int bold = 0;
  if (!Field(line, 1, kLargestPixelSize, t.pixelSize) || !Field(line, 0, kWidestOutline, t.outlinePixels) ||
      !Field(line, 0, kWidestWrap, t.wrapPixels) || !Field(line, 0, 2, t.column) || !Field(line, 0, 1, bold))
    return false;
  t.bold = bold == 1;
  return Unescape(line, t.text) && !t.text.empty() && t.text.size() <= kLongestText;
}

bool Keepable(const KeptText& t) {
  return !t.text.empty() && t.text.size() <= kLongestText && t.pixelSize >= 1 && t.pixelSize <= kLargestPixelSize &&
         t.outlinePixels >= 0 && t.outlinePixels <= kWidestOutline && t.wrapPixels >= 0 &&
         t.wrapPixels <= kWidestWrap && t.column >= 0 && t.column <= 2;
}

// Lays out and paints each text with `fonts`, as Text::Render and its painter would with the
// process's own, and offers what it made while `round` is the painting that counts.
void PaintAll(const std::vector<KeptText>& texts, FontLibrary& fonts, int generation, uint64_t round) {
  std::size_t bytes = 0;
  for (const KeptText& k : texts) {
    {
      std::lock_guard<std::mutex> lock(S().lock);
      if (S().round != round || !S().open) return;
    }
    TTF_Font* font = fonts.Font(k.bold, k.pixelSize, 0);
    if (!font) continue;
    const ui_detail::Layout l = ui_detail::LayOut(font, k.text, k.wrapPixels, k.column);
    if (l.width <= 0) continue;
    const int w = ui_detail::ComposedWidth(l, 0), h = ui_detail::ComposedHeight(l, 0);
    const int ow = ui_detail::ComposedWidth(l, k.outlinePixels), oh = ui_detail::ComposedHeight(l, k.outlinePixels);
    if (w <= 0 || h <= 0 || ow <= 0 || oh <= 0) continue;
    const std::size_t cost = static_cast<std::size_t>(w) * h * 4 +
                             (k.outlinePixels > 0 ? static_cast<std::size_t>(ow) * oh * 4 : 0);
    if (bytes + cost > kMostPaintedBytes) continue;
    std::shared_ptr<Texture> glyphs =
        ui_detail::Compose(l, k.bold, k.pixelSize, 0, ui_detail::Paint(font, l, 0, w, h));
    std::shared_ptr<Texture> outline;
    if (k.outlinePixels > 0) {
      // Without the outlined face the text's own draw would go without too: left to it.
      TTF_Font* outlined = fonts.Font(k.bold, k.pixelSize, k.outlinePixels);
      if (!outlined) continue;
      outline = ui_detail::Compose(l, k.bold, k.pixelSize, k.outlinePixels,
                                   ui_detail::Paint(outlined, l, k.outlinePixels, ow, oh));
    }
    // Premultiplied here too, so the frame that shows them only hands them to the GL.
    if (!glyphs) continue;
    glyphs->Paint();
    if (outline) outline->Paint();
    bytes += cost;
    std::lock_guard<std::mutex> lock(S().lock);
    if (S().round != round || !S().open) return;
    S().ready.push_back({k, generation, std::move(glyphs), std::move(outline)});
  }
}

}  // namespace

std::vector<KeptText> Read(const std::string& path) {
  std::vector<KeptText> texts;
  // A few dozen short lines.
  constexpr std::size_t kMostRead = 16 * 1024;
  const std::string all = ReadFileStart(path, kMostRead);
  std::string_view rest = all;
  bool first = true;
  while (!rest.empty() && texts.size() < kMostTexts) {
    const size_t end = rest.find('\n');
    if (end == std::string_view::npos && all.size() == kMostRead) break;  // cut short
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (first) {
      if (line != kHeader) return {};
      first = false;
      continue;
    }
    KeptText t;
    if (Parse(line, t) && std::find(texts.begin(), texts.end(), t) == texts.end()) texts.push_back(std::move(t));
  }
  return texts;
}

bool Write(const std::string& path, const std::vector<KeptText>& texts) {
  return ReplaceFile(path, [&](std::ostream& out) {
    out << kHeader << '\n';
    for (const KeptText& t : texts)
      if (Keepable(t))
        out << t.pixelSize << ' ' << t.outlinePixels << ' ' << t.wrapPixels << ' ' << t.column << ' '
            << (t.bold ? 1 : 0) << ' ' << Escape(t.text) << '\n';
  });
}

std::function<void()> PaintingOf(const std::string& path) {
  if (path.empty()) return {};
  uint64_t round = 0;
  std::vector<Ready> old;
  {
    std::lock_guard<std::mutex> lock(S().lock);
    round = ++S().round;
    S().open = true;
    S().lastRead.clear();
    old.swap(S().ready);
  }
  // The process's fonts are asked on this thread: the worker looks in the same folders, and what
  // it paints counts only for the same generation of them.
  FontLibrary& library = FontLibrary::Get();
  // And what the frames up to the opening one lay out without a picture ahead is painted by a
  // worker of its own, beside this painting.
  ui_detail::StartPainter(library.directories(), library.generation());
  return [path, round, directories = library.directories(), generation = library.generation()] {
    std::vector<KeptText> texts = Read(path);
    {
      std::lock_guard<std::mutex> lock(S().lock);
      if (S().round != round) return;
      S().lastRead = texts;
    }
    if (texts.empty()) return;
    FontLibrary own(directories);
    if (!own.Available()) return;
    PaintAll(texts, own, generation, round);
  };
}

bool Take(const KeptText& text, int fonts, std::shared_ptr<Texture>& glyphs, std::shared_ptr<Texture>& outline) {
  std::lock_guard<std::mutex> lock(S().lock);
  // Kept until the opening frame ends, not handed over: two labels alike share the same pictures.
  for (const Ready& r : S().ready) {
    if (r.fonts == fonts && r.key == text) {
      glyphs = r.glyphs;
      outline = r.outline;
      return true;
    }
  }
  return false;
}

void BeginNoting() {
  std::lock_guard<std::mutex> lock(S().lock);
  S().noting = true;
  S().noted.clear();
}

void Note(const KeptText& text) {
  std::lock_guard<std::mutex> lock(S().lock);
  if (!S().noting || S().noted.size() >= kMostTexts || !Keepable(text)) return;
  if (std::find(S().noted.begin(), S().noted.end(), text) == S().noted.end()) S().noted.push_back(text);
}

std::vector<KeptText> EndNoting() {
  std::vector<KeptText> noted;
  std::vector<Ready> unused;
  {
    std::lock_guard<std::mutex> lock(S().lock);
    S().noting = false;
    noted.swap(S().noted);
    S().open = false;
    unused.swap(S().ready);
  }
  ui_detail::ClosePainter();
  return noted;  // `unused` goes here, on the main thread, outside the lock
}

std::vector<KeptText> LastRead() {
  std::lock_guard<std::mutex> lock(S().lock);
  return S().lastRead;
}

std::size_t ReadyCount() {
  std::lock_guard<std::mutex> lock(S().lock);
  return S().ready.size();
}

}  // namespace qb::TextsAhead
