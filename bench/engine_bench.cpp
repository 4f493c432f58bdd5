// The cost of the engine's frame loop: one Frame(0.02) over a world of N objects, each with a
// component that updates every frame, headless (no systems, no rendering).
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Template.h"
#include "platform/engine/Time.h"

namespace {

// The least an updating component can do: the loop's own overhead per component.
class Counter : public qb::Component {
 public:
  void Update() override { ++updates; }
  long updates = 0;
};

// What a track obstacle does each frame: turn and drift, which dirties its transform.
class Spinner : public qb::Component {
 public:
  void Update() override {
    transform()->Rotate(0, 90 * qb::Time::deltaTime(), 0);
    transform()->Translate(0, 0, qb::Time::deltaTime());
  }
};

// A game object with a physics-step hook as well as a frame hook.
class Stepper : public qb::Component {
 public:
  void FixedUpdate() override { position += velocity * qb::Time::deltaTime(); }
  void Update() override { transform()->SetPosition(position); }
  qb::Vector3 position, velocity{0, 0, 1};
};

template <typename C>
void RunFrames(benchmark::State& state) {
  qb::EngineDef def;
  def.seed = 1;
  qb::Engine engine(def);
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) qb::GameObject::Create("object")->AddComponent<C>();
  engine.RunFrames(2);  // past the Start stage
  for (auto _ : state) engine.Frame(0.02f);
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["objects"] = n;
}

void BM_FrameCounter(benchmark::State& state) { RunFrames<Counter>(state); }
void BM_FrameSpinner(benchmark::State& state) { RunFrames<Spinner>(state); }
void BM_FrameStepper(benchmark::State& state) { RunFrames<Stepper>(state); }
BENCHMARK(BM_FrameCounter)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameSpinner)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameStepper)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// N objects each hosting a routine that waits one frame, over and over (panel fades, blinks).
qb::Routine EveryFrame(long* ticks) {
  for (;;) {
    co_await qb::NextFrame();
    ++*ticks;
  }
}

void BM_FrameRoutines(benchmark::State& state) {
  qb::EngineDef def;
  def.seed = 1;
  qb::Engine engine(def);
  const int n = static_cast<int>(state.range(0));
  long ticks = 0;
  for (int i = 0; i < n; ++i)
    qb::GameObject::Create("host")->AddComponent<Counter>()->StartCoroutine(EveryFrame(&ticks));
  engine.RunFrames(2);
  for (auto _ : state) engine.Frame(0.02f);
  state.SetItemsProcessed(state.iterations() * n);
  benchmark::DoNotOptimize(ticks);
}
BENCHMARK(BM_FrameRoutines)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Churn on top of a standing world: each frame builds `range(1)` small trees from a template
// and destroys as many, as a level being laid out piece by piece does.
void BM_FrameChurn(benchmark::State& state) {
  qb::EngineDef def;
  def.seed = 1;
  qb::Engine engine(def);
  const int standing = static_cast<int>(state.range(0));
  const int perFrame = static_cast<int>(state.range(1));
  for (int i = 0; i < standing; ++i) qb::GameObject::Create("object")->AddComponent<Spinner>();
  const qb::Template* piece = qb::Template::Register("bench.Piece", [](qb::GameObject& root) {
    root.AddComponent<Spinner>();
    for (int c = 0; c < 3; ++c) qb::GameObject::Create("part", root.transform())->AddComponent<Counter>();
  });
  std::vector<qb::Ref<qb::GameObject>> alive;
  engine.RunFrames(2);
  for (auto _ : state) {
    for (auto& r : alive) qb::Destroy(r.get());
    alive.clear();
    for (int i = 0; i < perFrame; ++i) alive.emplace_back(qb::Instantiate(piece, {0, 0, float(i)}));
    engine.Frame(0.02f);
  }
  state.SetItemsProcessed(state.iterations() * perFrame);
}
BENCHMARK(BM_FrameChurn)->Args({1000, 10})->Args({10000, 10})->Unit(benchmark::kMicrosecond);

}  // namespace

// A scene reload (every retry of a level): destroys the whole standing world and builds it again.
void BM_SceneReload(benchmark::State& state) {
  qb::EngineDef def;
  def.seed = 1;
  qb::Engine engine(def);
  const int n = static_cast<int>(state.range(0));
  qb::SceneManager::Register("bench.Level", [n] {
    for (int i = 0; i < n; ++i) qb::GameObject::Create("object")->AddComponent<Spinner>();
  });
  qb::SceneManager::LoadScene("bench.Level");
  engine.RunFrames(2);
  for (auto _ : state) {
    qb::SceneManager::LoadScene("bench.Level");
    engine.Frame(0.02f);
  }
  state.counters["objects"] = n;
}
BENCHMARK(BM_SceneReload)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
