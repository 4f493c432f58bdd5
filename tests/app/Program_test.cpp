// The game program as a user runs it: the autoplay demo, the level validator, the icon, and the
// real window under a virtual display.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "RunProgram.h"
#include "app/Icon.h"
#include "common/PreferenceKeys.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "platform/render/Texture.h"

namespace quembly::test {
namespace {

using std::chrono::seconds;

int CountMatches(const std::string& text, const std::regex& re) {
  return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

TEST(Program, AutoplayPrintsALinePerLevelAndLeavesTheSaveWritten) {
  TempFolder data;
  ProgramRun run = RunProgram({GameProgram(), "--headless", "--offline", "--seed", "7", "--data-dir", data.path(),
                               "--autoplay", "2"},
                              seconds(120));
  ASSERT_TRUE(run.started);
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(CountMatches(run.output, std::regex(R"(level \d+: (won|lost)  score \d+  best \d+  pieces \d+  \d+ frames)")),
            2)
      << run.output;
  EXPECT_NE(run.output.find("level 1: won"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("2 won, 0 lost"), std::string::npos) << run.output;
  // The program has ended: what it saved is in the store on disk.
  qb::SqlitePreferenceStore saved(data.path());
  EXPECT_EQ(saved.GetInt(keys::Current_Level, 0), 3);
  EXPECT_GT(saved.GetInt(keys::BestScore, 0), 0);
}

// What CI runs on every change: the first twenty shipped levels must all be won. A sanitized game
// plays some twenty times slower, so there the first five stand for them.
TEST(Program, ValidatorWinsTheFirstTwentyShippedLevels) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  const int last = 5;
#else
  const int last = 20;
#endif
  const std::string range = "1-" + std::to_string(last);
  ProgramRun run = RunProgram({GameProgram(), "--validate", "--levels", range}, seconds(240));
  ASSERT_TRUE(run.started);
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(CountMatches(run.output, std::regex(R"(level +\d+: won   tightest)")), last) << run.output;
  EXPECT_NE(run.output.find("shipped levels " + range + ": " + std::to_string(last) + " won, 0 lost"), std::string::npos)
      << run.output;
}

TEST(Program, ValidatorRefusesLevelsThatAreNotInTheScript) {
  ProgramRun run = RunProgram({GameProgram(), "--validate", "--levels", "5000-5001"}, seconds(30));
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, 2) << run.output;
  EXPECT_NE(run.output.find("not among them"), std::string::npos) << run.output;
}

TEST(Program, WritesItsIconAsAPng) {
  TempFolder dir;
  const std::string file = dir.path() + "/quembly.png";
  ProgramRun run = RunProgram({GameProgram(), "--write-icon", file, "--icon-size", "64"}, seconds(30));
  ASSERT_EQ(run.exitCode, 0);
  qb::TextureDef def;
  def.premultiplyAlpha = false;
  auto icon = qb::Texture::FromFile(file, def);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width(), 64);
  EXPECT_EQ(icon->height(), 64);
  EXPECT_EQ(icon->pixels(), DrawIcon(64));
}

TEST(Icon, IsARoundedTileWithTheHoleInIt) {
  const int n = 128;
  std::vector<std::uint8_t> px = DrawIcon(n);
  ASSERT_EQ(px.size(), static_cast<std::size_t>(n * n * 4));
  auto at = [&](int x, int y) { return &px[(static_cast<std::size_t>(y) * n + x) * 4]; };
  EXPECT_EQ(at(0, 0)[3], 0) << "the corners are cut round";
  EXPECT_EQ(at(n - 1, n - 1)[3], 0);
  EXPECT_EQ(at(n / 2, 8)[3], 255) << "the tile is opaque";
  const std::uint8_t* hole = at(n / 2, n * 7 / 10 + 4);
  EXPECT_LT(hole[0] + hole[1] + hole[2], 120) << "the hole is dark";
  const std::uint8_t* sky = at(n / 2, 10);
  EXPECT_GT(sky[2], 180) << "the sky is blue";
}

// The real window under a virtual display: a few seconds in, the picture of the running game is
// saved and the game closes on its own with its store written.
TEST(Program, TheWindowShowsTheGame) {
  std::optional<std::string> xvfb = FindOnPath("xvfb-run");
  if (!xvfb) GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb)";
  TempFolder data;
  const std::string shot = data.path() + "/window.png";
  ProgramRun run = RunProgram({*xvfb, "-a", "-s", "-screen 0 720x1280x24", GameProgram(), "--offline", "--data-dir",
                               data.path(), "--screenshot", shot, "--after-seconds", "3"},
                              // In a sanitized build the window's X11 and D-Bus client libraries keep
                              // memory to the end and are unloaded, which the leak checker would
                              // count against the game; our own code is leak-checked by the
                              // headless runs.
                              seconds(90), {"SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=halt_on_error=1:detect_leaks=0"});
  ASSERT_TRUE(run.started);
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  qb::TextureDef def;
  def.premultiplyAlpha = false;
  auto picture = qb::Texture::FromFile(shot, def);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width(), 540);
  EXPECT_EQ(picture->height(), 960);
  // Not blank: many different colours, as the track, the panels and the text make.
  std::set<std::uint32_t> colours;
  const std::vector<std::uint8_t>& p = picture->pixels();
  for (std::size_t i = 0; i + 3 < p.size(); i += 4 * 7)
    colours.insert((p[i] << 16) | (p[i + 1] << 8) | p[i + 2]);
  EXPECT_GT(colours.size(), 200u);
  qb::SqlitePreferenceStore saved(data.path());
  EXPECT_TRUE(saved.HasKey(keys::All_level_Txt)) << "the loader's copy of the level script was not kept";
}

}  // namespace
}  // namespace quembly::test
