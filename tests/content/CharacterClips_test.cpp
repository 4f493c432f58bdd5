/*
 * Checks the generated run cycle three ways: by evaluating the clip's tracks directly, by playing
 * it through an Animator whose "run" flag switches between Idle and Run, and by playing it on an
 * Animation component with other limb paths. The fixture gives the tests one stride length, chosen
 * so that whole numbers of frames land on the quarter strides where the swing peaks. Limb
 * positions are then read with Reach, positive for forward and negative for back.
 */
#include "content/CharacterClips.h"

#include <gtest/gtest.h>

#include "platform/anim/AnimTest.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"

namespace qb::animtest {
namespace {

using quembly::content::MakeRunClip;
using quembly::content::MakeRunController;
using quembly::content::RunClipDef;

class RunningCharacter : public AnimTest {
 protected:
  RunClipDef def() const {
    RunClipDef d;
    d.stride = 0.4f;  // a quarter stride is 5 frames
    return d;
  }
};

TEST_F(RunningCharacter, TheRunClipLoopsOverOneStrideFromRestToRest) {
  SharedClip run = MakeRunClip(def());
  EXPECT_EQ("Run", run->name);
  EXPECT_TRUE(run->loop);
  EXPECT_FLOAT_EQ(0.4f, run->length);
  ASSERT_EQ(4u, run->tracks.size());
  for (const AnimationTrack& track : run->tracks) {
    SCOPED_TRACE(track.path);
    EXPECT_EQ(TrackProperty::Rotation, track.property);
    ExpectNear({0, 0, 0}, track.Evaluate(0));
    ExpectNear({0, 0, 0}, track.Evaluate(0.4f));
    // rfind with position 0 is a starts-with test: paths beginning with "Leg" peak at 35, the
    // others at 30. The sign is dropped because opposite limbs swing opposite ways.
    float peak = track.path.rfind("Leg", 0) == 0 ? 35.0f : 30.0f;
    EXPECT_NEAR(peak, std::fabs(track.Evaluate(0.1f).x), 1e-3f);  // a quarter stride
  }
}

// The character as a player sees it: at a quarter stride the left leg and right arm are
// forward, the right leg and left arm back; half a stride later it is the other way round.
TEST_F(RunningCharacter, IdleThenRunSwingsLegsAndArmsInOpposition) {
  GameObject* runner = MakeCharacter();
  auto* animator = runner->AddComponent<Animator>(MakeRunController(def()));
  // Without the flag the controller has to stay in Idle with the limbs at rest.
  Frames(5);
  EXPECT_EQ("Idle", animator->currentState());
  for (const char* limb : {"LegL", "LegR", "ArmL", "ArmR"}) EXPECT_NEAR(0, Reach(runner, limb), 1e-5f);

  animator->SetBool("run", true);
  Frames(5);
  EXPECT_EQ("Run", animator->currentState());
  EXPECT_GT(Reach(runner, "LegL"), 0.25f);
  EXPECT_LT(Reach(runner, "LegR"), -0.25f);
  EXPECT_LT(Reach(runner, "ArmL"), -0.2f);
  EXPECT_GT(Reach(runner, "ArmR"), 0.2f);
  EXPECT_NEAR(Reach(runner, "LegL"), -Reach(runner, "LegR"), 1e-5f);

  // Fifteen frames of running in all, 0.3 s of the 0.4 s stride, which is the opposite peak.
  Frames(10);
  EXPECT_LT(Reach(runner, "LegL"), -0.25f);
  EXPECT_GT(Reach(runner, "LegR"), 0.25f);

  animator->SetBool("run", false);
  // One frame has to bring the limbs back to rest, so a gradual blend from Run to Idle would fail
  // here.
  Frames(1);
  for (const char* limb : {"LegL", "LegR", "ArmL", "ArmR"}) EXPECT_NEAR(0, Reach(runner, limb), 1e-5f);
}

TEST_F(RunningCharacter, TheRunClipPlaysOnAnAnimationPlayerWithOtherLimbNames) {
  GameObject* robot = GameObject::Create("Robot");
  for (const char* group : {"Hips", "Chest"}) {
    GameObject* g = GameObject::Create(group, robot->transform());
    // "L" and "R" occur under both groups, so only the full path tells an arm from a leg. The box
    // hangs 0.5 below its joint: a swing of 35 degrees carries it 0.5 * sin 35, about 0.29, and 30
    // degrees carries it 0.25, which clear the limits of 0.25 and 0.2 below.
    for (const char* side : {"L", "R"}) {
      GameObject* limb = GameObject::Create(side, g->transform());
      GameObject::Create("Box", limb->transform())->transform()->SetLocalPosition({0, -0.5f, 0});
    }
  }
  RunClipDef d = def();
  d.leftLeg = "Hips/L";
  d.rightLeg = "Hips/R";
  d.leftArm = "Chest/L";
  d.rightArm = "Chest/R";
  auto* anim = robot->AddComponent<Animation>();
  anim->AddClip(MakeRunClip(d));
  anim->Play("Run");
  Frames(5);
  EXPECT_GT(Reach(robot, "Hips/L"), 0.25f);
  EXPECT_LT(Reach(robot, "Hips/R"), -0.25f);
  EXPECT_LT(Reach(robot, "Chest/L"), -0.2f);
  EXPECT_GT(Reach(robot, "Chest/R"), 0.2f);
}

}  // namespace
}  // namespace qb::animtest
