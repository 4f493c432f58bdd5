// The game headless under the autopilot: 60 s of game time (3,000 frames of 0.02 s) on levels of
// 2, 12 and 1,000 pieces, from the opening of the play scene (the track's build, deaths, retries
// and next levels included). Reports the main thread's CPU time per frame and the stages' share:
//   cpu_*      the whole frame            wall_*     the same frames on the wall clock
//   physics_*  the physics steps alone
//   game_*     the game's own stages      ui_*       input events, UI layout and audio
//   render_*   render planning on the null renderer
//   allocs_*   heap allocations (operator new) per frame
#include <benchmark/benchmark.h>

#include "support/BenchPlay.h"

namespace {

using namespace quembly::bench;

constexpr int kFrames = 3000;

void Report(benchmark::State& state, const char* prefix, const std::vector<double>& v) {
  Spread s = SpreadOf(v);
  std::string p = prefix;
  state.counters[p + "_p50_ms"] = s.p50;
  state.counters[p + "_p99_ms"] = s.p99;
  state.counters[p + "_max_ms"] = s.max;
}

void BM_Play(benchmark::State& state) {
  const int pieces = static_cast<int>(state.range(0));
  BenchGame game;
  PlayRecord r;
  for (auto _ : state) r = Play(game, pieces, kFrames);
  Report(state, "cpu", r.cpu);
  Report(state, "wall", r.wall);
  state.counters["cpu_mean_ms"] = SpreadOf(r.cpu).mean;
  Report(state, "physics", r.physics);
  Report(state, "game", r.game);
  Report(state, "ui", r.ui);
  Report(state, "render", r.render);
  // Where the slowest 1% of frames go: each stage's mean over the frames at or above the p99.
  const double p99 = SpreadOf(r.cpu).p99;
  qb::Engine::StageTimes sum;
  int slow = 0;
  for (std::size_t i = 0; i < r.cpu.size(); ++i) {
    if (r.cpu[i] < p99) continue;
    const qb::Engine::StageTimes& t = r.stages[i];
    ++slow;
    sum.sceneLoad += t.sceneLoad, sum.input += t.input, sum.starts += t.starts, sum.fixedUpdate += t.fixedUpdate;
    sum.physics += t.physics, sum.update += t.update, sum.routines += t.routines, sum.lateUpdate += t.lateUpdate;
    sum.afterLate += t.afterLate, sum.render += t.render, sum.endOfFrame += t.endOfFrame, sum.destroys += t.destroys;
  }
  if (slow > 0) {
    const double k = 1e3 / slow;
    for (auto [name, v] : {std::pair{"scene_load", sum.sceneLoad},
                           {"input", sum.input},
                           {"starts", sum.starts},
                           {"fixed_update", sum.fixedUpdate},
                           {"physics", sum.physics},
                           {"update", sum.update},
                           {"routines", sum.routines},
                           {"late_update", sum.lateUpdate},
                           {"after_late", sum.afterLate},
                           {"render", sum.render},
                           {"end_of_frame", sum.endOfFrame},
                           {"destroys", sum.destroys}})
      state.counters[std::string("slowest_") + name + "_ms"] = v * k;
  }
  Spread allocations = SpreadOf(r.allocations);
  state.counters["allocs_p50"] = allocations.p50;
  state.counters["allocs_p99"] = allocations.p99;
  state.counters["allocs_mean"] = allocations.mean;
  state.counters["frames"] = static_cast<double>(r.cpu.size());
  state.counters["won"] = r.won;
  state.counters["lost"] = r.lost;
  state.counters["objects"] = r.objects;
  state.counters["bodies"] = r.bodies;
}
BENCHMARK(BM_Play)->ArgName("pieces")->Arg(2)->Arg(12)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
