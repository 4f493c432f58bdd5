// The runner in the play scene: its speeds, the progress bar, the camera push, its contacts and
// the blink at death.
#include <gtest/gtest.h>

#include <cmath>

#include "common/PreferenceKeys.h"
#include "content/Catalogue.h"
#include "gameplay/BallController.h"
#include "gameplay/GameManager.h"
#include "level/PrefabSpawner.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Time.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "support/GameHarness.h"

namespace quembly {
namespace {

using test::GameHarness;

// Joins the catalogue numbers of the given slots with single spaces, which is how a level row
// lists its pieces. The separator goes in front of each number but the first, so {0, 0} gives two
// numbers with one space between them, and an empty list gives an empty row.
std::string Line(std::initializer_list<int> slots, int theme = 0) {
  std::string out;
  for (int s : slots) out += (out.empty() ? "" : " ") + std::to_string(content::PieceIndex(theme, s));
  return out;
}

// Fixture for one runner in one play scene. `gm` and `runner` are plain pointers into the scene
// that Play opened last, so a test that calls Play again must not keep the old ones.
class Runner : public ::testing::Test {
 protected:
  void SetUp() override { qb::PlayerPrefs::SetInt(keys::tutorial, 3); }
  // Stores the skin before the scene opens, so that the runner is built with it, and puts the row
  // under a title line as level 1. The row's length in characters is at least its number of
  // pieces, so waiting that many frames plus two is a generous bound, not an exact count.
  void Play(const std::string& line, int skin = 0) {
    qb::PlayerPrefs::SetInt(keys::Current_Ball, skin);
    game.OpenPlay("title\n" + line, 1);
    game.Frames(line.size() + 2);  // the whole track is down
    gm = GameManager::Instance.get();
    runner = BallController::Instance.get();
  }
  float Z() const { return runner->transform()->position().z; }
  float Fill() const { return gm->DistenceTipFill->fillAmount.value(); }

  GameHarness game;
  GameManager* gm = nullptr;
  BallController* runner = nullptr;
};

// A frame is 0.02 s, so 50 frames at 2.6 units a second move both runner and camera 2.6 units. The
// 20 frames before play must leave z exactly unchanged, which is why that check has no tolerance.
TEST_F(Runner, StandsUntilPlayThenRunsAtItsSpeedPushingTheCamera) {
  Play(Line({0, 0, 0}));
  float z0 = Z();
  float cam0 = qb::Camera::main()->transform()->position().z;
  game.Frames(20);
  EXPECT_EQ(Z(), z0);
  EXPECT_FLOAT_EQ(runner->playerSpeed, 2.6f);
  EXPECT_FLOAT_EQ(runner->cameraSpeed, 2.6f);
  EXPECT_TRUE(runner->Protect->activeSelf());

  gm->GamePlay();
  EXPECT_FALSE(runner->Protect->activeSelf());
  game.Frames(50);  // one second
  EXPECT_NEAR(Z() - z0, 2.6f, 1e-3f);
  EXPECT_NEAR(qb::Camera::main()->transform()->position().z - cam0, 2.6f, 1e-3f);
}

// The roll is read from a point half a unit above the body's centre. Taking the centre away leaves
// only the rotation, and atan2(z, y) grows as that point tips forward, so the difference of the
// two angles is the turn in radians.
TEST_F(Runner, APlainBallRollsItsBodyAndDragsTheTrail) {
  Play(Line({0, 0}), 0);
  ASSERT_FALSE(runner->animation);
  ASSERT_FALSE(runner->animator);
  EXPECT_TRUE(gm->Trail->activeSelf());
  gm->GamePlay();
  qb::Transform* body = runner->child_0->transform();
  qb::Vector3 top0 = body->TransformPoint({0, 0.5f, 0}) - body->position();
  game.Frames(5);  // 0.1 s: 52 degrees forward about x
  qb::Vector3 top = body->TransformPoint({0, 0.5f, 0}) - body->position();
  float turned = std::atan2(top.z, top.y) - std::atan2(top0.z, top0.y);
  EXPECT_NEAR(turned * 180 / qb::kPi, 52, 0.5f);
  EXPECT_EQ(gm->Trail->transform()->position(), runner->transform()->position());
}

// Skins 2 and 6 move by an animation clip, 4 and 7 by an animator, and a runner must have exactly
// one of the two. Each case also holds and releases the runner, because the two kinds stop
// differently: the clip stops playing, while the animator's speed drops to 0.
TEST_F(Runner, CharactersRunTheirClipOrAnimatorAndLeaveTheTrailOff) {
  struct Case {
    int skin;
    bool clip;  // else an animator
  };
  for (Case c : {Case{2, true}, Case{4, false}, Case{6, true}, Case{7, false}}) {
    SCOPED_TRACE("skin " + std::to_string(c.skin));
    Play(Line({0, 0}), c.skin);
    EXPECT_EQ(static_cast<bool>(runner->animation), c.clip);
    EXPECT_EQ(static_cast<bool>(runner->animator), !c.clip);
    EXPECT_FALSE(gm->Trail->activeSelf());
    gm->GamePlay();
    game.Frames(3);
    if (c.clip) {
      EXPECT_TRUE(runner->animation->IsPlaying("Run"));
    } else {
      EXPECT_TRUE(runner->animator->GetBool("run"));
      EXPECT_EQ(runner->animator->speed, 1);
    }
    // Held by the tutorial: the runner stands and its animation stops.
    gm->Istutorialstart = true;
    float z = Z();
    game.Frames(3);
    EXPECT_EQ(Z(), z);
    if (c.clip) {
      EXPECT_FALSE(runner->animation->isPlaying());
    } else {
      EXPECT_EQ(runner->animator->speed, 0);
    }
    gm->Istutorialstart = false;
    game.Frames(3);
    EXPECT_GT(Z(), z);
  }
}

// The expected fill is distance run over total distance, both measured from the starting z0. On a
// first attempt nothing is added to it, so Add_Amount must be 0.
TEST_F(Runner, OnAFirstAttemptTheBarGrowsLinearlyToOneAtTheFinishAndThenHolds) {
  Play(Line({0, 0}));
  float z0 = Z();
  float finish = gm->Finishline->position().z;
  EXPECT_FLOAT_EQ(BallController::OriginalTarget_z, finish);
  EXPECT_FLOAT_EQ(runner->Original_Distance, finish - z0);
  EXPECT_FLOAT_EQ(runner->Add_Amount, 0);
  EXPECT_EQ(Fill(), 0);
  gm->GamePlay();
  for (int step = 0; step < 4; ++step) {
    game.Frames(100);
    EXPECT_NEAR(Fill(), (Z() - z0) / (finish - z0), 1e-4f);
  }
  // At the finish line's z the bar is full; past it, it keeps its last value.
  runner->transform()->SetPosition({0, 0, finish});
  runner->CountDistence();
  EXPECT_NEAR(Fill(), 1, 1e-5f);
  runner->transform()->SetPosition({0, 0, finish + 3});
  // Half full is a value that neither a fresh calculation nor a clamp to 1 would give past the
  // line, so finding it again proves that CountDistence left the bar alone.
  gm->DistenceTipFill->fillAmount = 0.5f;
  runner->CountDistence();
  EXPECT_EQ(Fill(), 0.5f);
}

// The share already run is one minus the remaining distance over the original one. With a start at
// 0, a first finish at 60 and a rebuilt finish at 40, the bar would open at 1 - 40/60, about 0.33,
// and the remaining 40 units fill the rest.
TEST_F(Runner, OnAContinuedLevelTheBarStartsAtTheShareAlreadyRunAndStillEndsFull) {
  const std::string line = Line({0, 0, 0});
  Play(line);
  const float firstFinish = BallController::OriginalTarget_z;
  const float z0 = Z();
  // The player continues from the second piece: the track is rebuilt from it, nearer.
  GameManager::_is_incomplete_level = true;
  // Both statics must be set before the second Play, because the track and the bar's starting
  // share are worked out while that scene loads. OriginalTarget_z has to keep the first finish, or
  // the share would come out as 0.
  PrefabSpawner::starting_platform = 1;
  Play(line);
  float finish = gm->Finishline->position().z;
  EXPECT_LT(finish, firstFinish);
  EXPECT_FLOAT_EQ(BallController::OriginalTarget_z, firstFinish);
  float expected = 1 - (finish - z0) / (firstFinish - z0);
  EXPECT_NEAR(runner->Add_Amount, expected, 1e-5f);
  EXPECT_NEAR(Fill(), expected, 1e-5f);
  runner->transform()->SetPosition({0, 0, finish});
  runner->CountDistence();
  EXPECT_NEAR(Fill(), 1, 1e-5f);
}

TEST_F(Runner, TouchingAnObstacleStopsItAndBlinksItsBody) {
  Play(Line({1}));  // a row of blocks across the lane
  gm->GamePlay();
  GameHarness::MoveHoleAcross(3.2f);
  ASSERT_TRUE(game.RunUntil([&] { return gm->GameEnded; }, 1500));
  EXPECT_EQ(runner->playerSpeed, 0);
  EXPECT_EQ(runner->cameraSpeed, 0);
  // Hidden at once; shown from 0.2 s to 0.5 s; hidden to 0.9 s; then shown for good.
  auto visible = [&] { return runner->render->activeSelf(); };
  EXPECT_FALSE(visible());
  // The blink is timed from the frame in which the end of the game was seen. The 0.011 s margin
  // below is just over half a frame, so near the 0.2 s change the samples from 0.189 s to 0.211 s
  // are not judged.
  const double hit = qb::Time::time();
  struct Span {
    double from, to;
    bool shown;
  };
  const Span spans[] = {{0.0, 0.2, false}, {0.2, 0.5, true}, {0.5, 0.9, false}, {0.9, 1.5, true}};
  while (qb::Time::time() - hit < 1.5) {
    game.Frame();
    double t = qb::Time::time() - hit;
    for (const Span& s : spans) {
      // Frames that land on a boundary may see either side of it.
      if (t > s.from + 0.011 && t < s.to - 0.011) {
        EXPECT_EQ(visible(), s.shown) << "at " << t << " s";
      }
    }
  }
  float z = Z();
  game.Frames(20);
  EXPECT_EQ(Z(), z);
}

// With the runner at 10 and the camera at 0.2, the gap widens by 9.8 units a second. Level 1
// ending with Current_Level at 2 shows a win, so the blocks were passed and not merely reached.
TEST_F(Runner, ASpeedUpZoneMakesItFastAndImmuneWhileTheCameraFallsBehind) {
  Play(Line({11}));  // a speed pad, then three rows of blocks
  gm->GamePlay();
  ASSERT_TRUE(game.RunUntil([&] { return runner->_speedup; }, 1500));
  EXPECT_FLOAT_EQ(runner->playerSpeed, 10);
  EXPECT_FLOAT_EQ(runner->cameraSpeed, 0.2f);
  ASSERT_TRUE(game.RunUntil([&] { return gm->GameEnded; }, 1500));
  EXPECT_FALSE(gm->Isdiepanelopen) << "blocks in the lane did not stop it";
  EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::Current_Level), 2);
  EXPECT_GT(Z() - qb::Camera::main()->transform()->position().z, 20);
}

TEST_F(Runner, AfterAWinItKeepsRunningAndTheCameraStays) {
  Play(Line({0}));
  gm->GamePlay();
  ASSERT_TRUE(game.RunUntil([&] { return gm->GameEnded; }, 1500));
  game.Frames(25);  // past the line itself
  ASSERT_GT(Z(), gm->Finishline->position().z);
  float z = Z();
  float cam = qb::Camera::main()->transform()->position().z;
  float fill = Fill();
  game.Frames(25);
  EXPECT_NEAR(Z() - z, 1.3f, 1e-3f);
  EXPECT_EQ(qb::Camera::main()->transform()->position().z, cam);
  EXPECT_EQ(Fill(), fill);
}

}  // namespace
}  // namespace quembly
