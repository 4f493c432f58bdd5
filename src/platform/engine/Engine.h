#pragma once
// One engine context owns the world, time, scenes, input and the systems that modules
// (physics, rendering, UI, network) plug in. The frame order, in one place (Engine::Frame):
//   0. the clock advances (Time reads this frame's values from here on)
//   1. a pending scene load (systems' BeforeSceneLoad, the scene's preparation finished, the
//      build), then systems' OnSceneLoaded
//   2. input poll, then systems' OnInput (UI events, network completions)
//   3. Start of new components
//   4. systems' BeforeFixedSteps, once a frame even at time scale 0; then physics steps while
//      the scaled time owed allows (fixed step 0.02 s, at most maxStepsPerFrame; none at time
//      scale 0): FixedUpdate, then each system's PhysicsStep (simulation, then the trigger
//      and collision callbacks)
//   5. Update
//   6. routines waiting for a frame, for seconds or a condition; delayed calls and timed destroys
//   7. LateUpdate, then systems' AfterLateUpdate
//   8. render (systems' Render)
//   9. routines waiting for the end of the frame
//  10. destroys
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Input.h"

namespace qb {

class World;
class PreferenceStore;

// A module's hooks into the frame, at the stages numbered above. Every hook is optional.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void OnInput() {}
  virtual void BeforeFixedSteps() {}
  virtual void PhysicsStep(float dt) {}
  virtual void AfterLateUpdate() {}
  virtual void Render() {}
  // Before a scene's build replaces the world (Engine::scenes().loads counts the loads before it).
  virtual void BeforeSceneLoad() {}
  virtual void OnSceneLoaded() {}
};

struct EngineDef {
  std::string dataDir;     // persistent data folder; empty = none
  std::uint32_t seed = 0;  // 0 = seeded from the clock
  int screenWidth = 540;   // pixels
  int screenHeight = 960;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 0.1f;  // raw frame time is clamped to this
  int maxStepsPerFrame = 8;
};

class Engine {
 public:
  explicit Engine(EngineDef def = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine most recently made and still alive (the rule of ServiceSlot.h); Current
  // asserts there is one.
  static Engine& Current();
  static Engine* CurrentOrNull();

  // Runs one frame of `rawDeltaSeconds` real time.
  void Frame(float rawDeltaSeconds);
  // Runs `count` frames of `dt` each (tests and headless runs).
  void RunFrames(int count, float dt = 0.02f);
  // Real seconds from the start of the last frame to when the earliest timed wait of a routine
  // or a delayed call falls due (infinity when none waits, or while the time scale stands at 0):
  // a frame begun then is the first to see it over. A window's loop with no frame rate to keep
  // starts its next frame then, rather than one that would end after that moment.
  double SecondsToNextTimedWait() const;

  World& world() { return *world_; }
  const EngineDef& def() const { return def_; }

  // Systems run in the order added; the engine does not own them.
  void AddSystem(EngineSystem* system);
  void RemoveSystem(EngineSystem* system);

  void SetInputSource(InputSource* source);  // nullptr: no input
  InputState& input() { return input_; }

  void SetScreenSize(int width, int height);
  void SetFocus(bool focused);
  bool focused() const { return focused_; }
  void RequestQuit() { quit_ = true; }
  bool quitRequested() const { return quit_; }

  // How long the stages of the last frame took, in seconds of wall time; all zero unless
  // stage timing is on. Off by default: it reads the clock a dozen times a frame.
  struct StageTimes {
    double sceneLoad = 0;    // 1: the scene's build and systems' OnSceneLoaded
    double input = 0;        // 2: poll and systems' OnInput (the UI's events among them)
    double starts = 0;       // 3
    double fixedUpdate = 0;  // 4: FixedUpdate of every step
    double physics = 0;      // 4: systems' BeforeFixedSteps, and PhysicsStep of every step
    double update = 0;       // 5
    double routines = 0;     // 6: routines, delayed calls, timed destroys
    double lateUpdate = 0;   // 7: LateUpdate
    double afterLate = 0;    // 7: systems' AfterLateUpdate (the UI's layout among them)
    double render = 0;       // 8
    double endOfFrame = 0;   // 9
    double destroys = 0;     // 10
    double total = 0;
    int steps = 0;  // physics steps run
  };
  // Told by a render stage that leaves this frame's picture undrawn: a scene's first drawn
  // frame (the start-up line the startup benchmark reads) is then a later one.
  void LeaveFrameUndrawn() { frameUndrawn_ = true; }
  void SetStageTiming(bool on) { timeStages_ = on; }
  bool stageTiming() const { return timeStages_; }
  const StageTimes& lastStageTimes() const { return stageTimes_; }

  // Time state (read through qb::Time).
  struct Clock {
    float deltaTime = 0, unscaledDeltaTime = 0, smoothDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    double time = 0, unscaledTime = 0, realTime = 0;
    double accumulator = 0;
    std::uint64_t frameCount = 0;
    int targetFrameRate = -1;
    bool inFixedStep = false;
    bool smoothInitialised = false;
  };
  Clock& clock() { return clock_; }

  // Scene state (used through qb::SceneManager).
  struct SceneState {
    std::string active;
    std::string pending;
    std::vector<std::shared_ptr<struct AsyncOperation>> waiting;
    int loads = 0;
  };
  SceneState& scenes() { return scenes_; }
  // Performs a pending scene load; true when one was performed.
  bool LoadPendingScene();

 private:
  EngineDef def_;
  std::unique_ptr<World> world_;
  std::vector<EngineSystem*> systems_;
  InputSource* inputSource_ = nullptr;
  NullInputSource nullInput_;
  InputState input_;
  Clock clock_;
  SceneState scenes_;
  bool focused_ = true;
  bool quit_ = false;
  bool timeStages_ = false;
  StageTimes stageTimes_;
  std::vector<std::string> scenesShown_;  // names whose first frame has been logged
  bool frameUndrawn_ = false;
  bool firstDrawOwed_ = false;  // the active scene was built and has not been drawn since
};

}  // namespace qb
