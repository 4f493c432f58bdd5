// The hole taking obstacles off the track: they drop through it into the score volume below.
#include <gtest/gtest.h>

#include "common/Layers.h"
#include "common/PreferenceKeys.h"
#include "common/Tags.h"
#include "content/Catalogue.h"
#include "gameplay/BallController.h"
#include "gameplay/GameManager.h"
#include "gameplay/HoleController.h"
#include "gameplay/ScoreCheck.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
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

// What went down the hole meets the hole, the throat and the runner but not the blocks falling beside
// it, and once wholly below the track nothing on its way but the score volume. Nothing that hears a
// falling block reaches below that line, so nothing is missed.
TEST(Swallow, BlocksSunkBelowTheTrackMeetOnlyTheScoreVolumeAndStillScore) {
  GameHarness game;
  qb::PlayerPrefs::SetInt(keys::tutorial, 3);
  game.OpenPlay("title\n" + std::to_string(content::PieceIndex(0, 1)), 1);
  game.Frames(3);
  for (qb::GameObject* go : qb::World::Current().Objects()) {
    if (go->destroyed() || !go->activeInHierarchy() || go->GetComponent<ScoreCheck>()) continue;
    for (const auto& c : go->components()) {
      auto* col = dynamic_cast<qb::Collider*>(c.get());
      if (!col || !col->isTrigger()) continue;
      EXPECT_GE(col->bounds().min().y, layers::kSunkBelow) << go->name << " reaches below the sunk line";
    }
  }
  qb::PhysicsWorld& physics = game.physics();
  EXPECT_EQ(GameManager::Instance->scoreCheck->gameObject()->layer, layers::ScoreVolume);
  for (int layer : {layers::Default, layers::Sunk, 31})
    EXPECT_TRUE(physics.GetIgnoreLayerCollision(layers::Sunk, layer)) << layer;
  EXPECT_FALSE(physics.GetIgnoreLayerCollision(layers::Sunk, layers::ScoreVolume));
  EXPECT_TRUE(physics.GetIgnoreLayerCollision(layers::Falling, layers::Falling));
  for (int layer : {layers::Default, layers::ScoreVolume})
    EXPECT_FALSE(physics.GetIgnoreLayerCollision(layers::Falling, layer)) << layer;

  GameManager::Instance->GamePlay();
  int fallingSeen = 0;
  auto sunk = [&] {
    int n = 0;
    for (qb::GameObject* o : qb::GameObject::FindGameObjectsWithTag(tags::Obstacle)) {
      auto* col = o->GetComponent<qb::Collider>();
      bool below = col && col->bounds().max().y < layers::kSunkBelow - 0.5f;
      if (below && !o->GetComponent<qb::Rigidbody>()->isKinematic()) {
        EXPECT_EQ(o->layer, layers::Sunk) << o->name << " at " << o->transform()->position().y;
        ++n;
      } else if (col && col->bounds().max().y > layers::kSunkBelow) {
        // Made a trigger in a step's callbacks, it is falling from the next step on.
        if (o->layer == layers::Falling) ++fallingSeen;
        EXPECT_NE(o->layer, layers::Sunk) << o->name;
        if (!col->isTrigger()) {
          EXPECT_EQ(o->layer, layers::Default) << o->name;
        }
      }
    }
    return n;
  };
  ASSERT_TRUE(game.RunUntil([&] { return sunk() >= 1; }, 800));
  EXPECT_GT(fallingSeen, 0);
  int before = ScoreCheck::Score;
  ASSERT_TRUE(game.RunUntil([&] { return ScoreCheck::Score > before; }, 200)) << "the sunk block still scores";
}

// Plays the row of five until the hole has taken one of its blocks down below the track: that block.
qb::Ref<qb::GameObject> PlayUntilABlockSinks(GameHarness& game) {
  qb::PlayerPrefs::SetInt(keys::tutorial, 3);
  game.OpenPlay("title\n" + std::to_string(content::PieceIndex(0, 1)), 1);
  game.Frames(3);
  GameManager::Instance->GamePlay();
  qb::Ref<qb::GameObject> block;
  game.RunUntil(
      [&] {
        for (qb::GameObject* o : qb::GameObject::FindGameObjectsWithTag(tags::Obstacle))
          if (o->layer == layers::Sunk) {
            block = o;
            return true;
          }
        return false;
      },
      800);
  return block;
}

// The floor is on a layer falling blocks pass through unmet: nothing on it listens, so no call is
// lost; what is still solid on the track (standing, rolling or pushed) meets it as before.
TEST(Swallow, FallingBlocksPassTheFloorUnmetAndNothingOnTheFloorsLayerListens) {
  GameHarness game;
  qb::PlayerPrefs::SetInt(keys::tutorial, 3);
  game.OpenPlay("title\n" + std::to_string(content::PieceIndex(0, 1)), 1);
  game.Frames(3);
  qb::PhysicsWorld& physics = game.physics();
  EXPECT_TRUE(physics.GetIgnoreLayerCollision(layers::Falling, layers::Track));
  EXPECT_TRUE(physics.GetIgnoreLayerCollision(layers::Sunk, layers::Track));
  EXPECT_FALSE(physics.GetIgnoreLayerCollision(layers::Default, layers::Track));
  int floors = 0;
  for (qb::GameObject* go : qb::World::Current().Objects()) {
    if (go->destroyed() || go->layer != layers::Track) continue;
    if (go->name == "Floor") ++floors;
    for (const auto& c : go->components()) EXPECT_FALSE(c->hearsContacts()) << go->name;
    if (qb::Transform* parent = go->transform()->parent()) {
      for (const auto& c : parent->gameObject()->components()) {
        EXPECT_EQ(dynamic_cast<qb::Rigidbody*>(c.get()), nullptr) << go->name << " has a body";
      }
    }
  }
  EXPECT_GT(floors, 0);
  for (qb::GameObject* go : qb::World::Current().Objects()) {  // every piece's, not the finish's painted one
    if (!go->destroyed() && go->name == "Floor" && go->GetComponent<qb::Collider>()) {
      EXPECT_EQ(go->layer, layers::Track);
    }
  }

  // A block let go of but still solid stands on the floor; made a trigger, it falls through.
  qb::GameObject* block = qb::GameObject::FindGameObjectsWithTag(tags::Obstacle).front();
  auto* rb = block->GetComponent<qb::Rigidbody>();
  rb->SetKinematic(false);
  rb->SetUseGravity(true);
  game.Frames(50);
  EXPECT_GT(block->transform()->position().y, -0.1f) << "a solid block rests on the floor";
  EXPECT_EQ(block->layer, layers::Default);
  block->GetComponent<qb::Collider>()->SetTrigger(true);
  game.Frames(50);
  EXPECT_LT(block->transform()->position().y, -1.5f) << "a falling block passes through it";
}

// A sunk block falls outside Bullet; taken back up above the track it is a falling block again,
// falls through to the score volume and still scores (the volume meets it after a teleport as
// after a fall), and it leaves the free fall with its object.
TEST(Swallow, ASunkBlockPutBackAboveTheTrackFallsAgainAndStillScores) {
  GameHarness game;
  qb::Ref<qb::GameObject> block = PlayUntilABlockSinks(game);
  ASSERT_TRUE(block) << "a block sank";
  qb::PhysicsWorld& physics = game.physics();
  game.Frames(1);  // the step after it sank takes it out of Bullet
  EXPECT_GE(physics.freeFallingCount(), 1);
  const int before = ScoreCheck::Score;
  qb::Transform* t = block->transform();
  t->SetPosition({t->position().x, 3.0f, t->position().z});
  block->GetComponent<qb::Rigidbody>()->SetVelocity({0, 0, 0});
  game.Frames(2);
  ASSERT_TRUE(block);
  EXPECT_GT(t->position().y, 2.5f);
  EXPECT_EQ(block->layer, layers::Falling) << "above the line again";
  EXPECT_EQ(before, ScoreCheck::Score) << "taken back up before it reached the score volume";
  ASSERT_TRUE(game.RunUntil([&] { return ScoreCheck::Score > before; }, 300)) << "falls again and scores";
  ASSERT_TRUE(game.RunUntil([&] { return !block; }, 200)) << "removed after scoring";
  auto anySunk = [] {
    for (qb::GameObject* o : qb::GameObject::FindGameObjectsWithTag(tags::Obstacle))
      if (o->layer == layers::Sunk) return true;
    return false;
  };
  ASSERT_TRUE(game.RunUntil([&] { return !anySunk(); }, 400));
  game.Frames(1);
  EXPECT_EQ(0, physics.freeFallingCount()) << "every sunk block left with its object";
}

// A sunk block is let be while no turn of it could reach back over the line; one brought back up
// until only its top is over the line, its origin still under it, is falling again.
TEST(Swallow, ASunkBlockWhoseTopIsBackOverTheLineIsFallingThoughItsOriginIsBelow) {
  GameHarness game;
  qb::Ref<qb::GameObject> block = PlayUntilABlockSinks(game);
  ASSERT_TRUE(block) << "a block sank";
  game.Frames(3);
  ASSERT_TRUE(block);
  ASSERT_EQ(block->layer, layers::Sunk) << "still sinking";
  qb::Transform* t = block->transform();
  auto* rb = block->GetComponent<qb::Rigidbody>();
  rb->SetUseGravity(false);
  rb->SetVelocity({0, 0, 0});
  rb->SetAngularVelocity({0, 0, 0});
  t->SetRotation(qb::Quaternion::identity());
  const qb::Bounds upright = block->GetComponent<qb::Collider>()->bounds();
  const float top = upright.max().y - t->position().y;  // its top over its origin, upright
  ASSERT_GT(top, 0.05f);
  t->SetPosition({t->position().x, layers::kSunkBelow - top / 2, t->position().z});
  game.Frames(2);
  ASSERT_TRUE(block);
  EXPECT_LT(t->position().y, layers::kSunkBelow);
  EXPECT_GT(block->GetComponent<qb::Collider>()->bounds().max().y, layers::kSunkBelow);
  EXPECT_EQ(block->layer, layers::Falling) << "its top is over the line";
}

}  // namespace
}  // namespace quembly
