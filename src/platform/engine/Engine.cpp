#include "platform/engine/Engine.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <map>
#include <random>
#include <unordered_map>

#ifdef __linux__
#include <time.h>
#include <unistd.h>
#endif

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Template.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/log/Log.h"

namespace qb {
namespace {

Engine* g_current = nullptr;

using SteadyClock = std::chrono::steady_clock;
const SteadyClock::time_point g_processStart = SteadyClock::now();

std::mt19937& Rng() {
  static std::mt19937 rng(5489u);
  return rng;
}

std::map<std::string, SceneManager::Builder, std::less<>>& SceneRegistry() {
  static auto* r = new std::map<std::string, SceneManager::Builder, std::less<>>();
  return *r;
}

std::map<std::string, std::unique_ptr<Template>, std::less<>>& TemplateRegistry() {
  static auto* r = new std::map<std::string, std::unique_ptr<Template>, std::less<>>();
  return *r;
}

// From the kernel's record of when the process started where there is one (exec and the loading
// of shared libraries included), else from the engine library's static initialisation.
double SecondsSinceProcessStart() {
#ifdef __linux__
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Field 22 (start time in clock ticks after boot), counted after the command name's ')'.
  std::size_t close = text.rfind(')');
  timespec now{};
  if (close != std::string::npos && clock_gettime(CLOCK_BOOTTIME, &now) == 0) {
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    for (int i = 3; i < 22 && fields >> field; ++i) {
    }
    unsigned long long ticks = 0;
    long hz = sysconf(_SC_CLK_TCK);
    if (fields >> ticks && hz > 0) {
      double boot = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
      return boot - static_cast<double>(ticks) / static_cast<double>(hz);
    }
  }
#endif
  return std::chrono::duration<double>(SteadyClock::now() - g_processStart).count();
}

}  // namespace

// --- Engine ---

Engine::Engine(EngineDef def) : def_(std::move(def)) {
  previous_ = g_current;
  g_current = this;
  world_ = std::make_unique<World>();
  clock_.fixedDeltaTime = def_.fixedDeltaTime;
  std::uint32_t seed = def_.seed;
  if (seed == 0) seed = static_cast<std::uint32_t>(SteadyClock::now().time_since_epoch().count());
  Random::Seed(seed);
}

Engine::~Engine() {
  world_->DestroyAll();
  world_.reset();
  g_current = previous_;
}

Engine& Engine::Current() {
  assert(g_current && "no engine is running");
  return *g_current;
}

Engine* Engine::CurrentOrNull() { return g_current; }

void Engine::AddSystem(EngineSystem* system) { systems_.push_back(system); }

void Engine::RemoveSystem(EngineSystem* system) {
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
  name.swap(scenes_.pending);
  auto& reg = SceneRegistry();
  auto it = reg.find(name);
  if (it == reg.end()) {
    Log::Errorf("scene '{}' is not registered", name);
    return false;
  }
  world_->DestroyAllExceptKept();
  scenes_.active = name;
  ++scenes_.loads;
  world_->BeginBuild();
  it->second();
  world_->EndBuild();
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
  clock_.realTime = std::chrono::duration<double>(frameStart - g_processStart).count();
  ++clock_.frameCount;

  // Stage timing: each mark adds the time since the previous one to a stage.
  const bool timing = timeStages_;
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
  if (!clock_.smoothInitialised) {
    clock_.smoothDeltaTime = clock_.deltaTime;
    clock_.smoothInitialised = true;
  } else {
    clock_.smoothDeltaTime += (clock_.deltaTime - clock_.smoothDeltaTime) * 0.2f;
  }
  clock_.time += clock_.deltaTime;
  clock_.unscaledTime += raw;

  const bool sceneLoaded = LoadPendingScene();
  mark(stageTimes_.sceneLoad);

  InputSource* src = inputSource_ ? inputSource_ : &nullInput_;
  src->Poll(input_);
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnInput();
  mark(stageTimes_.input);

  world_->RunStarts();
  mark(stageTimes_.starts);

  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->BeforeFixedSteps();
  mark(stageTimes_.physics);
  if (clock_.timeScale > 0) {
    const double step = static_cast<double>(clock_.fixedDeltaTime);
    clock_.accumulator += static_cast<double>(clock_.deltaTime);
    int steps = 0;
    while (clock_.accumulator + 1e-9 >= step && steps < def_.maxStepsPerFrame) {
      clock_.inFixedStep = true;
      world_->RunFixedUpdate();
      mark(stageTimes_.fixedUpdate);
      for (std::size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->PhysicsStep(clock_.fixedDeltaTime);
      mark(stageTimes_.physics);
      clock_.inFixedStep = false;
      clock_.accumulator -= step;
      ++steps;
    }
    stageTimes_.steps = steps;
    // A long stall does not turn into a burst of catch-up steps later.
    if (steps == def_.maxStepsPerFrame) clock_.accumulator = std::min(clock_.accumulator, step);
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
  world_->FlushDestroys();
  mark(stageTimes_.destroys);
  if (timing) stageTimes_.total = std::chrono::duration<double>(lastMark - frameStart).count();
  // How long a start takes, told once per scene: the frame that built it has been drawn.
  if (sceneLoaded && std::find(scenesShown_.begin(), scenesShown_.end(), scenes_.active) == scenesShown_.end()) {
    scenesShown_.push_back(scenes_.active);
    Log::Infof("scene '{}' first drawn {:.3f} s after the process started", scenes_.active, SecondsSinceProcessStart());
  }
}

void Engine::RunFrames(int count, float dt) {
  for (int i = 0; i < count && !quit_; ++i) Frame(dt);
}

// --- Time ---

namespace {
Engine::Clock& C() { return Engine::Current().clock(); }
}  // namespace

float Time::deltaTime() { return C().inFixedStep ? C().fixedDeltaTime : C().deltaTime; }
float Time::unscaledDeltaTime() { return C().unscaledDeltaTime; }
float Time::smoothDeltaTime() { return C().smoothDeltaTime; }
float Time::timeScale() { return C().timeScale; }
void Time::SetTimeScale(float s) { C().timeScale = std::max(0.0f, s); }
float Time::fixedDeltaTime() { return C().fixedDeltaTime; }
double Time::time() { return C().time; }
double Time::unscaledTime() { return C().unscaledTime; }
double Time::realtimeSinceStartup() {
  return std::chrono::duration<double>(SteadyClock::now() - g_processStart).count();
}
std::uint64_t Time::frameCount() { return C().frameCount; }
int Time::targetFrameRate() { return C().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { C().targetFrameRate = fps; }

namespace routine_detail {
double ScaledTime() { return Time::time(); }
double RealTime() { return Time::realtimeSinceStartup(); }
std::uint64_t FrameCount() { return Time::frameCount(); }
}  // namespace routine_detail

// --- Random ---

void Random::Seed(std::uint32_t seed) { Rng().seed(seed); }

int Random::Range(int min, int max) {
  if (max <= min) return min;
  std::uniform_int_distribution<int> d(min, max - 1);
  return d(Rng());
}

float Random::Range(float min, float max) {
  if (max <= min) return min;
  std::uniform_real_distribution<float> d(min, std::nextafter(max, max + 1.0f));
  return std::min(d(Rng()), max);
}

float Random::value() { return Range(0.0f, 1.0f); }

// --- Scenes ---

void SceneManager::Register(std::string name, Builder builder) {
  SceneRegistry()[std::move(name)] = std::move(builder);
}

bool SceneManager::Has(std::string_view name) {
  return SceneRegistry().find(name) != SceneRegistry().end();
}

void SceneManager::LoadScene(std::string_view name) {
  if (!Has(name)) {
    Log::Errorf("LoadScene: no scene named '{}'", name);
    return;
  }
  Engine::Current().scenes().pending = std::string(name);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
  auto op = std::make_shared<AsyncOperation>();
  if (!Has(name)) {
    Log::Errorf("LoadSceneAsync: no scene named '{}'", name);
    op->isDone = true;
    return op;
  }
  auto& s = Engine::Current().scenes();
  s.pending = std::string(name);
  op->progress = 0.9f;
  s.waiting.push_back(op);
  return op;
}

Scene SceneManager::GetActiveScene() {
  Scene s;
  s.name = Engine::Current().scenes().active;
  return s;
}

// --- Templates ---

const Template* Template::Register(std::string name, Builder build) {
  auto& reg = TemplateRegistry();
  // A name registered again is redefined in place: pointers handed out earlier stay valid.
  if (auto it = reg.find(name); it != reg.end()) {
    *it->second = Template(name, std::move(build));
    return it->second.get();
  }
  auto t = std::make_unique<Template>(name, std::move(build));
  const Template* raw = t.get();
  reg.emplace(std::move(name), std::move(t));
  return raw;
}

const Template* Template::Get(std::string_view name) {
  auto& reg = TemplateRegistry();
  auto it = reg.find(name);
  return it == reg.end() ? nullptr : it->second.get();
}

GameObject* Instantiate(const Template& t, Vector3 position, Quaternion rotation, Transform* parent) {
  World& w = World::Current();
  w.BeginBuild();
  GameObject* root = w.CreateObject(t.name(), nullptr);
  t.Build(*root);
  if (parent) root->transform()->SetParent(parent, false);
  root->transform()->SetPosition(position);
  root->transform()->SetRotation(rotation);
  Ref<GameObject> ref(root);
  w.EndBuild();
  return ref.get();
}

GameObject* Instantiate(const Template* t, Vector3 position, Quaternion rotation, Transform* parent) {
  assert(t && "Instantiate of a missing template");
  if (!t) {
    Log::Error("Instantiate: missing template");
    return nullptr;
  }
  return Instantiate(*t, position, rotation, parent);
}

// --- Application ---

const std::string& Application::persistentDataPath() { return Engine::Current().def().dataDir; }
bool Application::isFocused() { return Engine::Current().focused(); }
void Application::Quit() { Engine::Current().RequestQuit(); }
bool Application::quitRequested() { return Engine::Current().quitRequested(); }
int Application::targetFrameRate() { return Time::targetFrameRate(); }
void Application::SetTargetFrameRate(int fps) { Time::SetTargetFrameRate(fps); }
int Screen::width() { return Engine::Current().def().screenWidth; }
int Screen::height() { return Engine::Current().def().screenHeight; }

// --- Input ---

bool Input::GetMouseButtonDown(int b) { return b == 0 && state().pointer.pressed; }
bool Input::GetMouseButtonUp(int b) { return b == 0 && state().pointer.released; }
bool Input::GetMouseButton(int b) { return b == 0 && state().pointer.held; }
Vector3 Input::mousePosition() {
  auto p = state().pointer.position;
  return {p.x, p.y, 0};
}
bool Input::GetKeyDown(KeyCode k) { return GetKeyDown(static_cast<int>(k)); }
bool Input::GetKeyDown(int k) { return state().keysDown.count(k) > 0; }
const InputState& Input::state() { return Engine::Current().input(); }

ScriptedInput& ScriptedInput::Press(Vector2 at) {
  frames_.push_back({[at](InputState& s) {
    s.pointer.held = true;
    s.pointer.pressed = true;
    s.pointer.position = at;
  }});
  return *this;
}

ScriptedInput& ScriptedInput::MoveTo(Vector2 at) {
  frames_.push_back({[at](InputState& s) { s.pointer.position = at; }});
  return *this;
}

ScriptedInput& ScriptedInput::Release() {
  frames_.push_back({[](InputState& s) {
    s.pointer.held = false;
    s.pointer.released = true;
  }});
  return *this;
}

ScriptedInput& ScriptedInput::Key(KeyCode key) {
  frames_.push_back({[key](InputState& s) { s.keysDown.insert(static_cast<int>(key)); }});
  return *this;
}

ScriptedInput& ScriptedInput::Wait(int frames) {
  for (int i = 0; i < frames; ++i) frames_.push_back({});
  return *this;
}

ScriptedInput& ScriptedInput::Drag(Vector2 from, Vector2 to, int frames) {
  Press(from);
  for (int i = 1; i <= frames; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(frames);
    MoveTo(from + (to - from) * t);
  }
  return Release();
}

ScriptedInput& ScriptedInput::Then(std::function<void(InputState&)> action) {
  frames_.push_back({std::move(action)});
  return *this;
}

void ScriptedInput::Poll(InputState& state) {
  state.pointer.pressed = false;
  state.pointer.released = false;
  state.keysDown.clear();
  if (frames_.empty()) return;
  auto actions = std::move(frames_.front());
  frames_.pop_front();
  for (auto& a : actions)
    if (a) a(state);
}

}  // namespace qb
