// Everything going down at once: a 12-piece level whose every obstacle the hole has just let go
// of, all falling through the track together, headless on the real play scene.
//   BM_AllObstaclesFalling   one frame (game, physics, render planning on the null renderer)
//                            while every obstacle falls, from the release to a second later
#include <benchmark/benchmark.h>

#include <chrono>

#include "gameplay/GameManager.h"
#include "common/Tags.h"
#include "level/TrackStreamer.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "support/BenchGame.h"

namespace {

using namespace quembly;

constexpr int kPieces = 12;

// Opens the level, lays the whole track and starts the run. `wholeTrack`: every piece stays
// alive, not only the stretch the track streamer keeps around the camera.
void Open(bench::BenchGame& game, bool wholeTrack) {
  game.OpenPlay(kPieces);
  for (int i = 0; i < kPieces + 10 && !bench::BenchGame::Built(kPieces); ++i) game.Frame();
  if (wholeTrack)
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

void BM_AllObstaclesFalling(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  const bool wholeTrack = state.range(1) != 0;
  bench::BenchGame game;
  int released = 0;
  double seconds = 0;
  long long timed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    game.engine().world().DestroyAll();
    Open(game, wholeTrack);
    released = ReleaseAll();
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) game.Frame();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    timed += frames;
  }
  state.counters["ms_per_frame"] = seconds * 1e3 / static_cast<double>(timed);
  state.counters["falling"] = released;
  state.counters["bodies"] = game.physics().simulatedObjectCount();
}
// Frames timed from the release on (5: the first, heaviest ones, with every body just switched to
// dynamic; 50: a second of falling), on the stretch of track alive around the camera (0) or on
// the whole level (1).
BENCHMARK(BM_AllObstaclesFalling)
    ->ArgsProduct({{5, 50}, {0, 1}})
    ->ArgNames({"frames", "whole"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
