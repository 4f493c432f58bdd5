/*
 * Checks scale tweens from the easing curves up to their life in a running engine: values along
 * the way, loops, completion, killing, replacement, scene loads and nested engines. ScaleTo takes
 * the transform's current scale as its start and returns a handle that sets the ease and callback
 * and tells whether the tween still runs. Progress comes only from frames, 0.02 s each at time
 * scale 1, so a duration of 0.1 s is five frames. Values on the way are compared with a tolerance,
 * but end values mostly exactly, since a finished tween must land on its target.
 */
#include "platform/anim/Tween.h"

#include <gtest/gtest.h>

#include <functional>

#include "AnimTest.h"
#include "platform/engine/Scene.h"
#include "platform/log/Log.h"

namespace qb::animtest {
namespace {

// The middle values follow from the formulas at t = 0.25: InQuad is t * t = 0.0625, OutQuad is 1 -
// 0.75 * 0.75 = 0.4375, and InOutQuad is 2 * t * t = 0.125. Inputs outside 0 to 1 give the end
// values.
TEST(Ease, EveryCurveRunsFromZeroToOneAndClamps) {
  struct Case {
    Ease ease;
    float quarter, half;
  } cases[] = {
      {Ease::Linear, 0.25f, 0.5f},
      {Ease::InQuad, 0.0625f, 0.25f},
      {Ease::OutQuad, 0.4375f, 0.75f},
      {Ease::InOutQuad, 0.125f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    EXPECT_FLOAT_EQ(0, ApplyEase(c.ease, 0));
    EXPECT_FLOAT_EQ(1, ApplyEase(c.ease, 1));
    EXPECT_FLOAT_EQ(0, ApplyEase(c.ease, -2));
    EXPECT_FLOAT_EQ(1, ApplyEase(c.ease, 3));
    EXPECT_NEAR(c.quarter, ApplyEase(c.ease, 0.25f), 1e-6f);
    EXPECT_NEAR(c.half, ApplyEase(c.ease, 0.5f), 1e-6f);
  }
}

// The score label's pulse: from 1 toward (1.3, 1.3, 0).
constexpr Vector3 kPulse{1.3f, 1.3f, 0};
// Plain interpolation without clamping. From one toward kPulse at f = 0.75, x is 1 + 0.3 * 0.75 =
// 1.225 and z is 0.25.
Vector3 Between(Vector3 from, Vector3 to, float f) { return from + (to - from) * f; }

class TweenTest : public AnimTest {
 protected:
  TweenTest() { label = GameObject::Create("ScoreText")->transform(); }
  Transform* label;
};

// No ease is set, so this also pins OutQuad as the default. The 0.2 s take ten frames: after nine
// the tween is still active, and the tenth completes it.
TEST_F(TweenTest, ReachesTheTargetAtTheDurationThroughAnOutQuadMidpoint) {
  int completed = 0;
  TweenHandle h = Tween::ScaleTo(label, kPulse, 0.2f).OnComplete([&] { ++completed; });
  EXPECT_TRUE(h.IsActive());
  EXPECT_TRUE(Tween::IsTweening(label));
  Frames(5);  // half way in time, three quarters of the way in value
  ExpectNear(Between(Vector3::one(), kPulse, 0.75f), label->localScale());
  Frames(4);
  EXPECT_EQ(0, completed);
  EXPECT_TRUE(h.IsActive());
  Frames(1);
  EXPECT_EQ(kPulse, label->localScale());
  EXPECT_EQ(1, completed);
  EXPECT_FALSE(h.IsActive());
  EXPECT_FALSE(Tween::IsTweening(label));
  // Frames after the end must neither call the callback again nor touch the scale.
  Frames(10);
  EXPECT_EQ(1, completed);
  EXPECT_EQ(kPulse, label->localScale());
}

TEST_F(TweenTest, TheEaseCanBeChosen) {
  struct Case {
    Ease ease;
    float quarter, half;
  } cases[] = {
      {Ease::Linear, 0.25f, 0.5f},
      {Ease::InOutQuad, 0.125f, 0.5f},
      {Ease::OutQuad, 0.4375f, 0.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    // The tween starts from the current scale, so without this reset the second case would run
    // from 3 to 3.
    label->SetLocalScale(Vector3::one());
    Tween::ScaleTo(label, {3, 3, 3}, 0.4f).SetEase(c.ease);
    // Five of the twenty frames are a quarter of the time. With OutQuad, x is then 1 + 2 * 0.4375
    // = 1.875.
    Frames(5);
    EXPECT_NEAR(1 + 2 * c.quarter, label->localScale().x, kTolerance);
    Frames(5);
    EXPECT_NEAR(1 + 2 * c.half, label->localScale().x, kTolerance);
    Frames(10);
    EXPECT_EQ(3, label->localScale().x);
  }
}

// 0.1 s legs (5 frames): where each loop setting ends, and when.
TEST_F(TweenTest, LoopCountsAndYoyoEndWhereAndWhenTheyShould) {
  // The loop number counts single legs, not round trips, and 0 plays one leg like 1. With yoyo
  // every second leg runs back, so an odd number ends at the target and an even one at the start:
  // 3 legs go out, back and out in 15 frames.
  struct Case {
    int loops;
    bool yoyo;
    bool endsAtTarget;
    int framesToEnd;
  } cases[] = {
      {1, false, true, 5}, {0, false, true, 5},  {2, true, false, 10},
      {3, true, true, 15}, {2, false, true, 10}, {4, true, false, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.loops << " loops, yoyo " << c.yoyo);
    label->SetLocalScale(Vector3::one());
    int completed = 0;
    TweenHandle h = Tween::ScaleTo(label, kPulse, 0.1f, c.loops, c.yoyo).OnComplete([&] { ++completed; });
    // Stops one frame short, so that the next one alone must bring the end and the single
    // callback.
    Frames(c.framesToEnd - 1);
    EXPECT_TRUE(h.IsActive());
    EXPECT_EQ(0, completed);
    Frames(1);
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(1, completed);
    EXPECT_EQ(c.endsAtTarget ? kPulse : Vector3::one(), label->localScale());
    Frames(5);
    EXPECT_EQ(1, completed);
  }
}

TEST_F(TweenTest, AYoyoComesBackTheWayItWentAndARestartJumpsBack) {
  Tween::ScaleTo(label, kPulse, 0.1f, 2, true);
  Frames(5);
  ExpectNear(kPulse, label->localScale());
  Frames(2);  // 0.04 s into the way back: where the way out was at 0.06 s
  // The way back runs the curve in reverse: 0.04 s into it equals 0.06 s on the way out, where
  // OutQuad(0.6) = 0.84. Easing the return afresh would leave 1 - OutQuad(0.4) = 0.36 instead.
  ExpectNear(Between(Vector3::one(), kPulse, ApplyEase(Ease::OutQuad, 0.6f)), label->localScale());

  label->SetLocalScale(Vector3::one());
  // The yoyo above is still on its way back. This tween replaces it and starts from the scale just
  // set.
  Tween::ScaleTo(label, kPulse, 0.1f, 2, false);
  Frames(6);  // 0.02 s into the second loop, which starts from the first scale again
  ExpectNear(Between(Vector3::one(), kPulse, ApplyEase(Ease::OutQuad, 0.2f)), label->localScale());
}

TEST_F(TweenTest, AnEndlessTweenRunsUntilKilled) {
  int completed = 0;
  TweenHandle h = Tween::ScaleTo(label, kPulse, 0.1f, -1, true).OnComplete([&] { ++completed; });
  // 100 frames are 2 s, or twenty legs of five frames. That makes ten round trips, which is why
  // the scale is back at one.
  Frames(100);  // ten legs: back at the start
  ExpectNear(Vector3::one(), label->localScale());
  EXPECT_TRUE(h.IsActive());
  Frames(2);
  Vector3 held = label->localScale();
  // Two frames into a leg, so the held scale lies between the ends and a jump to either would
  // show. Killing does not count as completing.
  h.Kill();
  EXPECT_FALSE(h.IsActive());
  Frames(5);
  EXPECT_EQ(held, label->localScale());
  EXPECT_EQ(0, completed);
}

TEST_F(TweenTest, StandsStillAtTimeScaleZero) {
  Tween::ScaleTo(label, kPulse, 0.1f);
  Frames(2);
  Vector3 held = label->localScale();
  Time::SetTimeScale(0);
  Frames(50);
  EXPECT_EQ(held, label->localScale());
  Time::SetTimeScale(1);
  // Two frames ran before the pause and three finish the five. Had the 50 frames at scale 0
  // counted, the tween would have ended during them.
  Frames(3);
  EXPECT_EQ(kPulse, label->localScale());
}

TEST_F(TweenTest, FollowsScaledTime) {
  Time::SetTimeScale(0.5f);
  Tween::ScaleTo(label, {2, 2, 2}, 0.1f).SetEase(Ease::Linear);
  // Half speed makes a frame worth 0.01 s, so five frames cover half of the 0.1 s and ten are
  // needed to finish.
  Frames(5);
  EXPECT_NEAR(1.5f, label->localScale().x, kTolerance);
  Frames(5);
  EXPECT_EQ(2, label->localScale().x);
}

TEST_F(TweenTest, TheTweenOfADestroyedObjectStopsSafely) {
  int completed = 0;
  TweenHandle h = Tween::ScaleTo(label, kPulse, 0.1f).OnComplete([&] { ++completed; });
  Frames(2);
  // Destruction waits for the end of the frame, so the tween has to notice it without being killed
  // by hand. It then leaves the active count and its callback never runs.
  Destroy(label->gameObject());
  Frames(1);  // gone at the end of this frame
  EXPECT_FALSE(h.IsActive());
  Frames(10);
  EXPECT_EQ(0, completed);
  EXPECT_EQ(0, Tween::ActiveCount());
  h.SetEase(Ease::Linear).OnComplete([&] { ++completed; }).Kill();  // a stale handle is harmless
  EXPECT_EQ(0, completed);
}

TEST_F(TweenTest, ANewTweenOfTheSameTransformReplacesTheOldOneFromWhereItGot) {
  int firstDone = 0, secondDone = 0;
  TweenHandle first = Tween::ScaleTo(label, {3, 3, 3}, 0.2f).OnComplete([&] { ++firstDone; });
  Transform* other = GameObject::Create("Other")->transform();
  TweenHandle unrelated = Tween::ScaleTo(other, {2, 2, 2}, 0.2f);
  Frames(5);
  // Half the time with OutQuad is three quarters of the way from 1 to 3, so this is about 2.5. The
  // new tween starts here: one of its five frames later x is 2.5 - 1.5 * 0.2 = 2.2.
  Vector3 midway = label->localScale();
  TweenHandle second =
      Tween::ScaleTo(label, Vector3::one(), 0.1f).SetEase(Ease::Linear).OnComplete([&] { ++secondDone; });
  EXPECT_FALSE(first.IsActive());
  EXPECT_TRUE(unrelated.IsActive());
  EXPECT_EQ(2, Tween::ActiveCount());  // the new one and the other transform's
  Frames(1);
  ExpectNear(Between(midway, Vector3::one(), 0.2f), label->localScale());
  Frames(10);
  EXPECT_EQ(Vector3::one(), label->localScale());
  // A replaced tween ends like a killed one, without its callback.
  EXPECT_EQ(0, firstDone);
  EXPECT_EQ(1, secondDone);
}

TEST_F(TweenTest, KillByTargetStopsWhereItStands) {
  int completed = 0;
  Tween::ScaleTo(label, kPulse, 0.1f).OnComplete([&] { ++completed; });
  Frames(2);
  Vector3 held = label->localScale();
  // Kill returns how many tweens it ended, so a second call on the same target gives 0.
  EXPECT_EQ(1, Tween::Kill(label));
  EXPECT_EQ(0, Tween::Kill(label));
  EXPECT_FALSE(Tween::IsTweening(label));
  Frames(10);
  EXPECT_EQ(held, label->localScale());
  EXPECT_EQ(0, completed);
}

TEST_F(TweenTest, OnCompleteMayChainANewTweenOfTheSameTarget) {
  bool chained = false;
  // Declared outside the callback, which fills it in during a later frame. The callback refers to
  // this test's locals, so they must outlive the frames run here.
  TweenHandle second;
  Tween::ScaleTo(label, {2, 2, 2}, 0.1f).SetEase(Ease::Linear).OnComplete([&] {
    chained = true;
    second = Tween::ScaleTo(label, {4, 4, 4}, 0.1f).SetEase(Ease::Linear);
  });
  Frames(5);
  EXPECT_TRUE(chained);
  EXPECT_TRUE(second.IsActive());
  // The first tween has landed exactly on 2 and the chained one has not moved yet. One frame later
  // it reads 2 + 2 * 0.2 = 2.4.
  EXPECT_EQ(2, label->localScale().x);
  Frames(1);
  EXPECT_NEAR(2.4f, label->localScale().x, kTolerance);
  Frames(4);
  EXPECT_EQ(4, label->localScale().x);
}

// Starts a pulse from inside a frame, as the score keeper does from a trigger callback.
struct Starter : Component {
  Transform* target = nullptr;
  bool go = false;
  void Update() override {
    if (!go) return;
    // Cleared first so that one request makes one tween. Left set, each frame would replace the
    // tween by a new one that starts over.
    go = false;
    Tween::ScaleTo(target, {2, 2, 2}, 0.1f).SetEase(Ease::Linear);
  }
};

// Whatever the update order of the component that makes it, a tween made during a frame
// first moves in the next frame.
TEST_F(TweenTest, ATweenMadeDuringAFrameFirstMovesInTheNext) {
  auto* early = GameObject::Create("Early")->AddComponent<Starter>();
  early->target = label;
  Tween::ScaleTo(GameObject::Create("Warm")->transform(), {2, 2, 2}, 1);  // brings the host in
  // Made after the host, while the early starter was made before it, so the two cover both sides
  // of the host in creation order.
  auto* late = GameObject::Create("Late")->AddComponent<Starter>();
  Transform* other = GameObject::Create("Other")->transform();
  late->target = other;
  Frames(1);
  early->go = late->go = true;
  Frames(1);
  EXPECT_EQ(Vector3::one(), label->localScale());
  EXPECT_EQ(Vector3::one(), other->localScale());
  Frames(1);
  // One frame of five, linear from 1 to 2, gives 1.2. A tween that also moved in the frame that
  // made it would read 1.4.
  EXPECT_NEAR(1.2f, label->localScale().x, kTolerance);
  EXPECT_NEAR(1.2f, other->localScale().x, kTolerance);
}

TEST_F(TweenTest, KeptObjectsKeepTheirTweensAcrossASceneLoad) {
  SceneManager::Register("TweenTestScene", [] { GameObject::Create("Fresh"); });
  GameObject* kept = GameObject::Create("Kept");
  DontDestroyOnLoad(kept);
  TweenHandle keptTween = Tween::ScaleTo(kept->transform(), {2, 2, 2}, 0.2f).SetEase(Ease::Linear);
  TweenHandle sceneTween = Tween::ScaleTo(label, {2, 2, 2}, 0.2f);
  Frames(2);
  SceneManager::LoadScene("TweenTestScene");
  // The frame of the load counts for the kept tween as well: 2 + 1 + 7 = 10 frames make up its 0.2
  // s. The label belongs to the old scene, so its tween ends with it.
  Frames(1);
  EXPECT_FALSE(sceneTween.IsActive());
  EXPECT_TRUE(keptTween.IsActive());
  Frames(7);
  EXPECT_EQ(2, kept->transform()->localScale().x);
}

// Each engine has its own tweens: one made while a second engine runs belongs to that one,
// and the first engine's tweens go on once it is current again.
TEST_F(TweenTest, EveryEngineRunsItsOwnTweens) {
  Tween::ScaleTo(label, {2, 2, 2}, 0.1f);
  Frames(2);
  {
    // Current until the end of this block, so Create and ScaleTo below work on this engine. The
    // transform made in it must be read before the block closes.
    Engine inner(Def());
    EXPECT_EQ(0, Tween::ActiveCount());
    Transform* t = GameObject::Create("InnerLabel")->transform();
    Tween::ScaleTo(t, {3, 3, 3}, 0.1f);
    inner.RunFrames(5, kFrame);
    EXPECT_EQ(3, t->localScale().x);
  }
  EXPECT_EQ(1, Tween::ActiveCount());
  // Two frames before the block and three after it make the five. The frames of the inner engine
  // did not advance this tween.
  Frames(3);
  EXPECT_EQ(2, label->localScale().x);
}

TEST_F(TweenTest, ANullTargetIsLoggedAndGivesAnInactiveHandle) {
  LogCapture log;
  TweenHandle h = Tween::ScaleTo(nullptr, kPulse, 0.1f);
  EXPECT_FALSE(h.IsActive());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "ScaleTo"));
  EXPECT_EQ(0, Tween::Kill(nullptr));
}

// The change waits for the next frame even with no duration, so a callback attached after ScaleTo
// returns is still in time.
TEST_F(TweenTest, AZeroDurationJumpsToTheEndOnTheNextFrame) {
  int completed = 0;
  Tween::ScaleTo(label, kPulse, 0).OnComplete([&] { ++completed; });
  EXPECT_EQ(Vector3::one(), label->localScale());
  Frames(1);
  EXPECT_EQ(kPulse, label->localScale());
  EXPECT_EQ(1, completed);
}

}  // namespace
}  // namespace qb::animtest
