#include "platform/anim/Animator.h"

#include <gtest/gtest.h>

#include <memory>

#include "AnimTest.h"
#include "platform/log/Log.h"

namespace qb::animtest {
namespace {

// "Part" slides along z at one unit per second in "Run" and along y in "Idle", so its
// position tells which state played and for how long.
SharedClip Slide(const char* name, Vector3 axis) {
  auto clip = std::make_shared<AnimationClip>(name, true);
  clip->Key("Part", TrackProperty::Position, 0, {}).Key("Part", TrackProperty::Position, 10, axis * 10);
  return clip;
}

std::shared_ptr<AnimatorController> IdleRun() {
  auto c = std::make_shared<AnimatorController>();
  c->AddBool("run")
      .AddState("Idle", Slide("Idle", Vector3::up()))
      .AddState("Run", Slide("Run", Vector3::forward()))
      .AddTransition("Idle", "Run", "run", true)
      .AddTransition("Run", "Idle", "run", false);
  return c;
}

class AnimatorTest : public AnimTest {
 protected:
  AnimatorTest() {
    root = GameObject::Create("Runner");
    part = GameObject::Create("Part", root->transform())->transform();
    animator = root->AddComponent<Animator>(IdleRun());
  }
  GameObject* root;
  Transform* part;
  Animator* animator;
};

TEST_F(AnimatorTest, StartsInTheEntryStateWithDefaultParameters) {
  EXPECT_EQ("Idle", animator->currentState());
  EXPECT_FALSE(animator->GetBool("run"));
  EXPECT_TRUE(animator->HasParameter("run"));
  EXPECT_FALSE(animator->HasParameter("jump"));
  Frames(5);
  EXPECT_TRUE(animator->IsInState("Idle"));
  ExpectNear({0, 0.1f, 0}, part->localPosition());
}

TEST_F(AnimatorTest, TheRunBoolSwitchesStateAtTheNextUpdateAndBack) {
  Frames(5);
  animator->SetBool("run", true);
  EXPECT_TRUE(animator->GetBool("run"));
  EXPECT_EQ("Idle", animator->currentState());  // taken in the animator's update
  Frames(1);
  EXPECT_EQ("Run", animator->currentState());
  EXPECT_NEAR(0.02, animator->stateTime(), kTolerance);
  Frames(4);
  ExpectNear({0, 0, 0.1f}, part->localPosition());  // the whole position is the run's
  // Asked again every frame: stays in Run and keeps its time.
  for (int i = 0; i < 5; ++i) {
    animator->SetBool("run", true);
    Frames(1);
  }
  EXPECT_NEAR(0.2, animator->stateTime(), kTolerance);
  animator->SetBool("run", false);
  Frames(1);
  EXPECT_EQ("Idle", animator->currentState());
  EXPECT_NEAR(0.02, animator->stateTime(), kTolerance);
}

TEST_F(AnimatorTest, SpeedScalesProgressAndZeroFreezes) {
  animator->SetBool("run", true);
  Frames(1);
  struct Case {
    float speed;
    double after10;
  } cases[] = {{1, 0.2}, {0.5f, 0.1}, {2, 0.4}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    animator->speed = c.speed;
    double before = animator->stateTime();
    float z = part->localPosition().z;
    Frames(10);
    EXPECT_NEAR(c.after10, animator->stateTime() - before, kTolerance);
    EXPECT_NEAR(c.after10, part->localPosition().z - z, kTolerance);
  }
}

TEST_F(AnimatorTest, AFrozenAnimatorStillSwitchesAndHoldsTheNewStatesFirstPose) {
  Frames(5);
  animator->speed = 0;
  animator->SetBool("run", true);
  Frames(3);
  EXPECT_EQ("Run", animator->currentState());
  EXPECT_EQ(0, animator->stateTime());
  EXPECT_NEAR(0, part->localPosition().z, kTolerance);
  animator->speed = 1;
  Frames(1);
  EXPECT_NEAR(0.02f, part->localPosition().z, kTolerance);
}

TEST_F(AnimatorTest, ScaledTimeAndTheStatesOwnSpeedMultiply) {
  auto c = IdleRun();
  c->states[1].speed = 3;
  animator->controller = c;  // another controller starts afresh
  animator->SetBool("run", true);
  Time::SetTimeScale(0.5f);
  Frames(10);
  // The first of these frames makes the switch and counts for Run: 10 * 0.02 * 0.5 * 3.
  EXPECT_NEAR(0.3, animator->stateTime(), kTolerance);
  Time::SetTimeScale(0);
  Frames(10);
  EXPECT_NEAR(0.3, animator->stateTime(), kTolerance);
}

TEST_F(AnimatorTest, ADisabledAnimatorStandsStill) {
  animator->SetBool("run", true);
  Frames(2);
  animator->SetEnabled(false);
  float z = part->localPosition().z;
  Frames(10);
  EXPECT_EQ(z, part->localPosition().z);
}

// The first transition that holds wins, and a frame takes one at most.
TEST_F(AnimatorTest, OneTransitionPerFrameTheFirstThatHolds) {
  auto c = std::make_shared<AnimatorController>();
  c->AddBool("go")
      .AddState("A", nullptr)
      .AddState("B", nullptr)
      .AddState("C", nullptr)
      .AddTransition("A", "B", "go")
      .AddTransition("A", "C", "go")
      .AddTransition("B", "C", "go");
  animator->controller = c;
  animator->SetBool("go", true);
  Frames(1);
  EXPECT_EQ("B", animator->currentState());
  Frames(1);
  EXPECT_EQ("C", animator->currentState());
  Frames(5);
  EXPECT_EQ("C", animator->currentState());
}

// A transition back into the state it leaves would restart the clip every frame.
TEST_F(AnimatorTest, ATransitionIntoTheSameStateIsNotTaken) {
  auto c = IdleRun();
  c->AddTransition("Run", "Run", "run", true);
  animator->controller = c;
  animator->SetBool("run", true);
  Frames(10);
  EXPECT_EQ("Run", animator->currentState());
  EXPECT_NEAR(0.2, animator->stateTime(), kTolerance);
}

TEST_F(AnimatorTest, PlayJumpsToAStateFromItsStart) {
  animator->Play("Run");
  EXPECT_EQ("Run", animator->currentState());
  EXPECT_EQ(0, animator->stateTime());
  // "run" is still false, so the next update goes back to Idle.
  Frames(1);
  EXPECT_EQ("Idle", animator->currentState());
}

TEST_F(AnimatorTest, UnknownNamesAreLoggedOnceAndChangeNothing) {
  LogCapture log;
  for (int i = 0; i < 4; ++i) {
    animator->SetBool("jump", true);
    EXPECT_FALSE(animator->GetBool("jump"));
    animator->Play("Fly");
  }
  EXPECT_EQ(1, log.Count("no parameter named 'jump'"));
  EXPECT_EQ(1, log.Count("no state named 'Fly'"));
  EXPECT_EQ("Idle", animator->currentState());
}

TEST_F(AnimatorTest, WithoutAControllerItDoesNothing) {
  GameObject* bare = GameObject::Create("Bare");
  auto* empty = bare->AddComponent<Animator>();
  Frames(2);
  EXPECT_EQ("", empty->currentState());
  EXPECT_FALSE(empty->IsInState(""));
}

}  // namespace
}  // namespace qb::animtest
