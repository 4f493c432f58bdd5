// The interstitials of play itself, with the simulated ad network: the one shown once when play is
// first entered from the loader, and the one shown on the way to the next level.
#include <gtest/gtest.h>

#include <string>

#include "common/PreferenceKeys.h"
#include "content/Catalogue.h"
#include "gameplay/GameManager.h"
#include "platform/prefs/PlayerPrefs.h"
#include "support/GameWithAds.h"

namespace quembly {
namespace {

const std::string kScript = [] {
  const std::string e = std::to_string(content::PieceIndex(0, 0));
  return "title\n" + e + " " + e + "\n" + e + " " + e + "\n" + e + " " + e;
}();

class Interstitials : public ::testing::Test, protected test::GameWithAds {
 protected:
  GameManager* gm() { return GameManager::Instance.get(); }
  void LoadInterstitial() {
    if (!ads->interstitial) ads->RequestInterstitial();
    ASSERT_TRUE(Until([&] { return ads->_is_interstitial_loaded && ads->interstitial->IsLoaded(); }, 1500));
  }
  int Loads() { return game.engine().scenes().loads; }
};

TEST_F(Interstitials, EnteringPlayFromTheLoaderShowsALoadedOneOnce) {
  struct Case {
    bool fromStarting, loaded, shown;
  };
  for (Case c : {Case{true, false, false}, Case{false, true, false}, Case{true, true, true}}) {
    SCOPED_TRACE(std::string(c.fromStarting ? "from the loader" : "a reload") +
                 (c.loaded ? ", loaded" : ", none loaded"));
    qb::PlayerPrefs::SetInt(keys::fromStarting, c.fromStarting ? 1 : 0);
    if (c.loaded) LoadInterstitial();
    game.OpenPlay(kScript, 1);
    network->WaitIdle();
    EXPECT_EQ(network->IsCoveringGame(), c.shown);
    // The mark is spent only by the showing: with nothing loaded, the next entry tries again.
    EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::fromStarting), c.fromStarting && !c.shown ? 1 : 0);
    if (c.shown) {
      ASSERT_TRUE(Until([&] { return !network->IsCoveringGame(); }, 500)) << "the ad runs its second and closes";
      // The next load of play (a retry) shows none, though the ad manager has loaded the next.
      LoadInterstitial();
      gm()->Retry();
      Frame();
      network->WaitIdle();
      EXPECT_FALSE(network->IsCoveringGame());
    }
  }
}

TEST_F(Interstitials, TheNextLevelButtonShowsALoadedOneAndGoesOnEitherWay) {
  for (bool loaded : {false, true}) {
    SCOPED_TRACE(loaded ? "loaded" : "none loaded");
    GameManager::ResetCarriedOver();
    game.OpenPlay(kScript, 1);
    if (loaded) LoadInterstitial();
    gm()->GamePlay();
    gm()->Game_Over(true);
    ASSERT_TRUE(Until([&] { return gm()->winPanel->activeSelf() && gm()->Iswinpanelopen; }, 200));
    Frames(12);
    const int loads = Loads();
    ASSERT_TRUE(game.Click("Canvas/winPanel/Card/Face/NextButton"));
    network->WaitIdle();
    EXPECT_EQ(network->IsCoveringGame(), loaded);
    Frame();  // the reload asked for happens at the start of the next frame
    EXPECT_GT(Loads(), loads) << "the next level loads whether or not an ad shows";
    EXPECT_EQ(gm()->level_no, 2);
    if (loaded) {
      ASSERT_TRUE(Until([&] { return !network->IsCoveringGame(); }, 500));
    }
  }
}

}  // namespace
}  // namespace quembly
