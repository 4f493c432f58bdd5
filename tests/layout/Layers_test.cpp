// The source folders include one way only: the engine below everything, the game-wide pieces
// (common/) below the rest of the game, then the folders that stand on them, the game controller,
// the scenes that put it all together, and the application on top. A folder may include its own
// headers and those of folders below it, never one beside it or above it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace quembly {
namespace {

namespace fs = std::filesystem;

// Folders of the same rank stand side by side and do not see each other.
const std::map<std::string, int> kRank = {
    {"platform", 0},                                 // the engine
    {"common", 1},                                   // settings, keys, tags, resources, callbacks
    {"audio", 2},    {"level", 2}, {"services", 2},  // sounds; the level; ads and reminders
    {"gameplay", 3},                                 // the game controller and its parts
    {"content", 4},                                  // scenes, templates, panels, art
    {"app", 5},                                      // main(), command line, autopilot, validator
};

// "file:line: includes dir/..." for every include of `text` (a file in `folder`) that goes to a
// folder beside or above it, or to a folder with no place in the table.
std::vector<std::string> UpwardIncludes(const std::string& name, const std::string& folder, const std::string& text) {
  static const std::regex include(R"(^\s*#\s*include\s*[<"]([a-z_]+)/)");
  std::vector<std::string> found;
  int own = kRank.at(folder);
  std::istringstream lines(text);
  std::string line;
  for (int n = 1; std::getline(lines, line); ++n) {
    std::smatch m;
    if (!std::regex_search(line, m, include)) continue;
    std::string to = m[1];
    if (to == folder) continue;
    auto it = kRank.find(to);
    if (it == kRank.end()) {
      if (!fs::exists(fs::path(QUEMBLY_SOURCE_DIR) / "src" / to)) continue;  // a library's folder
      found.push_back(name + ":" + std::to_string(n) + ": includes " + to + "/, a folder with no rank");
    } else if (it->second >= own) {
      found.push_back(name + ":" + std::to_string(n) + ": includes " + to + "/ (rank " + std::to_string(it->second) +
                      ") from " + folder + "/ (rank " + std::to_string(own) + ")");
    }
  }
  return found;
}

TEST(Layers, TheCheckSeesIncludesBesideAndAbove) {
  const std::string text =
      "#include \"level/LevelScript.h\"\n"          // below gameplay: fine
      "#include \"common/Tags.h\"\n"                // fine
      "#include \"platform/engine/Component.h\"\n"  // fine
      "#include <vector>\n"                         // the standard library: not a folder of ours
      "#include <spdlog/spdlog.h>\n"                // a library's folder: not ours either
      "  #  include \"content/Scenes.h\"\n"         // above
      "#include \"gameplay/GameManager.h\"\n";      // its own folder: fine
  EXPECT_EQ(UpwardIncludes("x.cpp", "gameplay", text),
            (std::vector<std::string>{"x.cpp:6: includes content/ (rank 4) from gameplay/ (rank 3)"}));
  EXPECT_EQ(UpwardIncludes("y.cpp", "level", "#include \"services/CustomAds.h\"\n"),
            (std::vector<std::string>{"y.cpp:1: includes services/ (rank 2) from level/ (rank 2)"}))
      << "side by side is not below";
  EXPECT_EQ(UpwardIncludes("z.cpp", "platform", "#include \"common/GameSettings.h\"\n").size(), 1u)
      << "the engine never includes game code";
}

TEST(Layers, EveryFolderOfTheSourcesIncludesOneWay) {
  fs::path src = fs::path(QUEMBLY_SOURCE_DIR) / "src";
  ASSERT_TRUE(fs::is_directory(src)) << src;
  std::vector<std::string> problems;
  int files = 0;
  for (const fs::directory_entry& top : fs::directory_iterator(src)) {
    if (!top.is_directory()) continue;
    std::string folder = top.path().filename().string();
    if (!kRank.count(folder)) {
      problems.push_back("src/" + folder + "/ has no rank: give it a place in this test's table");
      continue;
    }
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(top.path())) {
      std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      std::ifstream in(e.path());
      std::stringstream text;
      text << in.rdbuf();
      ++files;
      for (std::string& p : UpwardIncludes(fs::relative(e.path(), src).string(), folder, text.str()))
        problems.push_back(std::move(p));
    }
  }
  EXPECT_GT(files, 100) << "the sources were found";
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

}  // namespace
}  // namespace quembly
