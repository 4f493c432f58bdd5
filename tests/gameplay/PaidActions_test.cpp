// A second chance paid for with an ad, through the services the loader really makes: the loader
// scene fetches the level script and makes the game's ad manager, the remote configuration is
// fetched over HTTP from a local server (127.0.0.1) and names the ad units, and the simulated ad
// network serves them. Everything else is pressed through the pointer.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "common/GameSettings.h"
#include "common/PreferenceKeys.h"
#include "content/Catalogue.h"
#include "content/Scenes.h"
#include "gameplay/GameManager.h"
#include "platform/ads/AdNetwork.h"
#include "platform/engine/Scene.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/remoteconfig/RemoteConfig.h"
#include "services/GoogleMobileAdsDemoScript.h"
#include "support/GameHarness.h"
#include "support/LocalServer.h"

namespace quembly {
namespace {

using Ads = GoogleMobileAdsDemoScript;

const std::string kRemoteInterstitial = "qbads-pub-2222222222222222/2000000002";
const std::string kRemoteRewarded = "qbads-pub-2222222222222222/2000000003";

// Level 1: two empty pieces, a row of blocks across the track, two empty pieces.
const std::string kScript = [] {
  auto e = [](int slot) { return std::to_string(content::PieceIndex(0, slot)); };
  return "title\n" + e(0) + " " + e(0) + " " + e(1) + " " + e(0) + " " + e(0);
}();

// The maker's servers on one local address: the level script, the remote configuration, and a
// promotion and probe that answer nothing of use.
class Servers {
 public:
  Servers() {
    auto& s = local_.server();
    s.Get("/Levels.txt",
          [](const httplib::Request&, httplib::Response& res) { res.set_content(kScript, "text/plain"); });
    s.Get("/config.json", [this](const httplib::Request&, httplib::Response& res) {
      local_.CountHit();
      res.set_content(R"({"top_ad_type":"banner","admob_interstitial":")" + kRemoteInterstitial +
                          R"(","admob_reward":")" + kRemoteRewarded + R"("})",
                      "application/json");
    });
    s.Get("/probe", [](const httplib::Request&, httplib::Response& res) { res.set_content("up", "text/plain"); });
    s.Post(".*", [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "application/json"); });
    started_ = local_.Start();
  }
  bool started() const { return started_; }
  std::string Url(const std::string& path) const { return local_.Url(path); }
  int configFetches() const { return local_.hits(); }

 private:
  test::LocalServer local_;
  bool started_ = false;
};

class PaidActions : public ::testing::Test {
 protected:
  PaidActions() {
    GameSettings& s = GameSettings::Current();
    s.configUrl = servers.Url("/config.json");
    s.promoBase = servers.Url("");
    s.probeUrl = servers.Url("/probe");
    s.storeUrl = servers.Url("/store");
  }
  ~PaidActions() override {
    game->engine().world().DestroyAll();  // the ad manager lets its ads go while the network runs
    game.reset();
    GameSettings::Current() = saved;
  }
  void SetUp() override {
    ASSERT_TRUE(servers.started());
    test::HarnessDef def;
    def.offline = false;
    def.levelUrl = servers.Url("/Levels.txt");
    qb::AdNetworkDef ads;
    ads.loadTime = std::chrono::milliseconds(10);
    ads.initializeTime = std::chrono::milliseconds(1);
    ads.adLengthSeconds = 1;
    ads.draw = false;
    def.ads = ads;
    qb::RemoteConfigDef rc;
    rc.url = GameSettings::Current().configUrl;
    def.remoteConfig = rc;
    game = std::make_unique<test::GameHarness>(def);
    network = game->ads();
    qb::PlayerPrefs::SetInt(keys::tutorial, 3);
  }

  // Frames, each after the ad network's thread has had its say, with a little real time for the
  // servers, until `done`; false after 20 s.
  bool Until(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      network->WaitIdle(std::chrono::milliseconds(500));
      game->Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  GameManager* gm() { return GameManager::Instance.get(); }
  bool Click(const char* path) {
    bool found = game->Click(path);
    network->WaitIdle(std::chrono::milliseconds(500));
    return found;
  }

  const GameSettings saved = GameSettings::Current();
  Servers servers;
  std::unique_ptr<test::GameHarness> game;
  qb::AdNetwork* network = nullptr;  // the harness's
};

TEST_F(PaidActions, ContinueIsPaidWithTheRewardedAdTheRemoteConfigurationNamed) {
  game->OpenScene(kLoaderScene);
  // Play opens on the fetched script, and the ad manager the loader made has applied the
  // configuration and loaded its ads.
  ASSERT_TRUE(Until([&] {
    Ads* ads = Ads::Instance.get();
    return qb::SceneManager::GetActiveScene().name == kPlayScene && gm() && ads && ads->_is_rewarded_loaded &&
           ads->rewardedAd && ads->rewardedAd->IsLoaded() && !network->IsCoveringGame();
  }));
  Ads* ads = Ads::Instance.get();
  EXPECT_EQ(servers.configFetches(), 1);
  EXPECT_EQ(qb::PlayerPrefs::GetString(keys::All_level_Txt), kScript);
  EXPECT_EQ(Ads::RewardedId, kRemoteRewarded);
  EXPECT_EQ(Ads::InterstitialId, kRemoteInterstitial);

  // Lose: the runner meets the row of blocks with the hole out of its lane.
  ASSERT_TRUE(Click("Canvas/StartPanel/PlayButton"));
  test::GameHarness::MoveHoleAcross(3.2f);
  ASSERT_TRUE(Until([&] { return gm()->GameEnded && gm()->diePanel->activeSelf(); }));
  ASSERT_TRUE(gm()->Isdiepanelopen) << "lost, not won";

  const int loads = game->engine().scenes().loads;
  ASSERT_TRUE(Click("Canvas/diePanel/Card/Face/ContinueButton"));
  ASSERT_TRUE(network->IsCoveringGame());
  EXPECT_TRUE(network->Cover().rewarded);
  EXPECT_EQ(network->Cover().adUnitId, kRemoteRewarded) << "the unit the configuration named";
  // Watched to its end, it closes by itself and the level goes on from the piece reached.
  ASSERT_TRUE(Until([&] { return game->engine().scenes().loads > loads; }));
  EXPECT_FALSE(network->IsCoveringGame());
  EXPECT_TRUE(GameManager::_is_incomplete_level);
  ASSERT_TRUE(Until([&] { return gm() && gm()->ContinuePanel->activeSelf(); }));
  EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::Current_Level, 1), 1) << "a continue, not a skip";
  EXPECT_TRUE(ads == Ads::Instance.get()) << "the loader's ad manager lived through the reloads";
}

}  // namespace
}  // namespace quembly
