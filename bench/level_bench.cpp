// Level building and the running level, headless on the real play scene.
//   BM_BuildScriptedLevel   laying out a long scripted level: per piece and per frame of the build
//   BM_RunningLevel         one frame of play (runner, physics, hazards, UI, render planning) on a
//                           level of N pieces
#include <benchmark/benchmark.h>

#include <chrono>

#include "gameplay/GameManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderSystem.h"
#include "support/BenchGame.h"

namespace {

using namespace quembly;
using bench::BenchGame;

// Frames until the whole level of `pieces` is down.
int BuildAll(BenchGame& game, int pieces) {
  int frames = 0;
  do {
    game.Frame();
    ++frames;
  } while (!BenchGame::Built(pieces) && frames < pieces + 10);
  return frames;
}

void BM_BuildScriptedLevel(benchmark::State& state) {
  const int pieces = static_cast<int>(state.range(0));
  BenchGame game;
  // The first play scene of a process makes its fonts' textures and the content; not timed.
  game.OpenPlay(1);
  BuildAll(game, 1);
  game.engine().world().DestroyAll();
  double seconds = 0;
  long long frames = 0;
  for (auto _ : state) {
    game.OpenPlay(pieces);
    auto start = std::chrono::steady_clock::now();
    frames += BuildAll(game, pieces);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    game.engine().world().DestroyAll();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * pieces);
  state.counters["us_per_piece"] = seconds * 1e6 / static_cast<double>(state.iterations() * pieces);
  state.counters["ms_per_build_frame"] = seconds * 1e3 / static_cast<double>(frames);
  state.counters["build_frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}
// A long build is seconds of work; one pass measures it well enough.
BENCHMARK(BM_BuildScriptedLevel)->Arg(12)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RunningLevel(benchmark::State& state) {
  const int pieces = static_cast<int>(state.range(0));
  BenchGame game;
  game.OpenPlay(pieces);
  BuildAll(game, pieces);
  GameManager::Instance->GamePlay();
  game.engine().RunFrames(25);  // the panels' fades are over
  for (auto _ : state) {
    game.engine().Frame(0.02f);
    // A lost level would stand still; put the runner back on its feet so every frame is play.
    if (GameManager::Instance->GameEnded) {
      state.PauseTiming();
      GameManager::Instance->Retry();
      BuildAll(game, pieces);
      GameManager::Instance->GamePlay();
      state.ResumeTiming();
    }
  }
  state.counters["objects"] = static_cast<double>(game.engine().world().Objects().size());
  state.counters["bodies"] = game.physics().simulatedObjectCount();
  state.counters["mesh_draws"] = game.render().stats().meshDraws;
}
BENCHMARK(BM_RunningLevel)->Arg(12)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace
