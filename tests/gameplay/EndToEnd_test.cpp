// Whole plays of a level, driven through the pointer as a player would.
#include <gtest/gtest.h>

#include "content/Catalogue.h"
#include "content/Scenes.h"
#include "gameplay/BallController.h"
#include "gameplay/GameManager.h"
#include "gameplay/PreferenceKeys.h"
#include "platform/engine/Scene.h"
#include "platform/prefs/PlayerPrefs.h"
#include "support/GameHarness.h"

namespace quembly {
namespace {

using test::GameHarness;

std::string Script(const std::string& level1) { return "title\n" + level1; }

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { qb::PlayerPrefs::SetInt(keys::tutorial, 3); }  // tutorials have their own tests
  GameHarness game;
};

TEST_F(EndToEnd, TouchingAnObstacleLosesTheLevelAndTheDeathPanelFollowsASecondLater) {
  // Level 1: one row of blocks across the track, the middle one in the runner's lane.
  game.OpenPlay(Script(std::to_string(content::PieceIndex(0, 1))), 1);
  GameManager* gm = GameManager::Instance.get();
  ASSERT_NE(gm, nullptr);
  game.Frames(3);
  EXPECT_FALSE(gm->GameStarted);
  float z0 = BallController::Instance->transform()->position().z;

  ASSERT_TRUE(game.Click("Canvas/StartPanel/PlayButton"));
  EXPECT_TRUE(gm->GameStarted);
  GameHarness::MoveHoleAcross(3.2f);  // the player leaves the hole by the rail
  ASSERT_TRUE(game.RunUntil([&] { return gm->GameEnded; }, 1500));
  EXPECT_FALSE(gm->GameStarted);
  EXPECT_TRUE(gm->Isdiepanelopen);
  EXPECT_GT(BallController::Instance->transform()->position().z, z0 + 20);
  EXPECT_FALSE(gm->diePanel->activeSelf());

  game.Frames(49);  // 0.98 s after the contact
  EXPECT_FALSE(gm->diePanel->activeSelf());
  game.Frames(2);
  EXPECT_TRUE(gm->diePanel->activeSelf());
  EXPECT_EQ(GameManager::Continue_Count, 1);
  EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::Current_Level, 1), 1);
}

TEST_F(EndToEnd, AnOpenTrackIsRunToTheFinishAndTheLevelGoesUp) {
  game.OpenPlay(Script(std::to_string(content::PieceIndex(0, content::kRunwaySlot))), 1);
  GameManager* gm = GameManager::Instance.get();
  ASSERT_TRUE(game.Click("Canvas/StartPanel/PlayButton"));
  ASSERT_TRUE(game.RunUntil([&] { return gm->GameEnded; }, 2000));
  EXPECT_TRUE(gm->GameStarted);  // a win leaves the runner running
  EXPECT_FALSE(gm->Isdiepanelopen);
  EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::Current_Level, 1), 2);
  // The win panel fades in two seconds later; its control goes on to level 2.
  ASSERT_TRUE(game.RunUntil([&] { return gm->Iswinpanelopen; }, 120));
  game.Frames(12);
  int loads = game.engine().scenes().loads;
  ASSERT_TRUE(game.Click("Canvas/winPanel/Card/Face/NextButton"));
  game.Frame();
  EXPECT_EQ(game.engine().scenes().loads, loads + 1);
  ASSERT_NE(GameManager::Instance.get(), nullptr);
  EXPECT_EQ(GameManager::Instance->level_no, 2);
  EXPECT_FALSE(GameManager::Instance->GameEnded);
}

}  // namespace
}  // namespace quembly
