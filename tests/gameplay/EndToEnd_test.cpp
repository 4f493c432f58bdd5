// Whole plays of a level, driven through the pointer as a player would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "common/PreferenceKeys.h"
#include "common/Tags.h"
#include "content/Catalogue.h"
#include "content/Scenes.h"
#include "gameplay/BallController.h"
#include "gameplay/GameManager.h"
#include "gameplay/ScoreCheck.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/ui/Text.h"
#include "support/GameHarness.h"

namespace quembly {
namespace {

using test::GameHarness;

std::string Script(const std::string& level1) { return "title\n" + level1; }

std::string Pieces(std::initializer_list<int> slots) {
  std::string line;
  for (int s : slots) line += (line.empty() ? "" : " ") + std::to_string(content::PieceIndex(0, s));
  return line;
}

qb::Vector3 HolePosition() { return qb::GameObject::FindWithTag(tags::Hole)->transform()->position(); }
qb::Vector3 RunnerPosition() { return BallController::Instance->transform()->position(); }

// Whether the block `o` is on the track (not gone down the hole) ahead of the runner, in its
// lane: the runner's width plus the block's, with a little to spare.
bool InTheRunnersWay(qb::GameObject* o, qb::Vector3 runner) {
  constexpr float kRunnerRadius = 0.45f, kSpare = 0.25f;
  qb::Vector3 p = o->transform()->position();
  float half = std::fabs(o->transform()->lossyScale().x) * 0.5f;
  return p.y > 0 && std::fabs(p.x - runner.x) < kRunnerRadius + half + kSpare && p.z > runner.z;
}

// A player with a finger on the screen. Each frame it looks at where the runner, the hole and
// the blocks are, picks the nearest block on the track in the runner's way that the hole can
// still reach (standing, or knocked loose and not gone down), and drags the hole onto it; with
// nothing in the way the hole is brought back to the middle. It acts only through the pointer:
// a drag moves the hole by the pixels it covers, so it drags by about half the distance left each
// frame, no faster than a quick finger, and lifts and puts the finger down again near the middle
// of the screen when it runs out of glass.
class Player {
 public:
  explicit Player(GameHarness& game) : game_(game) {}

  void BeforeFrame() {
    qb::Vector3 runner = RunnerPosition(), hole = HolePosition();
    if (!down_) {
      at_ = {game_.engine().def().screenWidth * 0.5f, game_.engine().def().screenHeight * 0.4f};
      game_.input().Press(at_);
      down_ = true;
      return;
    }
    qb::Vector3 target{0, 0, hole.z};
    if (std::optional<qb::Vector3> block = NextBlock(runner)) target = *block;
    // Pixels for the world distance wanted this frame: half of what is left, as an eye-hand
    // loop closes on a target, and no faster than a quick finger.
    constexpr float kUnitsPerPixel = 0.02f * 1.5f;
    constexpr float kMaxPixels = 12;
    qb::Vector2 step{std::clamp((target.x - hole.x) * 0.5f / kUnitsPerPixel, -kMaxPixels, kMaxPixels),
                     std::clamp((target.z - hole.z) * 0.5f / kUnitsPerPixel, -kMaxPixels, kMaxPixels)};
    qb::Vector2 next = at_ + step;
    const float w = static_cast<float>(game_.engine().def().screenWidth);
    const float h = static_cast<float>(game_.engine().def().screenHeight);
    if (next.x < 10 || next.x > w - 10 || next.y < 10 || next.y > h - 10) {
      game_.input().Release();
      down_ = false;
      return;
    }
    at_ = next;
    game_.input().MoveTo(at_);
  }

  // Plays frames until the level ends or `maxFrames` pass; whether it ended.
  bool PlayUntilTheEnd(int maxFrames) {
    GameManager* gm = GameManager::Instance.get();
    for (int i = 0; i < maxFrames; ++i) {
      if (gm->GameEnded) return true;
      BeforeFrame();
      game_.Frame();
    }
    return gm->GameEnded;
  }

 private:
  // The hole can only be this far ahead of the runner or more (its window ahead of the camera
  // starts 2.5 units beyond the runner's place): a block nearer than that is past helping.
  static constexpr float kReachAhead = 1.5f;

  static std::optional<qb::Vector3> NextBlock(qb::Vector3 runner) {
    std::optional<qb::Vector3> best;
    for (qb::GameObject* o : qb::GameObject::FindGameObjectsWithTag(tags::Obstacle)) {
      if (!InTheRunnersWay(o, runner)) continue;
      qb::Vector3 p = o->transform()->position();
      if (p.z < runner.z + kReachAhead) continue;
      if (!best || p.z < best->z) best = p;
    }
    return best;
  }

  GameHarness& game_;
  bool down_ = false;
  qb::Vector2 at_{};
};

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
  float z0 = RunnerPosition().z;

  ASSERT_TRUE(game.Click("Canvas/StartPanel/PlayButton"));
  EXPECT_TRUE(gm->GameStarted);
  // The player drags the hole away to the rail and lifts the finger: it glides on there.
  const float w = static_cast<float>(game.engine().def().screenWidth);
  const float h = static_cast<float>(game.engine().def().screenHeight);
  game.input().Drag({w * 0.3f, h * 0.4f}, {w * 0.9f, h * 0.4f}, 12);
  ASSERT_TRUE(game.RunUntil([&] { return gm->GameEnded; }, 1500));
  EXPECT_NEAR(HolePosition().x, 3.2f, 1e-3f) << "kept on the track at the rail";
  EXPECT_FALSE(gm->GameStarted);
  EXPECT_TRUE(gm->Isdiepanelopen);
  EXPECT_GT(RunnerPosition().z, z0 + 20);
  // What the runner met still stands in its lane, just ahead of it.
  int inTheWay = 0;
  for (qb::GameObject* o : qb::GameObject::FindGameObjectsWithTag(tags::Obstacle))
    if (InTheRunnersWay(o, RunnerPosition() - qb::Vector3{0, 0, 1})) ++inTheWay;
  EXPECT_GE(inTheWay, 1);
  EXPECT_FALSE(gm->diePanel->activeSelf());

  game.Frames(49);  // 0.98 s after the contact
  EXPECT_FALSE(gm->diePanel->activeSelf());
  game.Frames(2);
  EXPECT_TRUE(gm->diePanel->activeSelf());
  EXPECT_EQ(GameManager::Continue_Count, 1);
  EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::Current_Level, 1), 1);
}

// Rows, lanes, a pyramid, a lattice, a wall whose gap is off the runner's lane, two pieces of sliders, a
// spinner, bobbers, a windmill and a speed pad: a level a hole left gliding down the middle does not survive.
// (The hazards keep time from the start, also while far ahead: where a slider stands when the runner
// comes is a matter of when it comes, and a gliding hole meets the second piece's bar in its lane.)
std::string SteeringLevel() { return Script(Pieces({1, 2, 3, 4, 5, 6, 7, 7, 8, 9, 10, 11})); }

TEST_F(EndToEnd, SteeringTheHoleUnderTheBlocksAheadOfTheRunnerWinsWithAScore) {
  game.OpenPlay(SteeringLevel(), 1);
  GameManager* gm = GameManager::Instance.get();
  ASSERT_NE(gm, nullptr);
  ASSERT_TRUE(game.Click("Canvas/StartPanel/PlayButton"));
  ASSERT_TRUE(gm->GameStarted);

  Player player(game);
  ASSERT_TRUE(player.PlayUntilTheEnd(8000));
  EXPECT_FALSE(gm->Isdiepanelopen) << "the runner met a block at z = " << RunnerPosition().z;
  EXPECT_GT(RunnerPosition().z, 200) << "at the finish, past the last piece";
  EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::Current_Level, 1), 2);

  // Every block the hole took dropped into the score volume while the level ran, and the
  // label over the play shows the count.
  const int score = ScoreCheck::Score;
  EXPECT_GT(score, 0);
  EXPECT_EQ(gm->scoreCheck->ScoreText->text, std::to_string(score));
  EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::BestScore), score);
  ASSERT_TRUE(game.RunUntil([&] { return gm->Iswinpanelopen; }, 200));
  game.Frames(50);
  EXPECT_EQ(ScoreCheck::Score, score) << "nothing scores once the level is over";
}

TEST_F(EndToEnd, TheSameLevelIsLostWhenTheHoleIsLeftToGlideDownTheMiddle) {
  // What makes the steering test worth having: without a finger the hole misses what swings
  // into the runner's lane after it has passed.
  game.OpenPlay(SteeringLevel(), 1);
  GameManager* gm = GameManager::Instance.get();
  ASSERT_TRUE(game.Click("Canvas/StartPanel/PlayButton"));
  ASSERT_TRUE(game.RunUntil([&] { return gm->GameEnded; }, 8000));
  EXPECT_TRUE(gm->Isdiepanelopen);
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
