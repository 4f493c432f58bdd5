// The hole taking obstacles off the track: they drop through it into the score volume below.
#include <gtest/gtest.h>

#include "common/PreferenceKeys.h"
#include "common/Tags.h"
#include "content/Catalogue.h"
#include "gameplay/BallController.h"
#include "gameplay/GameManager.h"
#include "gameplay/HoleController.h"
#include "gameplay/ScoreCheck.h"
#include "platform/prefs/PlayerPrefs.h"
#include "support/GameHarness.h"

namespace quembly {
namespace {

using test::GameHarness;

TEST(Swallow, TheHoleGlidingDownTheLaneTakesTheBlockInTheRunnersWay) {
  GameHarness game;
  qb::PlayerPrefs::SetInt(keys::tutorial, 3);
  game.OpenPlay("title\n" + std::to_string(content::PieceIndex(0, 1)), 1);  // a row of five
  ASSERT_NE(qb::GameObject::FindWithTag(tags::Hole)->GetComponent<HoleController>(), nullptr);
  GameManager* gm = GameManager::Instance.get();
  game.Frames(3);
  gm->GamePlay();
  // The finger stays up: the hole glides ahead of the runner, straight down the middle.
  ASSERT_TRUE(game.RunUntil([&] { return ScoreCheck::Score >= 1; }, 800));
  game.Frames(200);
  EXPECT_FALSE(gm->Isdiepanelopen) << "the block in the lane went down the hole";
  ASSERT_TRUE(game.RunUntil([&] { return gm->GameEnded; }, 1500));
  EXPECT_FALSE(gm->Isdiepanelopen);
  EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::Current_Level), 2);
}

}  // namespace
}  // namespace quembly
