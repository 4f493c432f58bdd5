// Time: scaled and unscaled frame times, the fixed-step accumulator, smoothing; and the shared
// random generator.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "EngineFixture.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"

namespace qb::enginetest {
namespace {

// Reads Time from inside each stage of a frame.
class Clockwatcher : public Component {
 public:
  void Start() override { Read(start); }
  void FixedUpdate() override {
    ++fixedSteps;
    fixedDelta = Time::deltaTime();
  }
  void Update() override { Read(update); }
  void LateUpdate() override { Read(late); }

  // The -1 defaults mark a stage that never ran, since a real reading can be 0 but not negative.
  struct Reading {
    float deltaTime = -1, unscaled = -1, smooth = -1;
    double time = -1;
  };
  Reading start, update, late;
  int fixedSteps = 0;
  float fixedDelta = -1;

 private:
  static void Read(Reading& r) {
    r.deltaTime = Time::deltaTime();
    r.unscaled = Time::unscaledDeltaTime();
    r.smooth = Time::smoothDeltaTime();
    r.time = Time::time();
  }
};

// Sees the simulation steps from the engine's side, to compare with the FixedUpdate calls a
// component gets.
class StepCounter : public EngineSystem {
 public:
  void PhysicsStep(float dt) override {
    ++steps;
    lastDt = dt;
    inStepDelta = Time::deltaTime();
  }
  int steps = 0;
  float lastDt = 0, inStepDelta = 0;
};

class TimeTest : public EngineTest {
 protected:
  Clockwatcher* MakeWatcher() { return GameObject::Create("clock")->AddComponent<Clockwatcher>(); }
};

struct ScaleCase {
  float timeScale;
  float frameSeconds;
  int frames;
  int fixedSteps;
};

// Steps are frames * frameSeconds * timeScale / 0.02, the fixed step: 10 frames of 0.05 s at scale
// 1 make 0.5 s, so 25 steps, and 8 frames of 0.02 s at scale 0.25 make 0.04 s, so 2.
const ScaleCase kScaleCases[] = {
    {1.0f, 0.02f, 10, 10}, {0.0f, 0.02f, 10, 0}, {0.5f, 0.02f, 10, 5}, {2.0f, 0.02f, 10, 20},
    {1.0f, 0.05f, 10, 25}, {1.0f, 0.01f, 10, 5}, {0.25f, 0.02f, 8, 2},
};

TEST_F(TimeTest, ScaledTimeAndPhysicsStepsFollowTheTimeScale) {
  for (const auto& c : kScaleCases) {
    SCOPED_TRACE(::testing::Message() << "time scale " << c.timeScale << ", frames of " << c.frameSeconds);
    Engine fresh(Def());  // a new accumulator for each case
    StepCounter counter;
    fresh.AddSystem(&counter);
    // Made after the fresh engine, so that it joins the world that is about to run.
    Clockwatcher* w = MakeWatcher();
    Time::SetTimeScale(c.timeScale);
    fresh.RunFrames(c.frames, c.frameSeconds);

    EXPECT_EQ(c.fixedSteps, w->fixedSteps);
    EXPECT_EQ(c.fixedSteps, counter.steps) << "one simulation step per FixedUpdate";
    EXPECT_FLOAT_EQ(c.frameSeconds * c.timeScale, w->update.deltaTime);
    EXPECT_FLOAT_EQ(c.frameSeconds, w->update.unscaled);
    EXPECT_NEAR(c.frames * c.frameSeconds * c.timeScale, Time::time(), 1e-5);
    EXPECT_NEAR(c.frames * c.frameSeconds, Time::unscaledTime(), 1e-5);
    if (c.fixedSteps > 0) {
      EXPECT_FLOAT_EQ(0.02f, w->fixedDelta) << "deltaTime reads the fixed step inside FixedUpdate";
      EXPECT_FLOAT_EQ(0.02f, counter.lastDt);
      EXPECT_FLOAT_EQ(0.02f, counter.inStepDelta);
    }
    // The counter is declared after the engine and so is destroyed before it; it has to be taken
    // out while it is still alive.
    fresh.RemoveSystem(&counter);
  }
}

TEST_F(TimeTest, EveryStageOfAFrameReadsThatFramesClock) {
  Clockwatcher* w = MakeWatcher();
  Frames(3);
  Time::SetTimeScale(0.5f);
  Clockwatcher* late = MakeWatcher();
  Frames(1, 0.04f);
  // Start of the newcomer and Update of the old hand, in the same frame, agree.
  EXPECT_FLOAT_EQ(0.02f, late->start.deltaTime);
  EXPECT_DOUBLE_EQ(w->update.time, late->start.time);
  EXPECT_FLOAT_EQ(0.04f, late->start.unscaled);
  EXPECT_FLOAT_EQ(w->update.deltaTime, w->late.deltaTime);
  // Three frames of 0.02 s at scale 1, then 0.04 s at scale 0.5: 0.06 + 0.02.
  EXPECT_NEAR(0.08, w->update.time, 1e-6);
  EXPECT_EQ(4u, Time::frameCount());

  // Scene builders, which run at the very start of a frame, read it too.
  float builderDelta = -1;
  SceneManager::Register("TimeTest.Scene", [&builderDelta] { builderDelta = Time::deltaTime(); });
  SceneManager::LoadScene("TimeTest.Scene");
  Frames(1, 0.06f);
  // 0.06 * 0.5. The frame before had a scaled time of 0.02, so a builder run before the clock
  // moved on would have read that instead.
  EXPECT_FLOAT_EQ(0.03f, builderDelta);
}

TEST_F(TimeTest, RawFrameTimeIsClamped) {
  Clockwatcher* w = MakeWatcher();
  Frames(1, 1.0f);  // a stall of a second
  // One second is cut to 0.1 s, and 0.1 / 0.02 gives the 5 fixed steps expected below.
  EXPECT_FLOAT_EQ(0.1f, w->update.unscaled);
  EXPECT_FLOAT_EQ(0.1f, w->update.deltaTime);
  EXPECT_EQ(5, w->fixedSteps);
  const double before = Time::time();
  Frames(1, -0.5f);
  EXPECT_FLOAT_EQ(0.0f, w->update.unscaled);
  EXPECT_DOUBLE_EQ(before, Time::time()) << "time never runs backwards";
}

TEST_F(TimeTest, StepsPerFrameAreCappedAndAStallDoesNotTurnIntoABurst) {
  EngineDef def = Def();
  def.maxStepsPerFrame = 3;
  Engine capped(def);
  Clockwatcher* w = MakeWatcher();
  Time::SetTimeScale(2);
  // 0.1 s at scale 2 is 0.2 s of game time, or 10 steps of 0.02. The scale is needed because a
  // longer raw frame would itself be cut to 0.1 s.
  capped.RunFrames(1, 0.1f);  // owes 10 steps
  EXPECT_EQ(3, w->fixedSteps);
  Time::SetTimeScale(1);
  capped.RunFrames(10, 0.02f);
  // Ten frames owe one step each, with one more allowed for what the accumulator may still hold.
  // Had the 7 steps over the cap been kept as a debt, up to three a frame would have worked them
  // off by now and the count would be near 20.
  EXPECT_LE(w->fixedSteps, 3 + 11);
  EXPECT_GE(w->fixedSteps, 3 + 10);
}

TEST_F(TimeTest, SmoothDeltaTimeIsSteadyOnSteadyFramesAndDampsAHitch) {
  Clockwatcher* w = MakeWatcher();
  Frames(1);
  // The first frame sets the smoothed value outright; it does not ramp up from zero.
  EXPECT_FLOAT_EQ(0.02f, w->update.smooth);
  Frames(50);
  EXPECT_FLOAT_EQ(0.02f, w->update.smooth);
  Frames(1, 0.1f);
  EXPECT_GT(w->update.smooth, 0.02f);
  EXPECT_LT(w->update.smooth, 0.1f);
  Frames(60);
  EXPECT_NEAR(0.02f, w->update.smooth, 1e-4f);
  Time::SetTimeScale(0.5f);
  Frames(60);
  EXPECT_NEAR(0.01f, w->update.smooth, 1e-4f) << "smoothing follows scaled time";
}

TEST_F(TimeTest, TimeScaleAndTargetFrameRateSettings) {
  // A negative scale is held at 0, which stops scaled time instead of reversing it.
  Time::SetTimeScale(-3);
  EXPECT_FLOAT_EQ(0.0f, Time::timeScale());
  Time::SetTimeScale(1.5f);
  EXPECT_FLOAT_EQ(1.5f, Time::timeScale());
  EXPECT_FLOAT_EQ(0.02f, Time::fixedDeltaTime());
  Time::SetTargetFrameRate(60);
  EXPECT_EQ(60, Time::targetFrameRate());
  EXPECT_EQ(0u, Time::frameCount());
  Frames(3);
  EXPECT_EQ(3u, Time::frameCount());
}

// --- the shared random generator ---

std::vector<float> Draw() {
  std::vector<float> out;
  for (int i = 0; i < 20; ++i) {
    // The three kinds of draw alternate in a fixed order, so a repeated sequence has to match
    // across all of them, not just within one.
    out.push_back(static_cast<float>(Random::Range(0, 1000)));
    out.push_back(Random::Range(-5.0f, 5.0f));
    out.push_back(Random::value());
  }
  return out;
}

TEST(SharedRandom, SameSeedSameSequence) {
  Random::Seed(99);
  std::vector<float> first = Draw();
  Random::Seed(99);
  EXPECT_EQ(first, Draw());
  Random::Seed(100);
  EXPECT_NE(first, Draw());
  EngineDef def;
  def.seed = 99;
  // The constructor reseeds the one shared generator, so it restarts the sequence even for code
  // that never touches the engine.
  Engine engine(def);
  EXPECT_EQ(first, Draw()) << "an engine made with a seed starts that sequence";
}

TEST(SharedRandom, IntegerRangeExcludesItsMaximum) {
  Random::Seed(7);
  struct RangeCase {
    int min, max;
  };
  for (const RangeCase c : {RangeCase{0, 4}, RangeCase{-3, 3}, RangeCase{10, 11}}) {
    SCOPED_TRACE(::testing::Message() << "[" << c.min << ", " << c.max << ")");
    std::set<int> seen;
    // With at most 6 values in a range, 2000 draws are ample to meet each one, and the fixed seed
    // makes the result repeatable.
    for (int i = 0; i < 2000; ++i) {
      int v = Random::Range(c.min, c.max);
      ASSERT_GE(v, c.min);
      ASSERT_LT(v, c.max);
      seen.insert(v);
    }
    EXPECT_EQ(static_cast<std::size_t>(c.max - c.min), seen.size()) << "every value below max comes up";
  }
  // An empty or reversed range gives its minimum.
  EXPECT_EQ(5, Random::Range(5, 5));
  EXPECT_EQ(7, Random::Range(7, 3));
}

TEST(SharedRandom, FloatRangeStaysWithinBothEnds) {
  Random::Seed(3);
  // Each starts at the far end, so that the draws pull them apart.
  float lo = 1, hi = 0;
  for (int i = 0; i < 5000; ++i) {
    float v = Random::Range(2.0f, 3.0f);
    ASSERT_GE(v, 2.0f);
    ASSERT_LE(v, 3.0f);
    float u = Random::value();
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
    lo = std::min(lo, u);
    hi = std::max(hi, u);
  }
  EXPECT_LT(lo, 0.01f);
  EXPECT_GT(hi, 0.99f);
  EXPECT_FLOAT_EQ(4.0f, Random::Range(4.0f, 4.0f));
}

}  // namespace
}  // namespace qb::enginetest
