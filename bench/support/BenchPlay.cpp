/*
 * Warms the game up, then plays it under the autopilot, reading the allocation count and three
 * clocks just before and after each frame. The engine's own stage times are then grouped into
 * physics, game, UI and render. Object and body counts are taken once, after the last frame.
 */
#include "support/BenchPlay.h"

#include "app/Autopilot.h"
#include "platform/engine/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderSystem.h"

namespace quembly::bench {

PlayRecord Play(BenchGame& game, int pieces, int frames) {
  // The first play scene of a process makes its fonts' textures and generated content.
  game.OpenPlay(2);
  for (int i = 0; i < 10; ++i) game.Frame();
  game.engine().world().DestroyAll();

  PlayRecord r;
  // Reserved ahead because cpu and process are appended to before the later clocks are read, so a
  // reallocation would count as frame time.
  for (auto* v : {&r.cpu, &r.process, &r.wall, &r.physics, &r.game, &r.ui, &r.render})
    v->reserve(static_cast<std::size_t>(frames));
  Autopilot pilot(game.input());
  game.OpenPlay(pieces);
  qb::Engine& engine = game.engine();
  engine.SetStageTiming(true);
  for (int f = 0; f < frames; ++f) {
    // Runs before the readings start, so the pilot's own work here is not charged to the frame.
    pilot.BeforeFrame();
    long long a0 = AllocationCount();
    double c0 = ThreadCpuMs(), p0 = ProcessCpuMs(), w0 = WallMs();
    game.Frame();
    r.allocations.push_back(static_cast<double>(AllocationCount() - a0));
    r.cpu.push_back(ThreadCpuMs() - c0);
    r.process.push_back(ProcessCpuMs() - p0);
    r.wall.push_back(WallMs() - w0);
    const qb::Engine::StageTimes& t = engine.lastStageTimes();
    r.stages.push_back(t);
    r.physics.push_back(t.physics * 1e3);
    r.game.push_back(
        (t.sceneLoad + t.starts + t.fixedUpdate + t.update + t.routines + t.lateUpdate + t.endOfFrame + t.destroys) *
        1e3);
    r.ui.push_back((t.input + t.afterLate) * 1e3);
    r.render.push_back(t.render * 1e3);
    // Without a window these two lists stay empty rather than filling with zeros.
    if (game.drawing()) {
      const qb::RenderStats& s = game.render().stats();
      r.drawCalls.push_back(s.drawCalls);
      r.stateChanges.push_back(s.stateChanges);
    }
    for (const LevelOutcome& o : pilot.TakeOutcomes()) (o.won ? r.won : r.lost)++;
  }
  engine.SetStageTiming(false);
  r.objects = static_cast<double>(engine.world().Objects().size());
  r.bodies = game.physics().simulatedObjectCount();
  return r;
}

}  // namespace quembly::bench
