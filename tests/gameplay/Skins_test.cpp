// The skin shop: the level ladders and their unlock pop-up, the grids and tabs, choosing a skin,
// and unlocking one with a rewarded ad from the simulated ad network. Everything is pressed
// through the pointer in the real play scene.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "common/PreferenceKeys.h"
#include "content/Catalogue.h"
#include "content/DeathAndSkinUi.h"
#include "gameplay/BallController.h"
#include "gameplay/GameManager.h"
#include "gameplay/SkinController.h"
#include "platform/ads/AdNetwork.h"
#include "platform/engine/World.h"
#include "platform/log/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "services/GoogleMobileAdsDemoScript.h"
#include "support/GameHarness.h"
#include "support/GameWithAds.h"

namespace quembly {
namespace {

using test::GameHarness;

// A two-line script that the fixture's tests and the drawing test both open, so the level number
// and the stored preferences are what change what the shop shows.
const std::string kScript = "title\n" + std::to_string(content::PieceIndex(0, 0));

constexpr const char* kPanel = "Canvas/skinPanel";
constexpr const char* kUnlock = "Canvas/UnlockPanel";

// Builds the path of one tile: Entry("Hole", 4) gives Canvas/skinPanel/Card/Face/Hole_Panel/4. A
// kind other than "Hole" falls through to the runner grid, so a misspelt kind would quietly look
// at runners.
std::string Entry(const char* kind, int i) {
  return std::string("Canvas/skinPanel/Card/Face/") + (std::string(kind) == "Hole" ? "Hole_Panel/" : "Ball_Panel/") +
         std::to_string(i);
}

// Reads the stored unlock mark, under a key such as Unlock_Hole_4. Only the value 1 means
// unlocked; a skin never unlocked is expected to read 0.
int Flag(const char* kind, int i) {
  return qb::PlayerPrefs::GetInt(std::string("Unlock_") + kind + "_" + std::to_string(i));
}

// Joins the simulated game and ad network with shorthand for the shop. The helpers press real
// buttons and then step frames, so a test reads the state after the fades rather than halfway
// through them.
class Skins : public ::testing::Test, protected test::GameWithAds {
 protected:
  // The default argument lets TEST_F build the fixture without arguments, while a derived fixture
  // can still choose how the ad network answers.
  explicit Skins(qb::AdFill fill = qb::AdFill::Fill) : GameWithAds(fill) {}

  bool Until(const std::function<bool()>& done, int maxFrames = 300) { return GameWithAds::Until(done, maxFrames); }

  // Returns the manager of the scene just opened. A pointer from an earlier opening should not be
  // used after this call, so tests that load again take the new result or go through Instance.
  GameManager* Open(int level) {
    game.OpenPlay(kScript, level);
    return GameManager::Instance.get();
  }
  // Opens the play scene and lets the fade of a skin announced at its start finish.
  GameManager* OpenAndSettle(int level) {
    GameManager* gm = Open(level);
    Frames(12);
    return gm;
  }
  // Opens the shop from the start panel and lets its fade (and any announcement's) finish.
  void OpenShop() {
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller's later
    // checks still run and may fail as a consequence.
    ASSERT_TRUE(game.Click("Canvas/StartPanel/SkinsButton"));
    Frames(12);
    ASSERT_NE(SkinController::Instance.get(), nullptr);
  }
  void CloseShop() {
    ASSERT_TRUE(game.Click("Canvas/skinPanel/Card/Face/CloseButton"));
    Frames(12);
  }
  // The frames after the press let the fade finish; checked at once, the pop-up could still count
  // as shown.
  void CloseUnlockPanel() {
    ASSERT_TRUE(game.Click(std::string(kUnlock) + "/CloseButton"));
    Frames(12);
  }
  // Asks about the whole parent chain, so a pop-up that is active itself but sits under a hidden
  // parent counts as not shown.
  bool UnlockShown() {
    qb::GameObject* p = GameHarness::FindAny(kUnlock);
    return p && p->activeInHierarchy();
  }
  // Children are picked by position, so the order in the scene matters to these tests: in a tile,
  // 0 is the caption and 1 the lock; in the pop-up, 2 is the hole preview and 3 the runner
  // preview.
  static qb::GameObject* Child(qb::GameObject* go, int i) { return go->transform()->GetChild(i)->gameObject(); }
  std::string Label(const char* kind, int i) {
    return Child(GameHarness::FindAny(Entry(kind, i)), 0)->GetComponent<qb::Text>()->text;
  }
  // Looks at the lock's own active flag, so the answer does not depend on which tab is showing.
  bool Locked(const char* kind, int i) { return Child(GameHarness::FindAny(Entry(kind, i)), 1)->activeSelf(); }
  // A rewarded ad loaded. After a showing the ad manager asks for the next one itself; asking
  // again meanwhile would replace it with one still loading.
  void LoadRewarded() {
    // The wait needs both the manager's flag and the ad's own state, since a tap that came before
    // either was ready could miss the ad.
    if (!ads->rewardedAd) ads->RequestRewardedVideoAds();
    ASSERT_TRUE(Until([&] { return ads->_is_rewarded_loaded && ads->rewardedAd->IsLoaded(); }));
  }
  // The count keeps running across scene loads, so tests note it first and compare the difference
  // afterwards.
  int Sounds(const char* clip) { return game.audio().PlayCount(clip); }

  // Declared in the fixture, it captures for the whole test body; it is built after the game base
  // and destroyed before it.
  qb::LogCapture log;
};

// The same shop on a network that has no ad to give, for the path where a video skin cannot show
// its video.
class SkinsNoFill : public Skins {
 protected:
  SkinsNoFill() : Skins(qb::AdFill::NoFill) {}
};

// --- the level ladders ---

TEST_F(Skins, TheLaddersAnnounceEachSkinOnceWhenItsLevelIsReached) {
  struct Case {
    int level;
    std::set<int> holes, balls;  // available after the first sync, skin 0 included
    int last;                    // the runner the pop-up ends on; -1: a hole, or no pop-up
  };
  // The levels sit on both sides of a rung: 9 and 10 around hole 1, 14 and 15 around runner 1. At
  // 100, holes 2 and 6 and runners 2 and 7 are still missing because they are unlocked by video,
  // not by level.
  const Case cases[] = {
      {9, {0}, {0}, -1},
      {10, {0, 1}, {0}, -1},
      {14, {0, 1}, {0}, -1},
      {15, {0, 1}, {0, 1}, 1},
      {100, {0, 1, 3, 4, 5, 7, 8}, {0, 1, 4, 5, 6}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    // The rounds share one game, so marks left by the previous level would silence this level's
    // announcements.
    game.prefs().Clear();  // an empty store
    // Has to come after Clear, which would wipe it, and before the scene opens.
    qb::PlayerPrefs::SetInt(keys::tutorial, 3);
    int rates = Sounds("Rate");
    OpenAndSettle(c.level);
    // Announced as the play scene starts, with the shop never opened.
    for (int i = 0; i < 9; ++i) {
      EXPECT_EQ(Flag("Hole", i) == 1, c.holes.count(i) == 1) << "hole " << i;
      EXPECT_EQ(Flag("Ball", i) == 1, c.balls.count(i) == 1) << "runner " << i;
    }
    // Skin 0 is in both sets but is never announced, hence the 2 taken off. Level 15 gives 2 + 2 -
    // 2 = 2 announcements, and level 100 gives 7 + 5 - 2 = 10.
    int announced = static_cast<int>(c.holes.size() + c.balls.size()) - 2;
    EXPECT_EQ(Sounds("Rate") - rates, announced) << "one sound per announcement";
    EXPECT_EQ(UnlockShown(), announced > 0);
    qb::GameObject* pop = GameHarness::FindAny(kUnlock);
    // Announcements share one pop-up and the last one stays visible. Runners come after holes, so
    // at level 15 runner 1 has replaced hole 1 by the time the test looks.
    if (c.last >= 0) {
      EXPECT_FALSE(Child(pop, 2)->activeSelf());
      ASSERT_TRUE(Child(pop, 3)->activeSelf());
      EXPECT_EQ(Child(pop, 3)->GetComponent<qb::Image>()->sprite, RunnerPreviews()[c.last]);
      // Its use button acts on that runner alone.
      ASSERT_TRUE(game.Click(std::string(kUnlock) + "/UseButton"));
      EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::Current_Ball), c.last);
      // Hole 1 was announced at level 15 as well, yet the button must not choose it: the hole in
      // use stays 0.
      EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::Current_Hole), 0);
      EXPECT_EQ(GameManager::Instance->player->name, content::RunnerTemplates()[c.last]->name());
      Frames(12);
      EXPECT_FALSE(UnlockShown());
    } else if (announced > 0) {
      // Levels 10 and 14 come here: hole 1 is the only news, so the hole preview is the one left
      // on.
      EXPECT_TRUE(Child(pop, 2)->activeSelf());
      EXPECT_FALSE(Child(pop, 3)->activeSelf());
      CloseUnlockPanel();
    }
    // The shop agrees, and opening it announces nothing again.
    rates = Sounds("Rate");
    OpenShop();
    EXPECT_EQ(Sounds("Rate"), rates);
    EXPECT_FALSE(UnlockShown());
    for (int i = 0; i < 9; ++i) EXPECT_EQ(Locked("Hole", i), c.holes.count(i) == 0) << "hole " << i;
    if (c.last >= 0) {
      ASSERT_TRUE(game.Click("Canvas/skinPanel/Card/Face/BallTab"));
      EXPECT_EQ(Label("Ball", c.last), "Using");
    }
    // A second sync announces nothing more.
    CloseShop();
    rates = Sounds("Rate");
    OpenShop();
    EXPECT_EQ(Sounds("Rate"), rates);
    EXPECT_FALSE(UnlockShown());
    CloseShop();
  }
}

// Level 10 is the first rung and brings exactly one announcement, which makes the single sound and
// the single flag easy to check.
TEST_F(Skins, ASkinTheLevelReachedIsAnnouncedWithTheShopNeverOpened) {
  qb::PlayerPrefs::SetInt(keys::tutorial, 3);
  int rates = Sounds("Rate");
  GameManager* gm = OpenAndSettle(10);
  EXPECT_TRUE(UnlockShown());
  EXPECT_FALSE(GameHarness::FindAny(kPanel)->activeSelf()) << "the shop stays closed";
  EXPECT_EQ(Sounds("Rate"), rates + 1);
  EXPECT_EQ(Flag("Hole", 1), 1);
  // Used straight from the pop-up, over the start panel.
  ASSERT_TRUE(game.Click(std::string(kUnlock) + "/UseButton"));
  EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::Current_Hole), 1);
  // The sprite changes in the running scene, with no reload between the press and this check.
  EXPECT_EQ(gm->HoleSpriteRender->sprite, content::HoleSprites()[1]);
  Frames(12);
  EXPECT_FALSE(UnlockShown());
  ASSERT_TRUE(game.Click("Canvas/StartPanel/PlayButton"));
  EXPECT_TRUE(gm->GameStarted) << "the start panel takes taps again";
  // The next load has nothing new to tell.
  rates = Sounds("Rate");
  // The preferences are not cleared here, so the mark stored for hole 1 by the first load is what
  // keeps this one quiet.
  OpenAndSettle(10);
  EXPECT_FALSE(UnlockShown());
  EXPECT_EQ(Sounds("Rate"), rates);
}

TEST_F(Skins, RunnerPreviewsOneFourAndSixShowLargerThanFiveAndEight) {
  struct Case {
    int level;  // the first level at which that runner is announced, the last one announced
    int runner;
    float scale;
  };
  // Each level is the rung of the runner beside it. Scales of 1.5 and 1 alternate in part, so a
  // scale that was set for one runner and applied to another would show up.
  for (Case c : {Case{15, 1, 1.5f}, Case{55, 4, 1.5f}, Case{70, 5, 1}, Case{90, 6, 1.5f}, Case{120, 8, 1}}) {
    SCOPED_TRACE("runner " + std::to_string(c.runner));
    game.prefs().Clear();
    qb::PlayerPrefs::SetInt(keys::tutorial, 3);
    // Everything below this rung announced already.
    for (const auto& rung : SkinController::HoleLadder())
      qb::PlayerPrefs::SetInt("Unlock_Hole_" + std::to_string(rung.skin), 1);
    // Leaves the runner under test as the only unmarked rung. For runner 5 at level 70, runners 1
    // and 4 are also reached but already marked, so the pop-up can only be about runner 5.
    for (const auto& rung : SkinController::BallLadder())
      if (rung.skin != c.runner) qb::PlayerPrefs::SetInt("Unlock_Ball_" + std::to_string(rung.skin), 1);
    OpenAndSettle(c.level);
    ASSERT_TRUE(UnlockShown());
    qb::GameObject* preview = Child(GameHarness::FindAny(kUnlock), 3);
    EXPECT_EQ(preview->GetComponent<qb::Image>()->sprite, RunnerPreviews()[c.runner]);
    EXPECT_EQ(preview->transform()->localScale(), (qb::Vector3{c.scale, c.scale, 1}));
  }
  // A hole preview keeps its own scale.
  game.prefs().Clear();
  qb::PlayerPrefs::SetInt(keys::tutorial, 3);
  OpenAndSettle(10);
  // The two previews are built differently: the hole's picture is on a child of its preview, while
  // the runner's Image is on the preview itself.
  qb::GameObject* hole = Child(GameHarness::FindAny(kUnlock), 2);
  EXPECT_EQ(hole->transform()->localScale(), (qb::Vector3{1, 1, 1}));
  EXPECT_EQ(Child(hole, 0)->GetComponent<qb::Image>()->sprite, content::HoleSprites()[1]);
}

TEST_F(Skins, TheUnlockPanelsCloseButtonOnlyClosesIt) {
  OpenAndSettle(10);
  ASSERT_TRUE(UnlockShown());
  int clicks = Sounds("Btn_Click");
  CloseUnlockPanel();
  EXPECT_FALSE(UnlockShown());
  EXPECT_EQ(Sounds("Btn_Click"), clicks + 1);
  EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::Current_Hole), 0) << "announced, not chosen";
  EXPECT_EQ(Flag("Hole", 1), 1);
  // Opening the shop afterwards shows that closing the pop-up kept the unlock: hole 1 has no lock,
  // though hole 0 is still the one in use.
  OpenShop();
  EXPECT_EQ(Label("Hole", 0), "Using");
  EXPECT_FALSE(Locked("Hole", 1));
}

// --- choosing ---

TEST_F(Skins, TappingAnAvailableSkinUsesItAtOnceAndMovesUsing) {
  // Stored before the scene opens, so the shop finds these skins available at level 1, where the
  // ladders have nothing to announce.
  qb::PlayerPrefs::SetInt("Unlock_Hole_4", 1);
  qb::PlayerPrefs::SetInt("Unlock_Ball_3", 1);
  qb::PlayerPrefs::SetInt("Unlock_Ball_5", 2);  // only 1 counts
  GameManager* gm = Open(1);
  OpenShop();
  // A pop-up here would lie over the grid and could take the taps meant for the tiles.
  ASSERT_FALSE(UnlockShown());
  EXPECT_EQ(Label("Hole", 0), "Using");
  ASSERT_TRUE(game.Click(Entry("Hole", 4)));
  EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::Current_Hole), 4);
  EXPECT_EQ(gm->HoleSpriteRender->sprite, content::HoleSprites()[4]);
  EXPECT_EQ(Label("Hole", 4), "Using");
  EXPECT_EQ(Label("Hole", 0), "");
  EXPECT_TRUE(log.Contains("Use Hole == 4"));

  // The runner tab: grids and highlights swap.
  auto* skins = SkinController::Instance.get();
  ASSERT_TRUE(game.Click("Canvas/skinPanel/Card/Face/BallTab"));
  EXPECT_TRUE(skins->Ball_Panel->activeSelf());
  EXPECT_FALSE(skins->Hole_Panel->activeSelf());
  EXPECT_TRUE(skins->BallBtn_Image->enabled());
  EXPECT_FALSE(skins->HoleBtn_Image->enabled());
  EXPECT_TRUE(Locked("Ball", 5)) << "an unlock flag of 2 is no unlock";
  // Kept only to compare addresses. The swap removes this object, so it must not be dereferenced
  // after the tap below.
  qb::GameObject* before = gm->player.get();
  ASSERT_TRUE(game.Click(Entry("Ball", 3)));
  EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::Current_Ball), 3);
  EXPECT_NE(gm->player.get(), before);
  EXPECT_EQ(gm->player->name, content::RunnerTemplates()[3]->name());
  // The controller's shared instance has to move to the new runner as well; otherwise code that
  // goes through it would still reach the old one.
  EXPECT_EQ(BallController::Instance->gameObject(), gm->player.get());
  EXPECT_EQ(Label("Ball", 3), "Using");
  EXPECT_EQ(Label("Ball", 0), "");
  EXPECT_EQ(qb::GameObject::FindGameObjectsWithTag("Ball").size(), 1u) << "the old runner is gone";
  ASSERT_TRUE(game.Click("Canvas/skinPanel/Card/Face/HoleTab"));
  EXPECT_TRUE(skins->Hole_Panel->activeSelf());
  EXPECT_TRUE(skins->HoleBtn_Image->enabled());
  // The choice holds at the next load.
  CloseShop();
  // Loads the scene again with the stored choices, so the sprite and runner checked next come from
  // the preferences and not from the taps.
  gm = Open(1);
  EXPECT_EQ(gm->HoleSpriteRender->sprite, content::HoleSprites()[4]);
  EXPECT_EQ(gm->player->name, content::RunnerTemplates()[3]->name());
}

// Level 20 is past the first rung of each ladder but below those of the skins tapped here; runner
// 4, for one, comes at 55 and runner 8 at 120.
TEST_F(Skins, ALockedSkinThatOnlyALevelUnlocksJustClicks) {
  struct Case {
    const char* kind;
    int skin;
  };
  GameManager* gm = OpenAndSettle(20);
  CloseUnlockPanel();  // hole 1 and runner 1 were announced at the start
  OpenShop();
  for (Case c : {Case{"Hole", 5}, Case{"Hole", 8}, Case{"Ball", 4}, Case{"Ball", 8}}) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.skin));
    // The holes come first in the list and the shop opens on their tab, so only the runners need a
    // switch.
    if (std::string(c.kind) == "Ball") {
      ASSERT_TRUE(game.Click("Canvas/skinPanel/Card/Face/BallTab"));
    }
    // Read after the tab press, so a sound from that press is not counted as the tile's.
    int clicks = Sounds("Btn_Click");
    qb::GameObject* runner = gm->player.get();
    ASSERT_TRUE(game.Click(Entry(c.kind, c.skin)));
    EXPECT_EQ(Sounds("Btn_Click"), clicks + 1);
    EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::Current_Hole), 0);
    EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::Current_Ball), 0);
    EXPECT_EQ(gm->player.get(), runner);
    EXPECT_TRUE(Locked(c.kind, c.skin));
    EXPECT_FALSE(UnlockShown());
    // The last three checks rule out the video path: no notice, no ad over the game and no handler
    // left waiting for a reward.
    EXPECT_FALSE(gm->NoInetenet->activeSelf());
    EXPECT_FALSE(network->IsCoveringGame());
    EXPECT_FALSE(GameManager::call_back_delegate.bound());
  }
}

// --- unlocking with a rewarded ad ---

TEST_F(Skins, AVideoSkinUnlocksWhenItsAdIsWatchedToTheEnd) {
  struct Case {
    const char* kind;
    int skin;
  };
  GameManager* gm = Open(1);
  OpenShop();
  for (Case c : {Case{"Hole", 2}, Case{"Hole", 6}, Case{"Ball", 2}, Case{"Ball", 7}}) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.skin));
    const bool hole = std::string(c.kind) == "Hole";
    // Both directions are pressed because the last round may have left the other tab open.
    ASSERT_TRUE(game.Click(hole ? "Canvas/skinPanel/Card/Face/HoleTab" : "Canvas/skinPanel/Card/Face/BallTab"));
    // The previous round used up its ad, so each tap needs a fresh one in place first.
    LoadRewarded();
    ASSERT_TRUE(game.Click(Entry(c.kind, c.skin)));
    ASSERT_TRUE(network->IsCoveringGame());
    EXPECT_TRUE(network->Cover().rewarded);
    // The controller remembers the tapped kind and number while the ad runs; that is how the
    // reward later finds the right skin.
    EXPECT_EQ(SkinController::Instance->name, c.kind);
    EXPECT_EQ(SkinController::Instance->index, c.skin);
    // Taken while the ad still covers the game, before the reward can replace the runner, so the
    // later comparison has the old one.
    qb::GameObject* runner = gm->player.get();
    ASSERT_TRUE(Until([&] { return !network->IsCoveringGame(); }, 80));
    // The reward may arrive a few frames after the ad has gone, so the flag is waited for instead
    // of being read at once.
    ASSERT_TRUE(Until([&] { return Flag(c.kind, c.skin) == 1; }, 5));
    Frame();  // a new runner is made at the end of the frame after the hand-over
    EXPECT_EQ(qb::PlayerPrefs::GetInt(hole ? keys::Current_Hole : keys::Current_Ball), c.skin);
    EXPECT_FALSE(Locked(c.kind, c.skin));
    EXPECT_EQ(Label(c.kind, c.skin), "Using");
    if (hole) {
      EXPECT_EQ(gm->HoleSpriteRender->sprite, content::HoleSprites()[c.skin]);
    } else {
      EXPECT_NE(gm->player.get(), runner);
      EXPECT_EQ(gm->player->name, content::RunnerTemplates()[c.skin]->name());
    }
    EXPECT_FALSE(GameManager::call_back_delegate.bound()) << "cleared once the skin is unlocked";
    EXPECT_FALSE(UnlockShown()) << "a video unlock needs no announcement";
  }
}

TEST_F(Skins, AVideoAdClosedEarlyLeavesTheSkinLockedAndTheCallbackWaiting) {
  Open(1);
  OpenShop();
  LoadRewarded();
  ASSERT_TRUE(game.Click(Entry("Hole", 2)));
  ASSERT_TRUE(network->IsCoveringGame());
  // Presses the ad's own close control before the video has run out, which ends the showing
  // without a reward.
  game.input().Press(network->Cover().closeControlCenter).Release();
  Frames(4);
  EXPECT_FALSE(network->IsCoveringGame());
  EXPECT_EQ(Flag("Hole", 2), 0);
  EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::Current_Hole), 0);
  EXPECT_TRUE(Locked("Hole", 2));
  EXPECT_TRUE(GameManager::call_back_delegate.bound()) << "the skin's handler leaves it in place";
  EXPECT_EQ(GameManager::call_back_delegate.target(), SkinController::Instance.get());
  // Another try, watched to the end, unlocks it.
  LoadRewarded();
  ASSERT_TRUE(game.Click(Entry("Hole", 2)));
  // Waits on the flag alone, so the 80 frames have to cover both the rest of the ad and the
  // hand-over of its reward.
  ASSERT_TRUE(Until([&] { return Flag("Hole", 2) == 1; }, 80));
  EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::Current_Hole), 2);
}

TEST_F(SkinsNoFill, AVideoSkinWithNoAdShowsTheNoticeForTwoSecondsAndAsksForOne) {
  GameManager* gm = Open(1);
  OpenShop();
  qb::GameObject* notice = gm->NoInetenet.get();
  // Holding the shared pointer keeps the old ad alive, so a new one cannot get the same address
  // and the comparison below means what it says.
  std::shared_ptr<qb::RewardedAd> before = ads->rewardedAd;
  ASSERT_TRUE(game.Click(Entry("Hole", 6)));
  EXPECT_TRUE(notice->activeSelf());
  EXPECT_NE(ads->rewardedAd, before) << "a rewarded ad was requested";
  EXPECT_FALSE(network->IsCoveringGame());
  Frames(50);
  before = ads->rewardedAd;
  ASSERT_TRUE(game.Click(Entry("Hole", 6)));  // a second tap a second later starts the 2 s again
  EXPECT_NE(ads->rewardedAd, before);
  // At 50 frames a second the notice lasts 100 frames. This point is 125 frames after the first
  // tap but only 75 after the second, so a notice still up proves that the time was restarted.
  Frames(75);
  EXPECT_TRUE(notice->activeSelf());
  // Now 105 frames after the second tap, just past the 100 that the notice lasts.
  Frames(30);
  EXPECT_FALSE(notice->activeSelf());
  EXPECT_EQ(Flag("Hole", 6), 0);
  // Closing the shop while the notice is up takes the notice away with it.
  ASSERT_TRUE(game.Click(Entry("Hole", 6)));
  EXPECT_TRUE(notice->activeSelf());
  // The close steps only 12 frames, far fewer than the notice's 100, so its own timer cannot be
  // what hides it.
  CloseShop();
  EXPECT_FALSE(notice->activeSelf());
}

// --- how it looks ---

qb::Color ColourAt(GameHarness& game, const std::vector<std::uint8_t>& px, const std::string& path, float fx,
                   float fy) {
  // The offsets run from -1 to 1 across the rectangle with 0 at the centre: fx = 0.88 lands at 0.5
  // + 0.44 = 0.94 of the width.
  qb::Rect2D r = qb::GameObject::Find(path)->GetComponent<qb::RectTransform>()->GetWorldRect();
  int w = game.engine().def().screenWidth, h = game.engine().def().screenHeight;
  int x = static_cast<int>(r.x + r.width * (0.5f + fx / 2));
  // World y grows upwards while the picture's rows start at the top, so the row is flipped: y = 0
  // becomes row h - 1.
  int y = h - 1 - static_cast<int>(r.y + r.height * (0.5f + fy / 2));
  // Four bytes a pixel, with the fourth ignored. There is no range check, so the point asked for
  // must lie on the screen.
  const std::uint8_t* p = &px[static_cast<std::size_t>((y * w + x) * 4)];
  // The channels stay in 0 to 255 instead of 0 to 1, which is why the thresholds in the test below
  // are numbers like 80 and 220.
  return {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
}

TEST(SkinShopLooks, TheGridShowsItsPicturesLocksAndTheChosenTab) {
  test::HarnessDef def;
  def.render = true;
  GameHarness game(def);
  // Drawing needs a real graphics context, so a machine without one skips the test instead of
  // failing it.
  if (!game.drawing()) GTEST_SKIP() << "no GL ES 3.0 context on this machine";
  qb::PlayerPrefs::SetInt(keys::tutorial, 3);
  qb::PlayerPrefs::SetInt("Unlock_Hole_1", 1);
  qb::PlayerPrefs::SetInt("Unlock_Hole_3", 1);
  qb::PlayerPrefs::SetInt("Unlock_Ball_1", 1);  // announced before: no pop-up over the grid
  game.OpenPlay(kScript, 31);
  ASSERT_TRUE(game.Click("Canvas/StartPanel/SkinsButton"));
  // The picture is taken after the fade; during it the panel would blend with what lies behind and
  // shift the colours.
  game.Frames(12);
  std::vector<std::uint8_t> px = game.Shot("skins").px;
  ASSERT_FALSE(px.empty());
  const std::string face = "Canvas/skinPanel/Card/Face/";
  // Beside the captions, inside the pills' right ends.
  qb::Color on = ColourAt(game, px, face + "HoleTab", 0.88f, 0);
  qb::Color off = ColourAt(game, px, face + "BallTab", 0.88f, 0);
  EXPECT_GT(on.b, on.r + 80) << "the chosen tab is blue";
  EXPECT_LT(std::abs(off.b - off.r), 60) << "the other is grey";
  // Corners of the tiles: an open tile is light, a locked one is shaded.
  qb::Color open = ColourAt(game, px, face + "Hole_Panel/3", -0.8f, 0.8f);
  qb::Color locked = ColourAt(game, px, face + "Hole_Panel/4", -0.8f, 0.8f);
  // The sums compare average brightness: above 220 a channel for the open tile and below 170 for
  // the locked one, a gap wide enough for small drawing differences.
  EXPECT_GT(open.r + open.g + open.b, 3 * 220);
  EXPECT_LT(locked.r + locked.g + locked.b, 3 * 170);
  ASSERT_TRUE(game.Click(face + "BallTab"));
  game.Shot("skins-balls");

  // The pop-up over the shop, at a level that announces a runner.
  qb::PlayerPrefs::SetInt(keys::Current_Level, 90);
  // The new level takes effect when the shop is next opened, so it is closed and opened again
  // without reloading the scene.
  ASSERT_TRUE(game.Click(face + "CloseButton"));
  game.Frames(12);
  ASSERT_TRUE(game.Click("Canvas/StartPanel/SkinsButton"));
  game.Frames(12);
  px = game.Shot("skins-unlock").px;
  // Sampled at 0.05 of the ribbon's width, near its left end, to keep clear of anything written in
  // the middle.
  qb::Color ribbon = ColourAt(game, px, "Canvas/UnlockPanel/Card/Face/Ribbon", -0.9f, 0);
  EXPECT_GT(ribbon.b, ribbon.g + 80) << "the violet ribbon";
  qb::Color use = ColourAt(game, px, "Canvas/UnlockPanel/UseButton", 0.7f, 0);
  EXPECT_GT(use.g, use.r + 60) << "the green use button";
}

}  // namespace
}  // namespace quembly
