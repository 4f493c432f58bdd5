/*
 * Converts draw states between three forms: the DrawState struct, a packed number (Key) for
 * comparing and removing duplicates, and a line of text for the file. WriteDrawStates puts out one
 * ToText line per state, and ReadDrawStates passes each line through Parse and keeps the first
 * state with each key. ToText and Parse share the same word tables, so both directions change
 * together when a table does, while the sampler's words are spelled out separately in ToText and
 * ParseSampler.
 */
#include "platform/render/internal/DrawState.h"

#include <array>
#include <unordered_set>

#include "platform/engine/ReplaceFile.h"

namespace qb {
namespace {

// In the order of DrawProgram, whose values index this table. The words are also what files hold,
// so renaming one makes older lines with it fail to parse.
constexpr std::array<const char*, static_cast<size_t>(DrawProgram::Count)> kPrograms = {
    "lit0", "lit1", "lit2", "litcut0", "litcut1", "litcut2", "unlit", "unlitcut", "depth", "depthcut", "effects",
    "overlay"};
constexpr std::array<const char*, static_cast<size_t>(DrawBlend::Count)> kBlends = {"off", "over", "add"};
constexpr const char* kDepths[4] = {"--", "-w", "r-", "rw"};  // by test * 2 + write
constexpr const char* kNoSampler = "-";

// Subtracting 1 flips the lowest set bit and those below it: 64 & 63 is 0, but 48 & 47 leaves 32.
// Zero and negative sizes are refused first.
bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// The words of a line, split at spaces and tabs.
std::vector<std::string_view> Words(std::string_view line) {
  // The words are views into the caller's text, which must outlive them.
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

template <size_t N>
int IndexOf(const std::array<const char*, N>& names, std::string_view word) {
  for (size_t i = 0; i < N; ++i)
    if (word == names[i]) return static_cast<int>(i);
  return -1;
}

// Reads the five dash-joined parts in the order ToText writes them. Empty parts are kept, so a
// doubled dash gives a wrong count or an unknown word and the sampler is refused.
std::optional<SamplerKind> ParseSampler(std::string_view word) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // Running one step past the end closes the last part, which has no dash after it.
  for (size_t i = 0; i <= word.size(); ++i)
    if (i == word.size() || word[i] == '-') {
      parts.push_back(word.substr(start, i - start));
      start = i + 1;
    }
  if (parts.size() != 5) return std::nullopt;
  auto pick = [](std::string_view w, const char* no, const char* yes) -> int {
    if (w == no) return 0;
    if (w == yes) return 1;
    return -1;
  };
  const int v[5] = {pick(parts[0], "nearest", "linear"), pick(parts[1], "nomip", "mip"),
                    pick(parts[2], "clamp", "repeat"), pick(parts[3], "npot", "pot"), pick(parts[4], "npot", "pot")};
  for (int x : v)
    if (x < 0) return std::nullopt;
  return SamplerKind{v[0] == 1, v[1] == 1, v[2] == 1, v[3] == 1, v[4] == 1};
}

}  // namespace

// FromBits reads these same bit positions, and Key relies on the result fitting in five bits.
uint8_t SamplerKind::Bits() const {
  return static_cast<uint8_t>((linear ? 1 : 0) | (mipmaps ? 2 : 0) | (repeat ? 4 : 0) | (potWidth ? 8 : 0) |
                              (potHeight ? 16 : 0));
}

SamplerKind SamplerKind::FromBits(uint8_t b) {
  return {(b & 1) != 0, (b & 2) != 0, (b & 4) != 0, (b & 8) != 0, (b & 16) != 0};
}

SamplerKind SamplerKind::Of(int width, int height, bool linear, bool mipmaps, bool repeat) {
  return {linear, mipmaps, repeat, IsPowerOfTwo(width), IsPowerOfTwo(height)};
}

int QualityOf(DrawProgram p) {
  switch (p) {
    case DrawProgram::Lit0:
    case DrawProgram::LitCut0:
      return 0;
    case DrawProgram::Lit1:
    case DrawProgram::LitCut1:
      return 1;
    case DrawProgram::Lit2:
    case DrawProgram::LitCut2:
      return 2;
    default:
      return -1;
  }
}

bool ReadsColourTexture(DrawProgram p) { return p != DrawProgram::Depth && p != DrawProgram::DepthCut; }

// Program takes bits 0 to 3, blend 4 and 5, the four switches 6 to 9 and the sampler 10 to 14. The
// example line in the header gives 2 + 16 + 64 + 256 + (15 << 10) = 15698. A program past 15 or a
// blend past 3 would run into its neighbour's bits.
uint32_t DrawState::Key() const {
  const uint32_t sampling = ReadsColourTexture(program) ? sampler.Bits() : 0;
  return static_cast<uint32_t>(program) | static_cast<uint32_t>(blend) << 4 | (depthTest ? 1u : 0u) << 6 |
         (depthWrite ? 1u : 0u) << 7 | (cull ? 1u : 0u) << 8 | (scissor ? 1u : 0u) << 9 | sampling << 10;
}

std::string DrawState::ToText() const {
  std::string s = kPrograms[static_cast<size_t>(program)];
  s += ' ';
  s += kBlends[static_cast<size_t>(blend)];
  s += ' ';
  s += kDepths[(depthTest ? 2 : 0) + (depthWrite ? 1 : 0)];
  s += cull ? " cull" : " nocull";
  s += scissor ? " clip " : " noclip ";
  if (!ReadsColourTexture(program)) {
    s += kNoSampler;
    return s;
  }
  s += sampler.linear ? "linear" : "nearest";
  s += sampler.mipmaps ? "-mip" : "-nomip";
  s += sampler.repeat ? "-repeat" : "-clamp";
  s += sampler.potWidth ? "-pot" : "-npot";
  s += sampler.potHeight ? "-pot" : "-npot";
  return s;
}

// Strict: exactly six words, each spelled as ToText writes it, or nothing is returned. The sampler
// counts as one word because its parts are joined by dashes.
std::optional<DrawState> DrawState::Parse(std::string_view line) {
  std::vector<std::string_view> w = Words(line);
  if (w.size() != 6) return std::nullopt;
  DrawState s;
  const int program = IndexOf(kPrograms, w[0]), blend = IndexOf(kBlends, w[1]);
  if (program < 0 || blend < 0) return std::nullopt;
  s.program = static_cast<DrawProgram>(program);
  s.blend = static_cast<DrawBlend>(blend);
  int depth = -1;
  for (int i = 0; i < 4; ++i)
    if (w[2] == kDepths[i]) depth = i;
  if (depth < 0) return std::nullopt;
  s.depthTest = (depth & 2) != 0;
  s.depthWrite = (depth & 1) != 0;
  if (w[3] != "cull" && w[3] != "nocull") return std::nullopt;
  s.cull = w[3] == "cull";
  if (w[4] != "clip" && w[4] != "noclip") return std::nullopt;
  s.scissor = w[4] == "clip";
  // These programs must carry the lone dash, and their sampler keeps its defaults.
  if (!ReadsColourTexture(s.program)) {
    if (w[5] != kNoSampler) return std::nullopt;
    return s;
  }
  std::optional<SamplerKind> sampler = ParseSampler(w[5]);
  if (!sampler) return std::nullopt;
  s.sampler = *sampler;
  return s;
}

std::vector<DrawState> ReadDrawStates(const std::string& path, std::size_t limit) {
  std::vector<DrawState> states;
  // A list of a few dozen states is a few kilobytes.
  const std::string text = ReadFileStart(path, 16 * 1024);
  std::unordered_set<uint32_t> seen;
  std::string_view rest = text;
  // The limit counts states kept, so bad lines and duplicates do not use it up.
  while (!rest.empty() && states.size() < limit) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // Words splits only at spaces and tabs, so a carriage return left from a CRLF ending would
    // stick to the last word and spoil it.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::optional<DrawState> s = DrawState::Parse(line);
    // States keep the file's order. A line cut short by the size cap fails to parse and is passed
    // over like any other bad line.
    if (s && seen.insert(s->Key()).second) states.push_back(*s);
  }
  return states;
}

bool WriteDrawStates(const std::string& path, const std::vector<DrawState>& states) {
  return ReplaceFile(path, [&](std::ostream& out) {
    for (const DrawState& s : states) out << s.ToText() << '\n';
  });
}

}  // namespace qb
