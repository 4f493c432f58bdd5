/*
 * Drives the game one frame at a time: Frame advances the clock, loads a requested scene, then
 * takes the world and the added systems through the stages in a fixed order. Stages share the
 * clock, the input state and the scene state, so each sees what earlier ones left. Scene changes
 * are only requested during a frame and carried out near the start of a later one, unless
 * LoadPendingScene is called directly. The constructor publishes the engine through ServiceSlot,
 * which is how static helpers reach it.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <limits>

#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ServiceSlot.h"
#include "platform/engine/StartTrace.h"
#include "platform/engine/World.h"
#include "platform/engine/internal/EngineInternal.h"
#include "platform/log/Log.h"

namespace qb {

namespace engine_detail {
// Taken while statics are initialised, so real time and the first-drawn figure count from just
// after the true process start.
const SteadyClock::time_point kProcessStart = SteadyClock::now();
}  // namespace engine_detail

namespace {
using engine_detail::kProcessStart;
using engine_detail::SteadyClock;
}  // namespace

Engine::Engine(EngineDef def) : def_(std::move(def)) {
  // Offered before the world is made, so Engine::Current already finds this engine while World is
  // being constructed.
  ServiceSlot<Engine>::Offer(this);
  world_ = std::make_unique<World>();
  clock_.fixedDeltaTime = def_.fixedDeltaTime;
  std::uint32_t seed = def_.seed;
  if (seed == 0) seed = static_cast<std::uint32_t>(SteadyClock::now().time_since_epoch().count());
  Random::Seed(seed);
}

Engine::~Engine() {
  // A scene's preparation may still be making content on its worker; none outlives the engine.
  engine_detail::FinishPreparations();
  // A separate step before the reset, because unique_ptr clears its pointer before deleting: code
  // run by DestroyAll can still reach the world through the engine, which is withdrawn last.
  world_->DestroyAll();
  world_.reset();
  ServiceSlot<Engine>::Withdraw(this);
}

Engine& Engine::Current() {
  Engine* current = ServiceSlot<Engine>::Current();
  assert(current && "no engine is running");
  return *current;
}

Engine* Engine::CurrentOrNull() { return ServiceSlot<Engine>::Current(); }

void Engine::AddSystem(EngineSystem* system) { systems_.push_back(system); }

void Engine::RemoveSystem(EngineSystem* system) {
  // Adding does not check for duplicates, so a system added twice gets each hook twice; this takes
  // out all its entries.
  systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

void Engine::SetInputSource(InputSource* source) { inputSource_ = source; }

void Engine::SetScreenSize(int width, int height) {
  def_.screenWidth = width;
  def_.screenHeight = height;
}

void Engine::SetFocus(bool focused) {
  if (focused == focused_) return;
  focused_ = focused;
  world_->BroadcastFocus(focused);
}

bool Engine::LoadPendingScene() {
  if (scenes_.pending.empty()) return false;
  std::string name;
  // The swap empties the request before anything runs, so a scene asked for during this build
  // stays pending for the next load instead of being wiped.
  name.swap(scenes_.pending);
  auto& reg = engine_detail::SceneRegistry();
  auto it = reg.find(name);
  if (it == reg.end()) {
    Log::Errorf("scene '{}' is not registered", name);
    return false;
  }
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->BeforeSceneLoad();
  // What the scene's preparation makes, its build uses: it must be finished first.
  engine_detail::FinishPreparation(name);
  world_->DestroyAllExceptKept();
  scenes_.active = name;
  ++scenes_.loads;
  // Objects made by the builder get their lifecycle calls once the build has finished, so an Awake
  // can find objects that were created after its own.
  world_->BeginBuild();
  it->second();
  world_->EndBuild();
  // One load completes all the operations waiting, and only after the build, so isDone means the
  // new scene exists.
  for (auto& op : scenes_.waiting) {
    op->progress = 1;
    op->isDone = true;
  }
  scenes_.waiting.clear();
  for (EngineSystem* s : systems_) s->OnSceneLoaded();
  return true;
}

void Engine::Frame(float raw) {
  SteadyClock::time_point frameStart = SteadyClock::now();
  clock_.realTime = std::chrono::duration<double>(frameStart - kProcessStart).count();
  ++clock_.frameCount;

  // Stage timing: each mark adds the time since the previous one to a stage.
  const bool tracing = StartTrace::On();
  const bool timing = timeStages_ || tracing;
  if (timing) stageTimes_ = {};
  SteadyClock::time_point lastMark = frameStart;
  auto mark = [&](double& stage) {
    if (!timing) return;
    SteadyClock::time_point now = SteadyClock::now();
    stage += std::chrono::duration<double>(now - lastMark).count();
    lastMark = now;
  };

  // The clock moves first, so every stage of the frame (scene builders and Start included)
  // reads this frame's time, and a wait counts from the frame it is started in.
  raw = std::clamp(raw, 0.0f, def_.maximumDeltaTime);
  clock_.unscaledDeltaTime = raw;
  clock_.deltaTime = raw * clock_.timeScale;
  // The first frame seeds the average, and later frames move it a fifth of the way to the new
  // value: after 0.02, a frame of 0.04 gives 0.024.
  if (!clock_.smoothInitialised) {
    clock_.smoothDeltaTime = clock_.deltaTime;
    clock_.smoothInitialised = true;
  } else {
    clock_.smoothDeltaTime += (clock_.deltaTime - clock_.smoothDeltaTime) * 0.2f;
  }
  clock_.time += clock_.deltaTime;
  clock_.unscaledTime += raw;

  if (LoadPendingScene()) firstDrawOwed_ = true;
  // Cleared before the stages run, so a render stage's LeaveFrameUndrawn counts for this frame
  // alone.
  frameUndrawn_ = false;
  mark(stageTimes_.sceneLoad);

  InputSource* src = inputSource_ ? inputSource_ : &nullInput_;
  src->Poll(input_);
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnInput();
  mark(stageTimes_.input);

  world_->RunStarts();
  mark(stageTimes_.starts);

  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->BeforeFixedSteps();
  mark(stageTimes_.physics);
  // At time scale 0 the accumulator keeps its remainder, and stepping goes on from there when time
  // resumes.
  if (clock_.timeScale > 0) {
    const double step = static_cast<double>(clock_.fixedDeltaTime);
    clock_.accumulator += static_cast<double>(clock_.deltaTime);
    int steps = 0;
    // Time left over carries to the next frame: with a 0.02 step, frames of 0.03 run one step,
    // then two. The 1e-9 lets a step run when rounding leaves the sum a hair short. If 0.2 is
    // owed, eight steps run and the remaining 0.04 is cut to 0.02 below.
    while (clock_.accumulator + 1e-9 >= step && steps < def_.maxStepsPerFrame) {
      clock_.inFixedStep = true;
      world_->RunFixedUpdate();
      mark(stageTimes_.fixedUpdate);
      for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->PhysicsStep(clock_.fixedDeltaTime);
      mark(stageTimes_.physics);
      clock_.inFixedStep = false;
      clock_.accumulator -= step;
      ++steps;
    }
    stageTimes_.steps = steps;
    // A long stall does not turn into a burst of catch-up steps later.
    if (steps == def_.maxStepsPerFrame) clock_.accumulator = std::min(clock_.accumulator, step);
    // The tolerance above can leave the sum slightly below zero.
    if (clock_.accumulator < 0) clock_.accumulator = 0;
  }

  world_->RunUpdate();
  mark(stageTimes_.update);
  world_->RunRoutines();
  world_->RunDelayedCalls();
  mark(stageTimes_.routines);
  world_->RunLateUpdate();
  mark(stageTimes_.lateUpdate);
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->AfterLateUpdate();
  mark(stageTimes_.afterLate);
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->Render();
  mark(stageTimes_.render);
  world_->RunEndOfFrame();
  mark(stageTimes_.endOfFrame);
  // Queued destroys are carried out last, after rendering and the end-of-frame routines have run.
  world_->FlushDestroys();
  mark(stageTimes_.destroys);
  if (timing) stageTimes_.total = std::chrono::duration<double>(lastMark - frameStart).count();
  if (tracing) {
    const StageTimes& t = stageTimes_;
    // Input, fixed update and physics are not among the printed stages, so the figures need not
    // add up to the total.
    StartTrace::Mark(fmt::format(
        "frame {} of '{}' {:.2f} ms (load {:.2f}, starts {:.2f}, update {:.2f}, routines {:.2f}, layout {:.2f}, "
        "render {:.2f})",
        clock_.frameCount, scenes_.active, t.total * 1e3, t.sceneLoad * 1e3, t.starts * 1e3, t.update * 1e3,
        t.routines * 1e3, t.afterLate * 1e3, t.render * 1e3));
  }
  // How long a start takes, told once per scene: the first frame since its build that has been
  // drawn (the frame that built it, unless a render stage left that one undrawn).
  if (firstDrawOwed_ && !frameUndrawn_) {
    firstDrawOwed_ = false;
    // Kept by scene name, so reloading a scene logs nothing new; tracing stops once a second,
    // different scene has been drawn.
    if (std::find(scenesShown_.begin(), scenesShown_.end(), scenes_.active) == scenesShown_.end()) {
      scenesShown_.push_back(scenes_.active);
      Log::Infof("scene '{}' first drawn {:.3f} s after the process started", scenes_.active,
                 SecondsSinceProcessStart());
      if (scenesShown_.size() > 1) StartTrace::Stop();
    }
  }
}

double Engine::SecondsToNextTimedWait() const {
  // Scaled time stands still here, so no wait can fall due, and the division below would be by
  // zero.
  if (clock_.timeScale <= 0) return std::numeric_limits<double>::infinity();
  // Turns scaled time into real time: a wait due at 10.5 when the clock reads 10 is 1 real second
  // away at scale 0.5. An overdue wait gives 0.
  return std::max(0.0, world_->NextTimedWait() - clock_.time) / static_cast<double>(clock_.timeScale);
}

void Engine::RunFrames(int count, float dt) {
  // Quit is checked between frames, so the frame that requests it still runs to its end.
  for (int i = 0; i < count && !quit_; ++i) Frame(dt);
}

}  // namespace qb
