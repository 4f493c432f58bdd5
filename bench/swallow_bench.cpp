// Everything going down at once: a level whose every obstacle the hole has just let go of, all
// falling through the track together, headless on the real play scene. 12 pieces hold about 128
// obstacles, 200 pieces about 2,200: a flat cost per body gives both the same per_body_us.
//   BM_AllObstaclesFalling   one frame (game, physics, render planning on the null renderer)
//                            while every obstacle falls, from the release to a second later
//     ms_per_frame, cpu_ms_per_frame  the falling frames, on the wall clock and the main thread's CPU
//     rest_ms_per_frame      as many frames of the same scene just before the release
//     per_body_us            what one falling body adds to a frame: (falling - rest) / falling, the
//                            median over the runs of each run's own difference (a run's rest frames
//                            are timed just before its falling ones, so what the machine's load does
//                            to both cancels out)
//     frame_per_body_us      the median run's falling frame over the falling bodies
//   BM_AllObstaclesSunk      the same release, timed only from 0.9 s on, when the obstacles have
//                            dropped wholly below the track and nothing is left for them to meet
//                            but the score volume, for 15 frames (before the first one scored is
//                            removed); then the same track with every obstacle gone, as the base
//     sunk_per_body_us       what one sunk body adds to a frame: (sunk - bare) / bodies, medians
//     standing_per_body_us   what one obstacle standing on the track adds: (rest - bare) / bodies
//     sunk_share             the share of the released obstacles on the sunk layer when timing starts
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/Layers.h"
#include "common/Tags.h"
#include "gameplay/GameManager.h"
#include "level/TrackStreamer.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "support/BenchGame.h"

namespace {

using namespace quembly;

// Opens the level, lays the whole track and starts the run; every piece stays alive, not only the
// stretch the track streamer keeps around the camera.
void Open(bench::BenchGame& game, int pieces) {
  game.OpenPlay(pieces);
  for (int i = 0; i < pieces + 10 && !bench::BenchGame::Built(pieces); ++i) game.Frame();
  if (auto* streamer = qb::FindObjectOfType<TrackStreamer>()) streamer->ahead = 1e6f;
  GameManager::Instance->GamePlay();
  // One frame for the streamer to wake the pieces, one for their obstacles to start standing.
  game.Frame();
  game.Frame();
}

// Lets go of every obstacle as the hole and its throat do: a dynamic body of mass 20 with
// gravity, a collider that no longer meets the track, and the hole's push.
int ReleaseAll() {
  int n = 0;
  for (qb::GameObject* o : qb::GameObject::FindGameObjectsWithTag(tags::Obstacle)) {
    auto* rb = o->GetComponent<qb::Rigidbody>();
    if (!rb) continue;
    rb->SetKinematic(false);
    rb->SetUseGravity(true);
    rb->SetMass(20);
    if (auto* c = o->GetComponent<qb::Collider>()) c->SetTrigger(true);
    rb->AddForce(qb::Vector3{o->transform()->position().x < 0 ? 800.0f : -800.0f, 0, 6000});
    ++n;
  }
  return n;
}

// Runs `n` frames: the main thread's CPU time they took, in ms.
double CpuOfFrames(bench::BenchGame& game, int n) {
  const double began = bench::ThreadCpuMs();
  for (int i = 0; i < n; ++i) game.Frame();
  return bench::ThreadCpuMs() - began;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

void BM_AllObstaclesFalling(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  const int pieces = static_cast<int>(state.range(1));
  bench::BenchGame game;
  int released = 0;
  double wall = 0, cpu = 0, rest = 0;
  long long timed = 0;
  // Each run's own figures, for medians: one run that another process's burst of cache traffic
  // lands on moves a mean far more than the difference between the two sizes.
  std::vector<double> fallingRuns, addedRuns;
  for (auto _ : state) {
    state.PauseTiming();
    game.engine().world().DestroyAll();
    Open(game, pieces);
    const double restRun = CpuOfFrames(game, frames);
    rest += restRun;
    released = ReleaseAll();
    state.ResumeTiming();
    double w0 = bench::WallMs(), c0 = bench::ThreadCpuMs();
    for (int i = 0; i < frames; ++i) game.Frame();
    wall += bench::WallMs() - w0;
    const double cpuRun = bench::ThreadCpuMs() - c0;
    cpu += cpuRun;
    timed += frames;
    fallingRuns.push_back(cpuRun / frames);
    addedRuns.push_back((cpuRun - restRun) / frames);
  }
  const double n = static_cast<double>(timed);
  state.counters["ms_per_frame"] = wall / n;
  state.counters["cpu_ms_per_frame"] = cpu / n;
  state.counters["rest_ms_per_frame"] = rest / n;
  if (released > 0) {
    state.counters["per_body_us"] = Median(addedRuns) * 1e3 / released;
    state.counters["frame_per_body_us"] = Median(fallingRuns) * 1e3 / released;
  }
  state.counters["falling"] = released;
  state.counters["bodies"] = game.physics().simulatedObjectCount();
}
void BM_AllObstaclesSunk(benchmark::State& state) {
  const int pieces = static_cast<int>(state.range(0));
  constexpr int kFrames = 15;
  constexpr int kSinking = 45;  // 0.9 s: every obstacle let go of is below the track by then
  bench::BenchGame game;
  int released = 0, sunk = 0;
  std::vector<double> sunkRuns, restRuns, bareRuns;
  for (auto _ : state) {
    state.PauseTiming();
    game.engine().world().DestroyAll();
    Open(game, pieces);
    restRuns.push_back(CpuOfFrames(game, kFrames) / kFrames);
    released = ReleaseAll();
    for (int i = 0; i < kSinking; ++i) game.Frame();
    sunk = 0;
    for (qb::GameObject* o : qb::GameObject::FindGameObjectsWithTag(tags::Obstacle))
      if (o->layer == layers::Sunk) ++sunk;
    state.ResumeTiming();
    sunkRuns.push_back(CpuOfFrames(game, kFrames) / kFrames);
    state.PauseTiming();
    for (qb::GameObject* o : qb::GameObject::FindGameObjectsWithTag(tags::Obstacle)) qb::Destroy(o);
    game.Frame();
    game.Frame();
    bareRuns.push_back(CpuOfFrames(game, kFrames) / kFrames);
    state.ResumeTiming();
  }
  const double frame = Median(sunkRuns), still = Median(restRuns), bare = Median(bareRuns);
  state.counters["sunk_ms_per_frame"] = frame;
  state.counters["rest_ms_per_frame"] = still;
  state.counters["bare_ms_per_frame"] = bare;
  if (released > 0) {
    state.counters["sunk_per_body_us"] = (frame - bare) * 1e3 / released;
    state.counters["standing_per_body_us"] = (still - bare) * 1e3 / released;
    state.counters["sunk_share"] = static_cast<double>(sunk) / released;
  }
  state.counters["falling"] = released;
}

// Frames timed from the release on (5: the first, heaviest ones, with every body just switched to
// dynamic; 50: a second of falling), on levels of 12 and 200 pieces.
// QUEMBLY_BENCH_QUICK (scripts/bench quick): the second of falling only, fewer times (but enough
// that another process's burst on a loaded machine moves neither median: the ratio of the two
// sizes is the figure read). The small level is timed three times as often: what its 117 bodies
// add to a frame is a tenth of a millisecond or less, so the noise of a run weighs far more on it,
// and its runs are short.
const bool kQuick = std::getenv("QUEMBLY_BENCH_QUICK") != nullptr;
const std::vector<std::int64_t> kFallingFrames =
    kQuick ? std::vector<std::int64_t>{50} : std::vector<std::int64_t>{5, 50};
BENCHMARK(BM_AllObstaclesFalling)
    ->ArgsProduct({kFallingFrames, {12}})
    ->ArgNames({"frames", "pieces"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kQuick ? 45 : 60);
BENCHMARK(BM_AllObstaclesFalling)
    ->ArgsProduct({kFallingFrames, {200}})
    ->ArgNames({"frames", "pieces"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kQuick ? 15 : 20);
BENCHMARK(BM_AllObstaclesSunk)
    ->Arg(12)
    ->Arg(200)
    ->ArgNames({"pieces"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kQuick ? 8 : 20);

}  // namespace
