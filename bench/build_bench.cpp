// Laying a level's track out, one piece per frame, headless on the real play scene:
//   place_piece_us    what placing one piece adds to a frame (build frames less idle frames)
//   frame_p50/p99/max the main thread's CPU time per frame while the track goes down, the
//                     scene's opening frame included (alone: open_frame_ms); wall_p99/max the
//                     same frames on the wall clock
// A level of 1,000 pieces is a thousand build frames; none of them may stall the game.
#include <benchmark/benchmark.h>

#include "level/PrefabSpawner.h"
#include "platform/engine/World.h"
#include "support/BenchGame.h"

namespace {

using namespace quembly::bench;

void BM_Build(benchmark::State& state) {
  const int pieces = static_cast<int>(state.range(0));
  BenchGame game;
  // The first play scene of a process makes fonts' textures and generated content.
  game.OpenPlay(2);
  for (int i = 0; i < 10; ++i) game.Frame();
  game.engine().world().DestroyAll();

  std::vector<double> build, buildWall, pieceFrames, idle;
  double open = 0;
  for (auto _ : state) {
    game.OpenPlay(pieces);
    double t0 = ThreadCpuMs(), w0 = WallMs();
    game.Frame();
    open = ThreadCpuMs() - t0;
    build.push_back(open);
    buildWall.push_back(WallMs() - w0);
    while (!BenchGame::Built(pieces) && static_cast<int>(pieceFrames.size()) < pieces + 10) {
      t0 = ThreadCpuMs(), w0 = WallMs();
      game.Frame();
      build.push_back(ThreadCpuMs() - t0);
      buildWall.push_back(WallMs() - w0);
      pieceFrames.push_back(build.back());
    }
    for (int i = 0; i < 100; ++i) {
      t0 = ThreadCpuMs();
      game.Frame();
      idle.push_back(ThreadCpuMs() - t0);
    }
  }
  Spread b = SpreadOf(build), bw = SpreadOf(buildWall), i = SpreadOf(idle);
  state.counters["pieces"] = pieces;
  state.counters["build_frames"] = static_cast<double>(pieceFrames.size());
  state.counters["open_frame_ms"] = open;
  state.counters["frame_p50_ms"] = b.p50;
  state.counters["frame_p99_ms"] = b.p99;
  state.counters["frame_max_ms"] = b.max;
  state.counters["wall_p99_ms"] = bw.p99;
  state.counters["wall_max_ms"] = bw.max;
  state.counters["idle_frame_ms"] = i.mean;
  state.counters["place_piece_us"] = (SpreadOf(pieceFrames).mean - i.mean) * 1e3;
  qb::World& world = game.engine().world();
  state.counters["objects"] = static_cast<double>(world.Objects().size());
  state.counters["components"] = static_cast<double>(world.ComponentCount());
  state.counters["fixed_updaters"] = static_cast<double>(world.StageWalkSize(qb::kStageFixedUpdate));
  state.counters["updaters"] = static_cast<double>(world.StageWalkSize(qb::kStageUpdate));
  state.counters["late_updaters"] = static_cast<double>(world.StageWalkSize(qb::kStageLateUpdate));
}
BENCHMARK(BM_Build)->ArgName("pieces")->Arg(12)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
