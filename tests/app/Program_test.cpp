// The game program as a user runs it: the autoplay demo, the level validator, the icon, and the
// real window under a virtual display.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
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
  ProgramRun run = RunProgram(
      {GameProgram(), "--headless", "--offline", "--seed", "7", "--data-dir", data.path(), "--autoplay", "2"},
      seconds(120));
  ASSERT_TRUE(run.started);
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(
      CountMatches(run.output, std::regex(R"(level \d+: (won|lost)  score \d+  best \d+  pieces \d+  \d+ frames)")), 2)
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
  TempFolder out;
  const std::string report = out.path() + "/levels.csv";
  ProgramRun run = RunProgram({GameProgram(), "--validate", "--levels", range, "--report", report}, seconds(240));
  ASSERT_TRUE(run.started);
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(CountMatches(run.output, std::regex(R"(level +\d+: won   tightest)")), last) << run.output;
  EXPECT_NE(run.output.find("shipped levels " + range + ": " + std::to_string(last) + " won, 0 lost"),
            std::string::npos)
      << run.output;
  // The start of the curve: a first level of under 20 s, and first levels with room to spare
  // (the whole curve is checked by scripts/level-check).
  std::ifstream in(report);
  std::vector<double> margins;
  std::string line;
  std::getline(in, line);
  for (int level = 1; std::getline(in, line) && level <= 10; ++level) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, std::regex(R"(\d+,\d+,\d+,([0-9.]+),([0-9.]*),\d+,1)"))) << line;
    if (level == 1) {
      EXPECT_LE(std::stod(m[1]), 20.0) << line;
    }
    margins.push_back(m[2].length() ? std::stod(m[2]) : 1e9);
  }
  ASSERT_EQ(margins.size(), std::min<std::size_t>(10, last));
  std::sort(margins.begin(), margins.end());
  const double median = (margins[(margins.size() - 1) / 2] + margins[margins.size() / 2]) / 2;
  EXPECT_GE(median, 3.0) << "the median tightest margin of the first levels";
}

// A folder of assets holding only the given level script, for the validator to play.
std::vector<std::string> ScriptAssets(const TempFolder& folder, const std::string& script) {
  std::ofstream(folder.path() + "/Levels.txt", std::ios::binary) << script;
  return {"QUEMBLY_ASSETS_DIR=" + folder.path()};
}

TEST(Program, ValidatorExitsWithOneWhenAShippedLevelIsLost) {
  struct Case {
    const char* what;
    const char* script;
    std::vector<std::string> flags;
    int exitCode;
    const char* summary;
  };
  // Piece 0 is an empty runway, piece 1 a row of blocks across the track. A hundred runways take
  // longer to roll down than the ten minutes of play the validator gives a level.
  std::string endless = "0";
  for (int i = 1; i < 100; ++i) endless += " 0";
  const std::string never = "fixture\n0\n" + endless + "\n";
  const Case cases[] = {
      {"runways only", "fixture\n0\n0 0\n", {}, 0, "shipped levels 1-2: 2 won, 0 lost"},
      {"a row met unsteered",
       "fixture\n0\n0 1\n",
       {"--autoplay-no-steer"},
       1,
       "shipped levels 1-2 (no steering): 1 won, 1 lost"},
      {"a level with no end in time", never.c_str(), {}, 1, "shipped levels 1-2: 1 won, 1 lost"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder assets;
    std::vector<std::string> argv{GameProgram(), "--validate"};
    argv.insert(argv.end(), c.flags.begin(), c.flags.end());
    ProgramRun run = RunProgram(argv, seconds(120), ScriptAssets(assets, c.script));
    ASSERT_TRUE(run.started);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    EXPECT_NE(run.output.find(c.summary), std::string::npos) << run.output;
  }
}

// Each line tells how long the runner rolled, and --report writes the same levels as CSV rows.
TEST(Program, ValidatorGivesEachLevelsTimeAndWritesTheReport) {
  TempFolder assets, out;
  const std::string report = out.path() + "/levels.csv";
  ProgramRun run = RunProgram({GameProgram(), "--validate", "--report", report}, seconds(120),
                              ScriptAssets(assets, "fixture\n0\n0 0\n"));
  ASSERT_TRUE(run.started);
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // The runner starts 4 units down the start platform and rolls at 2.6 units a second to the
  // flag, 7 units past the last 16-unit runway that begins at 20; the first level has the
  // tutorial's holds, which do not count.
  const double expected[] = {(20 + 16 + 7 - 4) / 2.6, (20 + 32 + 7 - 4) / 2.6};
  std::smatch m;
  std::string text = run.output;
  for (int level = 1; level <= 2; ++level) {
    SCOPED_TRACE(level);
    ASSERT_TRUE(
        std::regex_search(text, m, std::regex("level +" + std::to_string(level) + ": won .* time +([0-9.]+) s")))
        << run.output;
    EXPECT_NEAR(std::stod(m[1]), expected[level - 1], 0.4) << run.output;
  }
  std::ifstream in(report);
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], "level,theme,pieces,time_s,tightest_margin_s,in_way,won");
  for (int level = 1; level <= 2; ++level) {
    SCOPED_TRACE(rows[level]);
    // Nothing stands in a runway's way: no margin to give, and no block in the way.
    ASSERT_TRUE(std::regex_match(rows[level], m, std::regex(R"((\d+),(\d+),(\d+),([0-9.]+),,0,1)")));
    EXPECT_EQ(std::stoi(m[1]), level);
    EXPECT_EQ(std::stoi(m[2]), level - 1) << "the theme";
    EXPECT_EQ(std::stoi(m[3]), level) << "the pieces";
    EXPECT_NEAR(std::stod(m[4]), expected[level - 1], 0.4);
  }
}

// Every line gives the hidden and seen figures and the summary their worst, on the screen --size
// asks for: the portrait phones keep the HUD off the hole, a landscape screen puts the HUD's strip
// over the far part of the band.
TEST(Program, ValidatorMeasuresReadabilityOnTheScreenSizeAsked) {
  struct Case {
    const char* size;
    bool clear;  // hidden at most 1% and seen at least 98% on every level
  } cases[] = {{"540x960", true}, {"1080x2340", true}, {"960x540", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    ProgramRun run = RunProgram({GameProgram(), "--validate", "--levels", "3-5", "--size", c.size}, seconds(120));
    ASSERT_TRUE(run.started);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(CountMatches(run.output, std::regex(R"(level +\d+: won .* hidden +[0-9.]+%  seen +[0-9.]+%)")), 3)
        << run.output;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        run.output, m,
        std::regex(R"(worst hidden +([0-9.]+)% \(level (\d+)\); worst seen +([0-9.]+)% \(level (\d+)\))")))
        << run.output;
    const double hidden = std::stod(m[1]), seen = std::stod(m[3]);
    if (c.clear) {
      EXPECT_LE(hidden, 1.0) << run.output;
      EXPECT_GE(seen, 98.0) << run.output;
    } else {
      EXPECT_GT(hidden, 1.0) << run.output;
    }
  }
}

TEST(Program, ValidatorRefusesLevelsThatAreNotInTheScript) {
  ProgramRun run = RunProgram({GameProgram(), "--validate", "--levels", "5000-5001"}, seconds(30));
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, 2) << run.output;
  EXPECT_NE(run.output.find("not among them"), std::string::npos) << run.output;
}

// Video decoding, the mixer and HTTP load from the game's modules when first needed: the program
// itself maps none of them, nor the dozens of libraries under them, when it starts.
TEST(Program, StartsWithoutTheLibrariesItsModulesBring) {
  const std::optional<std::string> ldd = FindOnPath("ldd");
  if (!ldd) GTEST_SKIP() << "ldd is not installed";
  ProgramRun run = RunProgram({*ldd, GameProgram()}, seconds(60));
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  ASSERT_NE(run.output.find("libSDL2-2.0"), std::string::npos) << run.output;
  for (const char* library : {"libavformat", "libavcodec", "libswscale", "libavutil", "libx264", "libSDL2_mixer",
                              "libfluidsynth", "libcurl", "libssl", "libgnutls"})
    EXPECT_EQ(run.output.find(library), std::string::npos) << library;
  std::string here = GameProgram();
  here.erase(here.rfind('/'));
  for (const char* module : {"libquembly_video.so", "libquembly_mixer.so", "libquembly_http.so"})
    EXPECT_TRUE(std::ifstream(here + "/" + module).good()) << module << " beside the program";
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

// At the door, with no display: a plain start says so and how to play without one, and ends with
// status 2 at once; a screenshot needs no display and goes on.
TEST(Program, AWindowedStartWithNoDisplaySaysSoAndEndsWithStatusTwo) {
  TempFolder data;
  const std::vector<std::string> noDisplay = {
      "DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=dummy"};
  ProgramRun plain = RunProgram({GameProgram(), "--offline", "--data-dir", data.path()}, seconds(60), noDisplay);
  ASSERT_TRUE(plain.started);
  ASSERT_FALSE(plain.timedOut) << "it must not run on invisibly";
  EXPECT_EQ(plain.exitCode, 2) << plain.errors;
  for (const char* said : {"no display", "--headless", "scripts/play"})
    EXPECT_NE(plain.errors.find(said), std::string::npos) << said << " in: " << plain.errors;

  const std::string shot = data.path() + "/shot.png";
  ProgramRun screenshot =
      RunProgram({GameProgram(), "--offline", "--data-dir", data.path(), "--screenshot", shot, "--at-frame", "3"},
                 seconds(120), noDisplay);
  ASSERT_FALSE(screenshot.timedOut);
  EXPECT_NE(screenshot.exitCode, 2) << screenshot.errors;
  EXPECT_EQ(screenshot.errors.find("no display"), std::string::npos) << screenshot.errors;
}

// A data folder named on the command line that cannot be made is an error, said in one line.
TEST(Program, ADataFolderThatCannotBeMadeEndsWithStatusTwo) {
  TempFolder data;
  const std::string file = data.path() + "/a-file";
  std::ofstream(file) << "not a folder";
  for (const std::string& dir : {file, file + "/below"}) {
    SCOPED_TRACE(dir);
    ProgramRun run =
        RunProgram({GameProgram(), "--headless", "--offline", "--frames", "1", "--data-dir", dir}, seconds(60));
    ASSERT_TRUE(run.started);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 2) << run.errors;
    EXPECT_NE(run.errors.find("quembly: the data folder " + dir + " cannot be made"), std::string::npos) << run.errors;
  }
}

// --shot-at saves the frame after the moment and exits; a moment that does not come within
// --frames saves nothing and exits with 1.
TEST(Program, ScreenshotAtAMomentOrNone) {
  struct Case {
    const char* moment;
    int exitCode;
  } cases[] = {{"start", 0}, {"death", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moment);
    TempFolder data;
    const std::string shot = data.path() + "/shot.png";
    ProgramRun run = RunProgram({GameProgram(), "--offline", "--data-dir", data.path(), "--size", "270x480",
                                 "--screenshot", shot, "--shot-at", c.moment, "--frames", "300"},
                                seconds(120), {"SDL_AUDIODRIVER=dummy"});
    ASSERT_TRUE(run.started);
    ASSERT_FALSE(run.timedOut);
    if (run.exitCode == 1 && run.output.find("needs an OpenGL ES 3.0 context") != std::string::npos)
      GTEST_SKIP() << "no GL ES 3.0 context on this machine";
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    qb::TextureDef def;
    def.premultiplyAlpha = false;
    auto picture = qb::Texture::FromFile(shot, def);
    EXPECT_EQ(picture != nullptr, c.exitCode == 0);
    if (picture) {
      EXPECT_EQ(picture->width(), 270);
    } else {
      std::ifstream in(data.path() + "/quembly.log");
      std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_NE(log.find("--shot-at death: the moment did not come"), std::string::npos) << log;
    }
  }
}

// The terminal tells a person what the game does, and only warnings they could act on; the log
// file keeps every line as written, and --verbose mirrors all of it on the terminal.
TEST(Program, TheTerminalGivesABriefAccountAndTheLogFileKeepsEveryLine) {
  const std::regex logLine(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} (info|error) )");
  for (bool verbose : {false, true}) {
    SCOPED_TRACE(verbose ? "--verbose" : "by default");
    TempFolder data;
    std::vector<std::string> argv = {GameProgram(), "--headless", "--offline", "--frames",
                                     "120",         "--data-dir", data.path()};
    if (verbose) argv.push_back("--verbose");
    ProgramRun run = RunProgram(argv, seconds(60));
    ASSERT_TRUE(run.started);
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    std::ifstream in(data.path() + "/quembly.log");
    std::stringstream file;
    file << in.rdbuf();
    for (const char* kept : {"error Tolvin + Remote config initialized", "info Fetch encountered an error.",
                             "saves and the log in", "level script: the one shipped with the game"})
      EXPECT_NE(file.str().find(kept), std::string::npos) << kept;
    EXPECT_NE(run.errors.find("saves and the log in " + data.path()), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("level script: the one shipped with the game"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("headless run ended after 120 frames"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("Tolvin") != std::string::npos, verbose) << run.errors;
    EXPECT_EQ(run.errors.find("Fetch encountered an error.") != std::string::npos, verbose) << run.errors;
    EXPECT_EQ(std::regex_search(run.errors, logLine), verbose) << "log lines with their time and level";
  }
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
  for (std::size_t i = 0; i + 3 < p.size(); i += 4 * 7) colours.insert((p[i] << 16) | (p[i + 1] << 8) | p[i + 2]);
  EXPECT_GT(colours.size(), 200u);
  qb::SqlitePreferenceStore saved(data.path());
  EXPECT_TRUE(saved.HasKey(keys::All_level_Txt)) << "the loader's copy of the level script was not kept";
}

}  // namespace
}  // namespace quembly::test
