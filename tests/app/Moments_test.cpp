// The moments screenshots are taken at, watched on the real game: each comes when the game
// shows it, found the way a person would see it.
#include <gtest/gtest.h>

#include <cmath>

#include "app/Autopilot.h"
#include "app/Moments.h"
#include "common/PreferenceKeys.h"
#include "common/Resources.h"
#include "common/Tags.h"
#include "gameplay/BallController.h"
#include "gameplay/GameManager.h"
#include "gameplay/ScoreCheck.h"
#include "gameplay/SkinController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/ui/CanvasGroup.h"
#include "support/GameHarness.h"

namespace quembly {
namespace {

// The null test and the active test come before the alpha is read, so a missing or hidden panel is
// simply not opaque. The bound sits just under 1 to let a finished fade pass despite float
// rounding.
bool Opaque(const qb::Ref<qb::GameObject>& go) {
  return go && go->activeInHierarchy() && qb::CanvasGroup::EffectOn(go.get()).alpha >= 0.999f;
}

// Works from positions alone, apart from MomentWatcher, so it can check the watcher's answer. A
// scene without a hole gives false.
bool SomeObstacleSinking() {
  qb::GameObject* hole = qb::GameObject::FindWithTag(tags::Hole);
  if (!hole) return false;
  qb::Vector3 c = hole->transform()->position();
  for (qb::GameObject* go : qb::GameObject::FindGameObjectsWithTag(tags::Obstacle)) {
    qb::Vector3 p = go->transform()->position();
    // Both height bounds are strict, so a block at y 0 is not yet sinking and one at -1.5 is
    // already too deep. With the hole at x 0, z 10, a block at (0.5, -0.8, 10.9) is about 1.03
    // away on the ground plane and counts.
    if (p.y < 0 && p.y > -1.5f && std::hypot(p.x - c.x, p.z - c.z) < 1.2f) return true;
  }
  return false;
}

TEST(Moments, NamesAreKnownAndOthersRefused) {
  for (const char* name : {"start", "play", "swallow", "sink", "hit", "win", "winpanel", "death", "shop", "settings"})
    EXPECT_TRUE(ParseMoment(name)) << name;
  EXPECT_FALSE(ParseMoment("Start"));
  EXPECT_FALSE(ParseMoment(""));
  EXPECT_TRUE(MomentNeedsTaps(Moment::Shop));
  EXPECT_FALSE(MomentNeedsTaps(Moment::Win));
}

class MomentsTest : public ::testing::Test {
 protected:
  // Level 3 (past the tutorial unless `tutorial`), the autopilot playing when `play`; runs until
  // the watcher says the moment came. False when it did not within the frames given.
  bool RunTo(Moment m, bool play, bool steer = true, bool tutorial = false) {
    std::optional<std::string> script = LoadTextResource("Levels");
    EXPECT_TRUE(script);
    // Stored before the scene opens, so the game finds it there. A tutorial run leaves the key as
    // it is and does not clear it.
    if (!tutorial) qb::PlayerPrefs::SetInt(keys::tutorial, 3);
    game_.OpenPlay(script.value_or(""), 3);
    AutopilotDef def;
    def.steer = steer;
    def.declineOnDeath = false;
    std::unique_ptr<Autopilot> pilot;
    if (play) pilot = std::make_unique<Autopilot>(game_.input(), def);
    // The watcher gets the input only when no autopilot plays, so the two never press at once. A
    // moment that needs taps, such as the shop, must therefore be run with play false.
    MomentWatcher watcher(m, play ? nullptr : &game_.input());
    for (int i = 0; i < 8000; ++i) {
      if (pilot) pilot->BeforeFrame();
      watcher.BeforeFrame();
      game_.Frame();
      if (pilot) pilot->TakeOutcomes();
      // Returning here stops the game on the very frame of the moment, which is the state the
      // tests then inspect.
      if (watcher.AfterFrame()) return true;
    }
    return false;
  }
  GameManager* gm() { return GameManager::Instance.get(); }

  test::GameHarness game_;
};

TEST_F(MomentsTest, StartComesOnceTheStartPanelHasFadedIn) {
  ASSERT_TRUE(RunTo(Moment::Start, false));
  EXPECT_TRUE(Opaque(gm()->StartPanel));
  EXPECT_FALSE(gm()->GameStarted);
}

TEST_F(MomentsTest, PlayComesInPlayWithNoTutorialUp) {
  // With the tutorial key left unset, the moment has to wait until both tutorial panels are gone.
  ASSERT_TRUE(RunTo(Moment::Play, true, true, /*tutorial=*/true));
  EXPECT_TRUE(gm()->GameStarted);
  EXPECT_FALSE(gm()->GameEnded);
  EXPECT_FALSE(gm()->Istutorialstart);
  EXPECT_FALSE(gm()->TutorialPanel->activeInHierarchy());
  EXPECT_FALSE(gm()->TutorialPanel1->activeInHierarchy());
  EXPECT_TRUE(Opaque(gm()->PlayPanel));
}

TEST_F(MomentsTest, SwallowComesAfterARowWentDown) {
  ASSERT_TRUE(RunTo(Moment::Swallow, true));
  EXPECT_GE(ScoreCheck::Score, 3);
  EXPECT_FALSE(gm()->GameEnded);
}

TEST_F(MomentsTest, SinkComesWithABlockHalfDownTheHole) {
  ASSERT_TRUE(RunTo(Moment::Sink, true));
  EXPECT_TRUE(SomeObstacleSinking());
}

TEST_F(MomentsTest, HitComesAfterTheRunnerMetAnObstacle) {
  ASSERT_TRUE(RunTo(Moment::Hit, true, /*steer=*/false));
  EXPECT_TRUE(gm()->GameEnded);
  // GameEnded is true after a win as well; the stopped camera is what tells a hit from a win,
  // where the speed stays above 0.
  EXPECT_EQ(BallController::Instance->cameraSpeed, 0);
  EXPECT_FALSE(gm()->Iswinpanelopen);
}

TEST_F(MomentsTest, WinAndTheWinPanelComeAfterTheFinish) {
  ASSERT_TRUE(RunTo(Moment::Win, true));
  EXPECT_TRUE(gm()->GameEnded);
  EXPECT_GT(BallController::Instance->cameraSpeed, 0);
  // The second run opens the level afresh on the same harness, with a new autopilot and watcher.
  ASSERT_TRUE(RunTo(Moment::WinPanel, true));
  EXPECT_TRUE(Opaque(gm()->winPanel));
}

TEST_F(MomentsTest, TheShopAndTheSettingsArePressedOpen) {
  ASSERT_TRUE(RunTo(Moment::Shop, false));
  EXPECT_TRUE(Opaque(gm()->skinPanel));
  ASSERT_TRUE(SkinController::Instance);
  EXPECT_TRUE(SkinController::Instance->Ball_Panel->activeInHierarchy()) << "on the balls tab";
  ASSERT_TRUE(RunTo(Moment::Settings, false));
  EXPECT_TRUE(Opaque(gm()->settingPanel));
}

}  // namespace
}  // namespace quembly
