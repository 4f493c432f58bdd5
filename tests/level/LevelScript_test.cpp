#include <gtest/gtest.h>

#include <climits>

#include "level/LevelScript.h"

using namespace quembly::levelscript;

namespace {
std::vector<std::string> Strings(const std::vector<std::string_view>& v) { return {v.begin(), v.end()}; }
using Lines = std::vector<std::string>;
}  // namespace

TEST(LevelScript, LinesSplitAtLineFeedsOnly) {
  EXPECT_EQ(Strings(SplitLines("")), (Lines{""}));
  EXPECT_EQ(Strings(SplitLines("t\n4 9\n2 2 5")), (Lines{"t", "4 9", "2 2 5"}));
  EXPECT_EQ(Strings(SplitLines("t\n4 9\n2 2 5\n")), (Lines{"t", "4 9", "2 2 5", ""}));
  EXPECT_EQ(Strings(SplitLines("a\n\nb")), (Lines{"a", "", "b"}));
  EXPECT_EQ(Strings(SplitLines("a\r\nb\r\n")), (Lines{"a\r", "b\r", ""}));
}

TEST(LevelScript, EntriesOfALine) {
  struct Case {
    std::string line;
    std::vector<std::optional<int>> entries;  // nullopt marks a malformed entry
  };
  const Case cases[] = {
      {"4 9", {4, 9}},
      {"4 9  ", {4, 9}},                 // trailing spaces go
      {"4 9\r", {4, 9}},                 // a CR is white space around the last number
      {" 4 9", {std::nullopt, 4, 9}},    // a leading space: empty first entry
      {"4  9", {4, std::nullopt, 9}},    // a double space: empty middle entry
      {"4 9 \r", {4, 9, std::nullopt}},  // the space before CR is not trailing
      {"4\t9", {std::nullopt}},          // tabs do not separate
      {"", {std::nullopt}},              // an empty line
      {"   ", {std::nullopt}},           // spaces only: one empty entry
      {"+7 -2 x", {7, -2, std::nullopt}},
      {"2147483647 2147483648", {2147483647, std::nullopt}},
  };
  for (const Case& c : cases) {
    auto entries = SplitEntries(TrimTrailingSpaces(c.line));
    ASSERT_EQ(entries.size(), c.entries.size()) << "'" << c.line << "'";
    for (std::size_t i = 0; i < entries.size(); ++i)
      EXPECT_EQ(ParseEntry(entries[i]), c.entries[i]) << "'" << c.line << "' entry " << i;
  }
}

TEST(LevelScript, ScriptedAndGeneratedLevels) {
  const std::string lf = "Title\n4 9\n2 2 5";
  EXPECT_EQ(Strings(*ScriptedEntries(lf, 1)), (Lines{"4", "9"}));
  EXPECT_EQ(Strings(*ScriptedEntries(lf, 2)), (Lines{"2", "2", "5"}));
  EXPECT_FALSE(ScriptedEntries(lf, 3).has_value());  // generated
  // With a final line feed level 3 is an empty, malformed scripted line.
  auto three = ScriptedEntries(lf + "\n", 3);
  ASSERT_TRUE(three.has_value());
  EXPECT_FALSE(ParseEntry((*three)[0]).has_value());
  // CRLF reads like LF as far as the numbers go.
  const std::string crlf = "Title\r\n4 9\r\n2 2 5\r\n";
  auto a = *ScriptedEntries(crlf, 2);
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(ParseEntry(a[2]), 5);
  // An empty script is a single empty line 0: every level is generated.
  EXPECT_FALSE(ScriptedEntries("", 1).has_value());
}

TEST(LevelScript, GeneratedLevelSizes) {
  const std::pair<int, int> table[] = {{1, 2},    {10, 2},   {11, 3},   {30, 3},     {31, 4},   {50, 4},
                                       {51, 5},   {80, 5},   {81, 6},   {100, 6},    {101, 7},  {200, 7},
                                       {201, 8},  {300, 8},  {301, 9},  {350, 9},    {351, 10}, {400, 10},
                                       {401, 11}, {500, 11}, {501, 12}, {100000, 12}};
  for (auto [level, pieces] : table) EXPECT_EQ(GeneratedLevelSize(level), pieces) << level;
}

TEST(LevelScript, Themes) {
  EXPECT_EQ(ThemeOf(1), 0);
  EXPECT_EQ(ThemeOf(2), 1);
  EXPECT_EQ(ThemeOf(3), 2);
  EXPECT_EQ(ThemeOf(4), 3);
  EXPECT_EQ(ThemeOf(5), 0);
  EXPECT_LT(ThemeOf(0), 0);
  EXPECT_LT(ThemeOf(-1), 0);
  EXPECT_EQ(ThemeOf(-3), 0);        // -4 mod 4 is 0, not negative
  EXPECT_EQ(ThemeOf(INT_MIN), -1);  // a corrupted stored level: no overflow, no theme
  EXPECT_EQ(ThemeOf(INT_MAX), 2);
  EXPECT_TRUE(NameInTheme("Platform_12", 1));  // "_1" followed by 2 is theme 1
  EXPECT_FALSE(NameInTheme("Platform_12", 2));
  EXPECT_TRUE(NameInTheme("a_0_3", 0));
  EXPECT_TRUE(NameInTheme("a_0_3", 3));
  EXPECT_FALSE(NameInTheme("Plain", 0));
  EXPECT_FALSE(NameInTheme("x_1", -1));
}

TEST(LevelScript, DigitRowsAreCentred) {
  auto near = [](std::vector<float> got, std::vector<float> want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5f);
  };
  near(DigitPositions(1), {0});
  near(DigitPositions(2), {-0.7f, 0.7f});
  near(DigitPositions(3), {-1.4f, 0, 1.4f});
  near(DigitPositions(4), {-2.1f, -0.7f, 0.7f, 2.1f});
  EXPECT_EQ(JoinLayout({12, 5, 7}), "12 5 7");
  EXPECT_EQ(JoinLayout({}), "");
}
