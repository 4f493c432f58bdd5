// Feeds arbitrary text to the level script reader, as a downloaded or edited Levels.txt would.
// Reading never throws (an exception escaping here is a crash to libFuzzer) and splitting loses
// nothing: lines re-join to the text, entries re-join to the trimmed line, an entry reads as a
// number exactly when it is one, and a stored layout reads back as the same indices.
#include <charconv>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSeeds.h"
#include "level/LevelScript.h"

namespace ls = quembly::levelscript;
using quembly::fuzz::Expect;
using namespace std::string_literals;

namespace {

// ScriptedEntries splits the whole text on every call: asking it for every line of a long input
// would make the run quadratic, so the first lines, the last one and one the input picks are asked.
constexpr std::size_t kScriptedLinesChecked = 8;

std::string Join(const std::vector<std::string_view>& parts, char separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += separator;
    out += parts[i];
  }
  return out;
}

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The meaning of an entry worked out another way: white space around an optional sign and at
// least one decimal digit, read by the standard library, which also says when it leaves int.
std::optional<int> ExpectedValue(std::string_view entry) {
  while (!entry.empty() && IsWhite(entry.front())) entry.remove_prefix(1);
  while (!entry.empty() && IsWhite(entry.back())) entry.remove_suffix(1);
  std::string number;
  if (!entry.empty() && (entry.front() == '+' || entry.front() == '-')) {
    if (entry.front() == '-') number += '-';
    entry.remove_prefix(1);
  }
  if (entry.empty()) return std::nullopt;
  for (char c : entry)
    if (c < '0' || c > '9') return std::nullopt;
  number += entry;
  int value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return value;
}

void CheckLine(std::string_view text, std::size_t index, bool last, std::string_view line) {
  Expect(line.find('\n') == std::string_view::npos, "a line holds a line feed");
  const std::string_view trimmed = ls::TrimTrailingSpaces(line);
  Expect(line.substr(0, trimmed.size()) == trimmed, "the trimmed line is not a prefix of the line");
  Expect(line.substr(trimmed.size()).find_first_not_of(' ') == std::string_view::npos,
         "trimming removed more than spaces");
  Expect(trimmed.empty() || trimmed.back() != ' ', "a trailing space survived trimming");

  const std::vector<std::string_view> entries = ls::SplitEntries(trimmed);
  Expect(!entries.empty(), "a line split into no entries");
  Expect(Join(entries, ' ') == trimmed, "entries do not re-join to the trimmed line");
  for (std::string_view e : entries) Expect(e.find(' ') == std::string_view::npos, "an entry holds a space");

  if ((index < kScriptedLinesChecked || last) && index <= static_cast<std::size_t>(INT_MAX)) {
    const auto scripted = ls::ScriptedEntries(text, static_cast<int>(index));
    Expect(scripted.has_value(), "a level with a line reads as generated");
    Expect(*scripted == entries, "the scripted entries of a level differ from its split line");
  }

  std::vector<int> indices;
  bool allNumbers = true;
  for (std::string_view e : entries) {
    const std::optional<int> value = ls::ParseEntry(e);
    Expect(value == ExpectedValue(e), "an entry reads as another value than it holds");
    if (value) {
      indices.push_back(*value);
    } else {
      allNumbers = false;
    }
  }
  if (allNumbers) {
    // A level generated and stored as a layout must come back as the same pieces.
    const std::string stored = ls::JoinLayout(indices);
    const std::vector<std::string_view> back = ls::SplitEntries(ls::TrimTrailingSpaces(stored));
    Expect(back.size() == indices.size(), "a stored layout reads back with another piece count");
    for (std::size_t k = 0; k < back.size(); ++k) {
      Expect(ls::ParseEntry(back[k]) == indices[k], "a stored layout reads back as other pieces");
    }
  }
}

std::vector<quembly::fuzz::Seed> MakeSeeds() {
  std::vector<quembly::fuzz::Seed> seeds = {
      {"title_only", "Quembly levels"},
      {"three_levels", "Quembly levels\n0 1 2\n3 4 5 6\n7 8\n"},
      {"trailing_spaces", "title\n1 2 3   \n4  5\n"},
      {"crlf", "title\r\n1 2\r\n3 4\r\n"},
      {"signs_and_tabs", "t\n+1 -2 \t3\t 0007\n-0 +-1 --2\n"},
      {"out_of_int", "t\n2147483647 2147483648 -2147483648 -2147483649 99999999999999999999\n"},
      {"not_numbers",
       "t\n1a b2 0x10 1e3 1.5 \xc2\xa0"
       "1\n"},
      {"empty_lines", "\n\n\n \n  \n"},
      {"leading_space", "t\n 1 2\n"},
      {"nul_inside", "t\n1\0002 3\n"s},
  };
  // The shipped script, whole and line by line, once it is in the tree.
  bool ok = false;
  const std::string shipped = quembly::fuzz::ReadFile(QUEMBLY_SOURCE_DIR "/assets/Levels.txt", &ok);
  if (ok) {
    seeds.push_back({"shipped", shipped});
    const std::vector<std::string_view> lines = ls::SplitLines(shipped);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      seeds.push_back({"shipped_line_" + std::to_string(i), std::string(lines[i])});
    }
  }
  return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  quembly::fuzz::WriteSeedsIfAsked(*argc, *argv, MakeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string_view> lines = ls::SplitLines(text);
  Expect(!lines.empty(), "a text split into no lines");
  Expect(Join(lines, '\n') == text, "lines do not re-join to the text");
  for (std::size_t i = 0; i < lines.size(); ++i) CheckLine(text, i, i + 1 == lines.size(), lines[i]);

  // Levels outside the script are generated, whatever number the saved progress holds.
  Expect(!ls::ScriptedEntries(text, -1), "level -1 reads as scripted");
  Expect(!ls::ScriptedEntries(text, INT_MIN), "the lowest level reads as scripted");
  if (lines.size() <= static_cast<std::size_t>(INT_MAX)) {
    Expect(!ls::ScriptedEntries(text, static_cast<int>(lines.size())),
           "the level past the last line reads as scripted");
  }
  // One more level taken from the input itself, so odd numbers are tried too.
  if (size >= sizeof(int)) {
    int level = 0;
    std::memcpy(&level, data + size - sizeof(int), sizeof(int));
    const auto scripted = ls::ScriptedEntries(text, level);
    const bool inScript = level >= 0 && static_cast<std::size_t>(level) < lines.size();
    Expect(scripted.has_value() == inScript, "a level reads as scripted exactly when the script has its line");
    if (scripted) {
      Expect(Join(*scripted, ' ') == ls::TrimTrailingSpaces(lines[static_cast<std::size_t>(level)]),
             "the entries of a level do not re-join to its trimmed line");
    }
  }
  return 0;
}
