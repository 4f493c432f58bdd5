#pragma once
// The game as the benchmarks run it: the play scene with its real services (physics, UI,
// the null renderer or the GL renderer into an offscreen window, preferences in memory, a
// recording device that is offline), driven frame by frame with scripted input.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"

namespace qb {
class PhysicsWorld;
class RenderSystem;
}  // namespace qb

namespace quembly::bench {

struct BenchGameDef {
  bool render = false;     // GL renderer into an offscreen 540 x 960 window; else the null renderer
  int shadows = 2;         // shadow quality: 0 off, 1 hard, 2 soft
  int msaaSamples = -1;    // -1: the window's default
  int shadowMapSize = -1;  // -1: the renderer's default
  std::uint32_t seed = 1234;
};

class BenchGame {
 public:
  explicit BenchGame(BenchGameDef def = {});
  ~BenchGame();
  BenchGame(const BenchGame&) = delete;
  BenchGame& operator=(const BenchGame&) = delete;

  // False when drawing was asked for and no GL ES 3.0 context could be made.
  bool ok() const;
  bool drawing() const;
  qb::Engine& engine();
  qb::PhysicsWorld& physics();
  qb::RenderSystem& render();
  qb::ScriptedInput& input();

  // A level script whose every level has `pieces` pieces (cycling through its theme's slots,
  // the runway left out), for `levels` levels.
  static std::string Script(int pieces, int levels = 40);
  // Stores that script, level 1 and the tutorial as done, and loads the play scene at the next frame.
  void OpenPlay(int pieces);
  // One frame of 0.02 s. Drawing frames end with glFinish, so the picture is in the time.
  void Frame();
  // Whether the level builder has placed all `pieces` pieces.
  static bool Built(int pieces);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// CPU time of the calling thread, and of the whole process (the GL driver's threads included), in ms.
double ThreadCpuMs();
double ProcessCpuMs();
double WallMs();

struct Spread {
  double p50 = 0, p99 = 0, max = 0, mean = 0;
  std::size_t count = 0;
};
Spread SpreadOf(std::vector<double> values);

// Peak resident memory of this process so far (VmHWM), in MB.
double PeakResidentMB();

}  // namespace quembly::bench
