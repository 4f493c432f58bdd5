/*
 * Turns script text into entries, entries into indices and index lists back into text, and derives
 * a level's size, theme and digit positions. ScriptedEntries chains the line split, the trim and
 * the entry split, and leaves parsing to its caller. The functions keep no state; the string views
 * they return point into the caller's text, which must outlive them.
 */
#include "level/LevelScript.h"

#include <charconv>
#include <climits>

namespace quembly::levelscript {

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, lf - start));
    start = lf + 1;
  }
}

std::string_view TrimTrailingSpaces(std::string_view line) {
  std::size_t n = line.size();
  while (n > 0 && line[n - 1] == ' ') --n;
  return line.substr(0, n);
}

std::vector<std::string_view> SplitEntries(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t sp = s.find(' ', start);
    if (sp == std::string_view::npos) {
      out.push_back(s.substr(start));
      return out;
    }
    out.push_back(s.substr(start, sp - start));
    start = sp + 1;
  }
}

namespace {
bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
}  // namespace

std::optional<int> ParseEntry(std::string_view e) {
  std::size_t b = 0, n = e.size();
  while (b < n && IsWhite(e[b])) ++b;
  while (n > b && IsWhite(e[n - 1])) --n;
  std::string_view core = e.substr(b, n - b);
  if (core.empty()) return std::nullopt;
  bool negative = false;
  if (core.front() == '+' || core.front() == '-') {
    negative = core.front() == '-';
    core.remove_prefix(1);
  }
  if (core.empty()) return std::nullopt;
  for (char c : core)
    if (c < '0' || c > '9') return std::nullopt;
  long long value = 0;
  for (char c : core) {
    value = value * 10 + (c - '0');
    // Checked after each digit, so a very long entry stops here before the long long can overflow.
    // The limit is one above INT_MAX because the sign is not applied yet: 2147483648 must pass for
    // -2147483648 to parse, and the range check below rejects it when positive.
    if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) return std::nullopt;
  return static_cast<int>(value);
}

std::optional<std::vector<std::string_view>> ScriptedEntries(std::string_view script, int level) {
  auto lines = SplitLines(script);
  // The negative test comes first, since the cast would make -1 a huge unsigned number.
  if (level < 0 || static_cast<std::size_t>(level) >= lines.size()) return std::nullopt;
  return SplitEntries(TrimTrailingSpaces(lines[static_cast<std::size_t>(level)]));
}

// Each bound is the first level of the next size: level 10 has 2 pieces, level 11 has 3.
int GeneratedLevelSize(int n) {
  if (n < 11) return 2;
  if (n < 31) return 3;
  if (n < 51) return 4;
  if (n < 81) return 5;
  if (n < 101) return 6;
  if (n < 201) return 7;
  if (n < 301) return 8;
  if (n < 351) return 9;
  if (n < 401) return 10;
  if (n < 501) return 11;
  return 12;
}

// In 64 bits: a stored level number is outside input, and INT_MIN - 1 would overflow.
int ThemeOf(int level) { return static_cast<int>((static_cast<long long>(level) - 1) % 4); }

bool NameInTheme(std::string_view name, int theme) {
  if (theme < 0 || theme > 3) return false;
  // The range check above keeps the theme to one digit, so theme 2 gives "_2" and the terminator
  // fits.
  char tag[3] = {'_', static_cast<char>('0' + theme), 0};
  return name.find(tag) != std::string_view::npos;
}

std::vector<float> DigitPositions(int n) {
  std::vector<float> xs;
  if (n <= 0) return xs;
  // An odd count puts its middle digit on 0, an even one straddles it: 3 digits stand at -1.4, 0
  // and 1.4, 2 digits at -0.7 and 0.7.
  float x0 = (n % 2 == 1) ? -static_cast<float>(n / 2) * 1.4f : -static_cast<float>(n - 1) * 0.7f;
  for (int k = 0; k < n; ++k) xs.push_back(x0 + 1.4f * static_cast<float>(k));
  return xs;
}

std::string JoinLayout(const std::vector<int>& indices) {
  std::string out;
  for (std::size_t i = 0; i < indices.size(); ++i) {
    // A space goes before every index but the first, so 5 and 12 give "5 12" and splitting yields
    // no empty entry.
    if (i) out += ' ';
    out += std::to_string(indices[i]);
  }
  return out;
}

}  // namespace quembly::levelscript
