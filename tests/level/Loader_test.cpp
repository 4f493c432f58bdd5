// The loader scene: shadow quality from memory, fetching the level script from a server (here a
// local one) with the shipped copy as fallback, storing it, and going on to play.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <string>

#include "common/PreferenceKeys.h"
#include "common/Resources.h"
#include "content/Scenes.h"
#include "level/LoadingScreenController.h"
#include "platform/engine/Scene.h"
#include "platform/log/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/Light.h"
#include "support/GameHarness.h"
#include "support/LocalServer.h"

namespace quembly {
namespace {

using test::GameHarness;
using test::HarnessDef;
using test::LocalServer;

std::string Packaged() { return *LoadTextResource("Levels"); }

// Runs the loader until the play scene is up; false if it never comes.
// The reply comes from a real server thread: frames alone can outrun it on a busy machine, so the
// wait is bounded in real time (10 s) as well as run frame by frame.
bool LoadThroughTheLoader(GameHarness& game) {
  game.OpenScene(kLoaderScene);
  auto inPlay = [] { return qb::SceneManager::GetActiveScene().name == kPlayScene; };
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (game.RunUntil(inPlay, 10)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

struct Reply {
  const char* name;
  int status;
  std::string body;
  bool storesBody;  // else the packaged script is stored
};

class LoaderFetch : public ::testing::TestWithParam<Reply> {};

TEST_P(LoaderFetch, StoresTheBodyOfAnAnswerAndThePackagedScriptOnAnError) {
  const Reply& r = GetParam();
  LocalServer server;
  server.server().Get("/games/Quembly/Levels.txt", [&](const httplib::Request&, httplib::Response& res) {
    server.CountHit();
    res.status = r.status;
    res.set_content(r.body, "text/plain");
  });
  ASSERT_TRUE(server.Start());
  HarnessDef def;
  def.offline = false;
  def.levelUrl = server.Url("/games/Quembly/Levels.txt");
  GameHarness game(def);
  qb::PlayerPrefs::SetString(keys::All_level_Txt, "left over from an earlier run");
  qb::PlayerPrefs::SetInt(keys::fromStarting, 0);
  qb::LogCapture log;

  ASSERT_TRUE(LoadThroughTheLoader(game));
  EXPECT_EQ(server.hits(), 1);
  EXPECT_EQ(qb::PlayerPrefs::GetString(keys::All_level_Txt), r.storesBody ? r.body : Packaged());
  EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::fromStarting), 1);
  if (r.storesBody && !r.body.empty()) {
    EXPECT_TRUE(log.Contains(qb::LogLevel::Info, r.body));
  }
  if (!r.storesBody) {
    // A failed fetch says nothing: the loader goes on with the shipped script in silence. (The
    // HTTP client's own debug line is not written unless asked for.)
    const std::string status = std::to_string(r.status);
    for (const qb::LogLine& line : log.Lines()) {
      if (line.level == qb::LogLevel::Debug) continue;
      for (const std::string& told : {r.body, def.levelUrl, status, std::string("Levels")})
        EXPECT_EQ(line.text.find(told), std::string::npos) << "a line about the failed fetch: " << line.text;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Replies, LoaderFetch,
                         ::testing::Values(Reply{"ok", 200, "from the server\n5 6\r\n7 ", true},
                                           Reply{"empty", 200, "", true},
                                           Reply{"not_found", 404, "no such file", false},
                                           Reply{"server_error", 500, "oops", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Loader, WithNoNetworkThePackagedScriptIsStoredAndPlayOpensASecondLater) {
  GameHarness game;  // offline
  game.OpenScene(kLoaderScene);
  // A failure known at once does not hold the loader up a frame: the script is stored, and the
  // wait begun, in the loader's first frame.
  EXPECT_TRUE(qb::PlayerPrefs::HasKey(keys::All_level_Txt));
  ASSERT_TRUE(game.RunUntil([] { return qb::PlayerPrefs::HasKey(keys::All_level_Txt); }, 10));
  EXPECT_EQ(qb::PlayerPrefs::GetString(keys::All_level_Txt), Packaged());
  EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::fromStarting), 1);
  long long stored = game.frames();
  ASSERT_TRUE(game.RunUntil([] { return qb::SceneManager::GetActiveScene().name == kPlayScene; }, 200));
  long long waited = game.frames() - stored;
  EXPECT_GE(waited, 50);  // the one-second wait, in 0.02 s frames
  EXPECT_LE(waited, 53);
}

TEST(Loader, TheShadowQualityFollowsTheDevicesMemory) {
  const std::pair<int, int> cases[] = {{1024, 0}, {1799, 0}, {1800, 1}, {3799, 1}, {3800, 2}, {8192, 2}};
  for (auto [memory, quality] : cases) {
    HarnessDef def;
    def.memoryMB = memory;
    GameHarness game(def);
    qb::QualitySettings::SetShadows(quality == 2 ? 0 : 2);  // something else before the loader runs
    game.OpenScene(kLoaderScene);
    EXPECT_EQ(qb::QualitySettings::shadows(), quality) << memory << " MB";
    EXPECT_EQ(LoadingScreenController::ShadowQualityFor(memory), quality) << memory << " MB";
  }
}

TEST(Loader, ThePackagedScriptHoldsSixtyLevelsAndMore) {
  std::string text = Packaged();
  EXPECT_NE(text.back(), '\n') << "a final line feed would make the last level an empty, malformed one";
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n';
  EXPECT_GE(lines, 61u);
}

TEST(Loader, ResourcesAreLoadedByPlainNameOnly) {
  qb::LogCapture log;
  EXPECT_FALSE(LoadTextResource("../CMakeLists").has_value());
  EXPECT_FALSE(LoadTextResource("Levels.txt").has_value());
  EXPECT_FALSE(LoadTextResource("").has_value());
  EXPECT_FALSE(LoadTextResource("NoSuchResource").has_value());
  EXPECT_TRUE(log.Contains(qb::LogLevel::Error, "NoSuchResource"));
}

}  // namespace
}  // namespace quembly
