#pragma once
// The level script: one line of platform-piece indices per level, line k for level k (line 0 is
// a free title line). Lines end at line feeds only; a carriage return stays part of its line.
// Only trailing spaces are trimmed; entries are split at every single space and empty entries
// are kept, so a leading or doubled space makes a malformed line.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quembly::levelscript {

// Splits at every line feed; empty lines (also a final one after a trailing line feed) are kept.
// An empty text is one empty line.
std::vector<std::string_view> SplitLines(std::string_view text);

// Removes trailing spaces (code 32) only: a carriage return or a tab at the end stays.
std::string_view TrimTrailingSpaces(std::string_view line);

// Splits at every single space, keeping empty entries.
std::vector<std::string_view> SplitEntries(std::string_view trimmedLine);

// A decimal integer with an optional sign, white space allowed before and after it (space, tab,
// CR, LF, VT, FF). Anything else, an empty entry, or a value outside int: nullopt.
std::optional<int> ParseEntry(std::string_view entry);

// The layout entries of `level` when the script has a line for it (level < number of lines),
// trimmed and split; nullopt when the level is generated.
std::optional<std::vector<std::string_view>> ScriptedEntries(std::string_view script, int level);

// Pieces of a newly generated level n.
int GeneratedLevelSize(int level);

// The colour theme of a level: (level - 1) mod 4 with the sign of the dividend, so levels 0 and
// below give a negative theme that matches no template.
int ThemeOf(int level);

// Whether a template name belongs to theme t: it contains "_<t>" anywhere (case-sensitive).
bool NameInTheme(std::string_view templateName, int theme);

// X positions of the level-number digits, centred on x = 0, 1.4 apart.
std::vector<float> DigitPositions(int digitCount);

// Joins indices with single spaces (no trailing space), as a stored generated layout.
std::string JoinLayout(const std::vector<int>& indices);

}  // namespace quembly::levelscript
