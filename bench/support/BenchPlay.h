#pragma once
// A stretch of play under the autopilot, frame by frame, with what each frame cost.
#include <vector>

#include "support/BenchGame.h"

namespace quembly::bench {

// operator new calls in this process so far (AllocationCount.cpp).
long long AllocationCount();

struct PlayRecord {
  // Per frame, in ms.
  std::vector<double> cpu;      // the main thread's CPU time for the whole frame
  std::vector<double> process;  // the process's CPU time (the GL driver's threads included)
  std::vector<double> wall;
  std::vector<double> physics;  // the physics steps (simulation and contact callbacks)
  std::vector<double> game;     // starts, FixedUpdate, Update, routines, LateUpdate, end of frame, destroys
  std::vector<double> ui;       // input events and the systems after LateUpdate (UI layout, audio)
  std::vector<double> render;   // the render stage (planning; drawing too when there is a window)
  std::vector<double> drawCalls, stateChanges;  // per drawn frame
  std::vector<qb::Engine::StageTimes> stages;   // per frame, as the engine timed them
  std::vector<double> allocations;              // operator new calls per frame
  int won = 0, lost = 0;
  double objects = 0, bodies = 0;  // at the end
};

// Opens a level script of `pieces` pieces a level and plays `frames` frames of 0.02 s under the
// autopilot (retries and next levels included), after a warm-up play scene that is not counted.
PlayRecord Play(BenchGame& game, int pieces, int frames);

}  // namespace quembly::bench
