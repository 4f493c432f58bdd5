// The death panel and the second chance: the countdown, the no-thanks button, continue and skip
// paid with an ad from the simulated ad network, and the hand-over of a closed ad to the action
// that waited for it. Plays are real scenes driven through the pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "common/PreferenceKeys.h"
#include "content/Catalogue.h"
#include "gameplay/BallController.h"
#include "gameplay/GameManager.h"
#include "gameplay/ScoreCheck.h"
#include "gameplay/SkinController.h"
#include "level/PrefabSpawner.h"
#include "platform/ads/AdNetwork.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "services/GoogleMobileAdsDemoScript.h"
#include "support/GameHarness.h"
#include "support/GameWithAds.h"

namespace quembly {
namespace {

using test::GameHarness;
using Ads = GoogleMobileAdsDemoScript;

// Levels 1 and 2: two empty pieces, a row of blocks across the track (piece 2, the middle block
// in the runner's lane), two empty pieces. Levels past the script are generated.
const int kRowPiece = 2;
const std::string kScript = [] {
  auto e = [](int slot) { return std::to_string(content::PieceIndex(0, slot)); };
  std::string line = e(0) + " " + e(0) + " " + e(1) + " " + e(0) + " " + e(0);
  return "title\n" + line + "\n" + line;
}();

constexpr const char* kContinue = "Canvas/diePanel/Card/Face/ContinueButton";
constexpr const char* kSkip = "Canvas/diePanel/Card/Face/SkipButton";
constexpr const char* kNoThanks = "Canvas/diePanel/NoThanksButton";

class DeathScreen : public ::testing::Test, protected test::GameWithAds {
 protected:
  explicit DeathScreen(qb::AdFill fill = qb::AdFill::Fill) : GameWithAds(fill) {}

  bool Until(const std::function<bool()>& done, int maxFrames = 1500) { return GameWithAds::Until(done, maxFrames); }

  GameManager* gm() { return GameManager::Instance.get(); }

  void Open(int level = 1) { game.OpenPlay(kScript, level); }
  // Ads of the kinds asked for loaded, as once the remote configuration has been applied. After
  // a showing the ad manager asks for the next ad itself; asking again meanwhile would replace
  // it with one still loading.
  void LoadAds(bool rewarded = true, bool interstitial = true) {
    if (rewarded && !ads->rewardedAd) ads->RequestRewardedVideoAds();
    if (interstitial && !ads->interstitial) ads->RequestInterstitial();
    ASSERT_TRUE(Until([&] {
      return (!rewarded || (ads->_is_rewarded_loaded && ads->rewardedAd->IsLoaded())) &&
             (!interstitial || (ads->_is_interstitial_loaded && ads->interstitial->IsLoaded()));
    }));
  }
  // Plays from the start or continue panel, leaves the hole by the rail so the runner meets the
  // blocks, and waits for the death panel.
  void LoseAndWaitForPanel() {
    GameManager* g = gm();
    bool continued = GameManager::_is_incomplete_level;
    ASSERT_TRUE(game.Click(continued ? "Canvas/ContinuePanel/PlayButton" : "Canvas/StartPanel/PlayButton"));
    GameHarness::MoveHoleAcross(3.2f);
    ASSERT_TRUE(Until([&] { return g->GameEnded; }));
    ASSERT_TRUE(g->Isdiepanelopen) << "lost, not won";
    ASSERT_TRUE(Until([&] { return g->diePanel->activeSelf(); }, 60));
  }
  bool Press(const char* path) {
    bool found = game.Click(path);
    network->WaitIdle(std::chrono::milliseconds(500));
    return found;
  }
  void CloseAdEarly() {
    ASSERT_TRUE(network->IsCoveringGame());
    game.input().Press(network->Cover().closeControlCenter).Release();
    Frames(2);
  }
  // Runs frames until the scene reloads; false if it does not within `maxFrames`.
  bool UntilReload(int maxFrames = 200) { return ReloadedSince(Loads(), maxFrames); }
  // Runs frames until the scene has loaded more often than `loads` times.
  bool ReloadedSince(int loads, int maxFrames) {
    return Until([&] { return game.engine().scenes().loads > loads; }, maxFrames);
  }
  int Loads() { return game.engine().scenes().loads; }
  int Clicks() { return game.audio().PlayCount("Btn_Click"); }
};

class DeathScreenNoFill : public DeathScreen {
 protected:
  DeathScreenNoFill() : DeathScreen(qb::AdFill::NoFill) {}
};

// --- the countdown and the panel ---

TEST_F(DeathScreen, TheCountdownShowsTenOnceThenEachSecondAndReplaysOnTheFrameItReachesZero) {
  for (float dt : {0.02f, 1.0f / 30}) {
    SCOPED_TRACE("frame time " + std::to_string(dt));
    Open();
    GameManager* g = gm();
    // The number and the ring as each frame was drawn.
    struct Seen {
      std::vector<std::string> numbers;
      std::vector<float> rings;
      bool watching = true;
    };
    auto seen = std::make_shared<Seen>();
    qb::Ref<qb::Text> number = g->TimeGoBackNumber;
    qb::Ref<qb::Image> ring = g->RoundFillImage;
    qb::Ref<qb::GameObject> panel = g->diePanel;
    game.render().AddOverlay([seen, number, ring, panel](qb::RenderFrame&) {
      if (seen->watching && number && panel && panel->activeSelf()) {
        seen->numbers.push_back(number->text);
        seen->rings.push_back(ring->fillAmount.value());
      }
    });
    std::vector<std::string>& shown = seen->numbers;
    number->text.clear();
    ScoreCheck::Score = 6;
    LoseAndWaitForPanel();
    int loads = game.engine().scenes().loads;
    int clicks = Clicks();
    while (game.engine().scenes().loads == loads && shown.size() < 2000) game.Frame(dt);
    seen->watching = false;
    // The routine takes a frame's time off after each drawn frame and replays once t <= 0: the
    // frames drawn with a number are exactly the decrements it takes.
    int expected = 0;
    for (float t = 10; t > 0; t -= dt) ++expected;
    std::erase(shown, std::string());  // drawn before the wait of 0.2 s was over
    ASSERT_EQ(static_cast<int>(shown.size()), expected) << "the replay comes on the frame after the last number";
    EXPECT_EQ(shown.front(), "10");
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "10"), 1);
    int perSecond = static_cast<int>(std::lround(1 / dt));
    for (int n = 9; n >= 0; --n) {
      auto frames = std::count(shown.begin(), shown.end(), std::to_string(n));
      EXPECT_NEAR(static_cast<double>(frames), perSecond, 1.0) << n;
    }
    EXPECT_EQ(shown.back(), "0");
    EXPECT_EQ(seen->rings.back(), 0) << "the ring runs empty in the last half second";
    // The replay is a retry: score gone, not a continued level, no click.
    EXPECT_EQ(ScoreCheck::Score, 0);
    EXPECT_FALSE(GameManager::_is_incomplete_level);
    EXPECT_EQ(Clicks(), clicks);
  }
}

TEST_F(DeathScreen, FromTheThirdDeathOfALevelTheHintShowsAcrossRetriesAndContinuesUntilASkip) {
  LoadAds(false, true);
  struct Death {
    const char* then;  // how the death screen is left
    int count;
    bool hint;
  };
  // The skip goes on to level 2, laid out as level 1.
  const Death deaths[] = {
      {kNoThanks, 1, false}, {kContinue, 2, false}, {kContinue, 3, true}, {kSkip, 4, true}, {kNoThanks, 1, false}};
  Open();
  for (const Death& d : deaths) {
    SCOPED_TRACE(std::string("death ") + std::to_string(d.count) + ", then " + d.then);
    LoseAndWaitForPanel();
    EXPECT_EQ(GameManager::Continue_Count, d.count);
    EXPECT_EQ(gm()->diePanel->transform()->GetChild(3)->gameObject()->activeSelf(), d.hint);
    if (d.then == kNoThanks) {
      ASSERT_TRUE(Until([&] { return gm()->NoThanksButton->activeSelf(); }, 200));
    }
    ASSERT_TRUE(ads->_is_interstitial_loaded || d.then == kNoThanks);
    ASSERT_TRUE(Press(d.then));
    ASSERT_TRUE(UntilReload());
    if (d.then != kNoThanks) {
      ASSERT_TRUE(Until([&] { return ads->_is_interstitial_loaded.load(); }));
    }
  }
}

TEST_F(DeathScreen, TheNoThanksButtonComesThreeSecondsAfterThePanelAndReplaysAtOnce) {
  Open();
  LoseAndWaitForPanel();
  ScoreCheck::Score = 9;
  EXPECT_EQ(gm()->UI_text2->text, "Level 1");
  Frames(148);
  EXPECT_FALSE(gm()->NoThanksButton->activeSelf());
  Frames(3);
  ASSERT_TRUE(gm()->NoThanksButton->activeSelf());
  int clicks = Clicks();
  ASSERT_TRUE(Press(kNoThanks));
  ASSERT_TRUE(UntilReload(2));
  EXPECT_EQ(Clicks(), clicks + 1);
  EXPECT_EQ(ScoreCheck::Score, 0);
  EXPECT_EQ(GameManager::Continue_Count, 1) << "no-thanks leaves the count";
  EXPECT_TRUE(gm()->StartPanel->activeSelf()) << "a fresh start of the level";
  EXPECT_FALSE(gm()->diePanel->activeSelf());
}

// --- what each way out of the death screen carries over ---

TEST_F(DeathScreen, NoThanksResetsTheScoreContinueAndSkipKeepIt) {
  struct Case {
    const char* press;
    int score, level, count;
    bool continued;
  };
  const Case cases[] = {
      {kNoThanks, 0, 1, 1, false},
      {kContinue, 7, 1, 1, true},
      {kSkip, 7, 2, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.press);
    GameManager::ResetCarriedOver();
    qb::PlayerPrefs::SetInt(keys::Current_Level, 1);
    Open();
    LoadAds(false, true);  // interstitials: they end by themselves
    LoseAndWaitForPanel();
    ScoreCheck::Score = 7;
    if (c.press == kNoThanks) {
      ASSERT_TRUE(Until([&] { return gm()->NoThanksButton->activeSelf(); }, 200));
    }
    ASSERT_TRUE(Press(c.press));
    ASSERT_TRUE(UntilReload());
    EXPECT_EQ(ScoreCheck::Score, c.score);
    EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::Current_Level, 1), c.level);
    EXPECT_EQ(GameManager::Continue_Count, c.count);
    EXPECT_EQ(GameManager::_is_incomplete_level, c.continued);
    EXPECT_EQ(gm()->ContinuePanel->activeSelf(), c.continued);
    EXPECT_EQ(gm()->StartPanel->activeSelf(), !c.continued);
    EXPECT_EQ(PrefabSpawner::starting_platform, c.continued ? kRowPiece : 0);
    EXPECT_FALSE(GameManager::call_back_delegate.bound());
  }
}

TEST_F(DeathScreen, ContinueSearchesFromTheLastPieceAndTakesOneStartedExactlyAtTheRunner) {
  struct Case {
    const char* where;
    int piece;     // placed piece the runner stands by (-1: before the first)
    float offset;  // from that piece's start z
    int expected;  // starting_platform after, from 0
  };
  const Case cases[] = {
      {"exactly at a piece's start", 3, 0, 3},
      {"a hair before it", 3, -0.001f, 2},
      {"inside the last piece", 4, 2.5f, 4},
      {"behind the first piece", 0, -3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    GameManager::ResetCarriedOver();
    Open();
    const auto& pieces = PrefabSpawner::Instance->Generated_Platform_1;
    ASSERT_TRUE(Until([&] { return pieces.size() == 5; }, 20));
    float z = pieces[static_cast<std::size_t>(c.piece)]->transform()->position().z + c.offset;
    qb::Transform* runner = BallController::Instance->transform();
    runner->SetPosition({runner->position().x, runner->position().y, z});
    gm()->RestartGame();
    EXPECT_EQ(PrefabSpawner::starting_platform, c.expected);
    EXPECT_TRUE(GameManager::_is_incomplete_level);
    game.Frame();
  }
}

TEST_F(DeathScreen, TwoContinuesInOneLevelAddTheirIndices) {
  Open();
  LoadAds(false, true);
  LoseAndWaitForPanel();  // at the row, piece 2
  ASSERT_TRUE(Press(kContinue));
  ASSERT_TRUE(UntilReload());
  ASSERT_EQ(PrefabSpawner::starting_platform, kRowPiece);
  // The continued level places entries 2, 3, 4: the row is its piece 0, entry 3 its piece 1.
  const auto& pieces = PrefabSpawner::Instance->Generated_Platform_1;
  ASSERT_TRUE(Until([&] { return pieces.size() == 3; }, 20));
  EXPECT_EQ(pieces[0]->name, content::PlatformTemplates()[content::PieceIndex(0, 1)]->name());
  ASSERT_TRUE(Until([&] { return ads->_is_interstitial_loaded.load(); }));
  // This time the runner gets past the row and is stopped a unit into piece 1.
  gm()->GamePlay();
  qb::Transform* runner = BallController::Instance->transform();
  runner->SetPosition({runner->position().x, runner->position().y, pieces[1]->transform()->position().z + 1});
  gm()->Game_Over(false);
  ASSERT_TRUE(Until([&] { return gm()->diePanel->activeSelf(); }, 60));
  ASSERT_TRUE(Press(kContinue));
  ASSERT_TRUE(UntilReload());
  EXPECT_EQ(PrefabSpawner::starting_platform, kRowPiece + 1);
}

TEST_F(DeathScreen, SkippingAGeneratedLevelLeavesItsLayoutForTheNext) {
  const int generated = 5;  // past the script's single line
  Open(generated);
  std::string layout = qb::PlayerPrefs::GetString(keys::incomplete_level);
  ASSERT_FALSE(layout.empty());
  LoadAds(false, true);
  gm()->GamePlay();
  gm()->Game_Over(false);
  ASSERT_TRUE(Until([&] { return gm()->diePanel->activeSelf(); }, 60));
  ASSERT_TRUE(Press(kSkip));
  ASSERT_TRUE(UntilReload());
  EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::Current_Level), generated + 1);
  EXPECT_EQ(gm()->level_no, generated + 1);
  EXPECT_EQ(qb::PlayerPrefs::GetString(keys::incomplete_level), layout) << "built from the skipped layout";
}

TEST_F(DeathScreen, SkippingAtTheLargestLevelNumberKeepsIt) {
  constexpr int kLast = std::numeric_limits<int>::max();
  // A player this far on has been told of every skin: no pop-up stands over the panels.
  for (const auto& rung : SkinController::HoleLadder())
    qb::PlayerPrefs::SetInt("Unlock_Hole_" + std::to_string(rung.skin), 1);
  for (const auto& rung : SkinController::BallLadder())
    qb::PlayerPrefs::SetInt("Unlock_Ball_" + std::to_string(rung.skin), 1);
  Open(kLast);
  LoadAds(false, true);
  gm()->GamePlay();
  gm()->Game_Over(false);
  ASSERT_TRUE(Until([&] { return gm()->diePanel->activeSelf(); }, 60));
  ASSERT_TRUE(Press(kSkip));
  ASSERT_TRUE(UntilReload());
  EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::Current_Level), kLast) << "never backwards";
  EXPECT_EQ(gm()->level_no, kLast);
}

// --- presses ---

TEST_F(DeathScreen, OnceAnAdWasHandedOverBothButtonsDoNothingNotEvenClick) {
  Open();
  LoadAds();
  LoseAndWaitForPanel();
  int clicks = Clicks();
  ASSERT_TRUE(Press(kContinue));
  EXPECT_EQ(Clicks(), clicks + 1);
  EXPECT_TRUE(gm()->_is_ads_showing);
  CloseAdEarly();  // no reward: nothing follows
  ASSERT_TRUE(Until([&] { return !GameManager::call_back_delegate.bound(); }, 10));
  ASSERT_TRUE(ads->_is_rewarded_loaded || Until([&] { return ads->_is_rewarded_loaded.load(); }));
  for (const char* again : {kContinue, kSkip, kContinue}) ASSERT_TRUE(Press(again));
  EXPECT_EQ(Clicks(), clicks + 1);
  EXPECT_FALSE(network->IsCoveringGame());
  EXPECT_FALSE(GameManager::call_back_delegate.bound());
  // The countdown goes on and replays the level from its start.
  ScoreCheck::Score = 3;
  ASSERT_TRUE(UntilReload(600));
  EXPECT_EQ(ScoreCheck::Score, 0);
  EXPECT_FALSE(GameManager::_is_incomplete_level);
}

TEST_F(DeathScreenNoFill, WithNothingLoadedEachPressRenewsTheNoticeButAdsAreAskedForOnceInThreeSeconds) {
  Open();
  LoseAndWaitForPanel();
  qb::GameObject* notice = gm()->NoInetenet.get();
  EXPECT_FALSE(notice->activeSelf());
  auto asked = [this, r = ads->rewardedAd, i = ads->interstitial]() mutable {
    bool changed = ads->rewardedAd != r && ads->interstitial != i;
    r = ads->rewardedAd;
    i = ads->interstitial;
    return changed;
  };
  int clicks = Clicks();
  ASSERT_TRUE(Press(kContinue));
  EXPECT_TRUE(notice->activeSelf());
  EXPECT_TRUE(asked()) << "one rewarded and one interstitial request";
  EXPECT_TRUE(gm()->_is_Adsrequested);
  Frames(75);  // 1.5 s
  ASSERT_TRUE(Press(kSkip));
  EXPECT_FALSE(asked()) << "within 3 s: nothing requested";
  Frames(70);  // 2.9 s after the first press, 1.4 s after the second
  EXPECT_TRUE(notice->activeSelf()) << "the second press gave the notice a fresh 2 s";
  Frames(35);
  EXPECT_FALSE(notice->activeSelf());
  EXPECT_FALSE(gm()->_is_Adsrequested) << "cleared 3 s after the request";
  ASSERT_TRUE(Press(kContinue));
  EXPECT_TRUE(asked());
  EXPECT_FALSE(gm()->_is_ads_showing);
  EXPECT_EQ(Clicks(), clicks + 3) << "every press clicks";
}

// --- the reward loop, end to end ---

TEST_F(DeathScreen, ARewardedAdWatchedToItsEndContinuesFromThePieceReachedWithTheScore) {
  Open();
  LoadAds(true, false);
  LoseAndWaitForPanel();
  ScoreCheck::Score = 4;
  ASSERT_TRUE(Press(kContinue));
  ASSERT_TRUE(network->IsCoveringGame());
  EXPECT_TRUE(GameManager::call_back_delegate.bound());
  // The game goes on underneath while the ad runs; it closes by itself after its second.
  ASSERT_TRUE(UntilReload(120));
  EXPECT_FALSE(network->IsCoveringGame());
  EXPECT_TRUE(GameManager::_is_incomplete_level);
  EXPECT_EQ(PrefabSpawner::starting_platform, kRowPiece);
  EXPECT_EQ(ScoreCheck::Score, 4);
  EXPECT_FALSE(GameManager::call_back_delegate.bound()) << "cleared by its handler";
  EXPECT_TRUE(gm()->ContinuePanel->activeSelf());
  // The track starts again at the row the runner fell at.
  const auto& pieces = PrefabSpawner::Instance->Generated_Platform_1;
  ASSERT_TRUE(Until([&] { return pieces.size() == 3; }, 20));
  EXPECT_EQ(pieces[0]->name, content::PlatformTemplates()[content::PieceIndex(0, 1)]->name());
  ASSERT_TRUE(game.Click("Canvas/ContinuePanel/PlayButton"));
  EXPECT_TRUE(gm()->GameStarted);
}

TEST_F(DeathScreen, EachAdPaysForItsActionOnlyWhenItShould) {
  struct Case {
    const char* press;
    bool rewarded;   // a rewarded ad is loaded (else an interstitial)
    bool early;      // closed at its close control
    bool continued;  // afterwards
    int level;
  };
  // Interstitial first: no rewarded ad has been asked for yet, and once one has, the ad manager
  // keeps one loaded.
  const Case cases[] = {
      {kContinue, false, true, true, 1}, {kSkip, false, false, false, 2}, {kContinue, true, false, true, 1},
      {kContinue, true, true, false, 1}, {kSkip, true, false, false, 2},  {kSkip, true, true, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.press) + (c.rewarded ? ", rewarded" : ", interstitial") +
                 (c.early ? ", closed early" : ", watched"));
    GameManager::ResetCarriedOver();
    qb::PlayerPrefs::SetInt(keys::Current_Level, 1);
    Open();
    // An interstitial is there as well when a rewarded ad is: the rewarded one is spent first.
    LoadAds(c.rewarded, true);
    LoseAndWaitForPanel();
    int loads = Loads();
    ASSERT_TRUE(Press(c.press));
    ASSERT_TRUE(network->IsCoveringGame());
    EXPECT_EQ(network->Cover().rewarded, c.rewarded);
    if (c.early) CloseAdEarly();
    bool reloaded = ReloadedSince(loads, 80);
    bool paid = c.continued || c.level == 2;
    EXPECT_EQ(reloaded, paid);
    EXPECT_EQ(GameManager::_is_incomplete_level, c.continued);
    EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::Current_Level, 1), c.level);
    EXPECT_FALSE(GameManager::call_back_delegate.bound()) << "every death handler clears the callback";
    if (!paid) {
      EXPECT_TRUE(gm()->diePanel->activeSelf()) << "the death screen stays, its countdown going";
      EXPECT_TRUE(gm()->_is_ads_showing);
      ASSERT_TRUE(UntilReload(600)) << "the countdown replays the level";
    }
  }
}

TEST_F(DeathScreen, AnAdThatClosesAfterItsSceneWasReloadedRunsNothing) {
  Open();
  LoadAds(true, false);
  LoseAndWaitForPanel();
  ScoreCheck::Score = 5;
  ASSERT_TRUE(Press(kContinue));
  ASSERT_TRUE(network->IsCoveringGame());
  // The level is replayed under the ad: the waiting controller goes with its scene.
  gm()->Retry();
  Frame();
  EXPECT_FALSE(GameManager::call_back_delegate.bound());
  ASSERT_TRUE(Until([&] { return !network->IsCoveringGame(); }, 80));
  Frames(3);  // the hand-over comes on the main thread after the close
  EXPECT_FALSE(GameManager::_is_incomplete_level);
  EXPECT_EQ(PrefabSpawner::starting_platform, 0);
  EXPECT_EQ(ScoreCheck::Score, 0);
  EXPECT_FALSE(gm()->GameEnded) << "the new load is untouched";
  EXPECT_TRUE(gm()->StartPanel->activeSelf());
}

TEST_F(DeathScreen, TheHandOverSetsTheRewardFlagFirstAndRunsALiveCallbackOnce) {
  Open();
  // A probe standing in for a waiting action: what it sees of the flag, and how often it runs.
  struct Probe : qb::Component {
    std::vector<bool> seen;
    void Finish() {
      seen.push_back(GameManager::Instance->_isRewardfinish);
      GameManager::call_back_delegate.Clear();
    }
  };
  auto* probe = qb::GameObject::Create("Probe")->AddComponent<Probe>();
  struct Case {
    Ads::ClosedAd ad;
    bool earned;
  };
  for (Case c : {Case{Ads::ClosedAd::Rewarded, true}, Case{Ads::ClosedAd::Rewarded, false},
                 Case{Ads::ClosedAd::Interstitial, false}}) {
    gm()->_isRewardfinish = !c.earned;
    GameManager::call_back_delegate = Call_Back_Delegate(probe, &Probe::Finish);
    Ads::HandRewardToPendingAction(c.ad, c.earned);
    Ads::HandRewardToPendingAction(c.ad, c.earned);  // a second close with nothing waiting
  }
  EXPECT_EQ(probe->seen, (std::vector<bool>{true, false, false}));
  // A callback whose object is gone is dropped.
  GameManager::call_back_delegate = Call_Back_Delegate(probe, &Probe::Finish);
  qb::Destroy(probe->gameObject());
  game.Frame();
  Ads::HandRewardToPendingAction(Ads::ClosedAd::Rewarded, true);
  EXPECT_TRUE(gm()->_isRewardfinish);
  EXPECT_FALSE(GameManager::call_back_delegate.bound());
}

// --- how it looks ---

// Where a point of a UI object's rect lands in the picture: (fx, fy) in -1..1 from its centre.
std::pair<int, int> PointOf(GameHarness& game, const char* path, float fx, float fy) {
  qb::Rect2D r = qb::GameObject::Find(path)->GetComponent<qb::RectTransform>()->GetWorldRect();
  float x = r.x + r.width * (0.5f + fx / 2), y = r.y + r.height * (0.5f + fy / 2);
  return {static_cast<int>(x), game.engine().def().screenHeight - 1 - static_cast<int>(y)};
}

bool Pinkish(qb::Color c) { return c.r > 200 && c.g < 140 && c.b > 90 && c.b < 190; }

TEST(DeathPanelLooks, TheRingEmptiesClockwiseFromTheTopOverAWhiteCard) {
  test::HarnessDef def;
  def.render = true;
  GameHarness game(def);
  if (!game.drawing()) GTEST_SKIP() << "no GL ES 3.0 context on this machine";
  qb::PlayerPrefs::SetInt(keys::tutorial, 3);
  game.OpenPlay(kScript, 7);
  GameManager* gm = GameManager::Instance.get();
  gm->GamePlay();
  game.Frames(15);
  gm->Game_Over(false);
  ASSERT_TRUE(game.RunUntil([&] { return gm->diePanel->activeSelf(); }, 60));
  game.Frames(20);
  constexpr const char* ring = "Canvas/diePanel/Card/Face/RoundFillImage";
  const float band = 0.88f;  // across the ring's stroke, from its centre
  test::Picture full = game.Shot("death");
  ASSERT_FALSE(full.px.empty());
  auto [lx, ly] = PointOf(game, ring, -band, 0);
  auto [rx, ry] = PointOf(game, ring, band, 0);
  EXPECT_TRUE(Pinkish(full.At(lx, ly, 2))) << "nearly full at first";
  EXPECT_TRUE(Pinkish(full.At(rx, ry, 2)));
  EXPECT_EQ(gm->UI_text2->text, "Level 7");
  auto [cx, cy] = PointOf(game, "Canvas/diePanel/Card/Face", 0, -0.35f);
  qb::Color card = full.At(cx, cy, 1);
  EXPECT_GT(card.r + card.g + card.b, 3 * 235) << "the card is white";
  // Five and a half seconds on, the left half is gone and the right half still there.
  game.Frames(55, 0.1f);
  test::Picture half = game.Shot("death-later");
  EXPECT_FALSE(Pinkish(half.At(lx, ly, 2)));
  EXPECT_TRUE(Pinkish(half.At(rx, ry, 2)));
  EXPECT_TRUE(gm->NoThanksButton->activeSelf());
}

}  // namespace
}  // namespace quembly
