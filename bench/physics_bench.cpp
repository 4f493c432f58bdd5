// One fixed physics step of a level-sized scene: kinematic obstacles resting on a track
// of 12 static pieces, with 30 dynamic ones falling from above (put back up before they
// land, so they are always in the air).
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace {

using namespace qb;

constexpr int kPieces = 12;
constexpr float kPieceLength = 10;
constexpr float kTrackWidth = 8;
constexpr int kFalling = 30;
constexpr int kAcross = 12;

// The engine is declared before the physics world because members are built in order and the
// physics world takes the engine in its constructor.
struct TrackScene {
  Engine engine;
  PhysicsWorld physics{engine};
  std::vector<GameObject*> falling;
  GameObject* hole = nullptr;

  explicit TrackScene(int resting) {
    for (int i = 0; i < kPieces; ++i) {
      GameObject* piece = GameObject::Create("Piece");
      // A box 1 high centred at y -0.5 has its top at y 0. Piece i covers z from 10i to 10(i + 1),
      // so the twelve join into a track from 0 to 120.
      piece->transform()->SetPosition({0, -0.5f, kPieceLength * (static_cast<float>(i) + 0.5f)});
      piece->AddComponent<BoxCollider>(Vector3{kTrackWidth, 1, kPieceLength});
    }
    // Rounds up so that a part-filled last row still counts. 300 obstacles make 25 rows 4.48
    // apart; 3000 make 250 rows 0.448 apart, still more than the 0.4 box depth, so rows don't
    // overlap.
    int rows = (resting + kAcross - 1) / kAcross;
    float along = (kPieces * kPieceLength - 8) / static_cast<float>(rows);
    for (int j = 0; j < resting; ++j) {
      GameObject* o = GameObject::Create("Obstacle");
      o->tag = "Obstacle";
      o->transform()->SetPosition(
          {-3.3f + 0.6f * static_cast<float>(j % kAcross), 0.2f, 4 + along * static_cast<float>(j / kAcross)});
      o->AddComponent<BoxCollider>(Vector3{0.4f, 0.4f, 0.4f});
      auto* rb = o->AddComponent<Rigidbody>();
      rb->SetKinematic(true);
      rb->SetUseGravity(false);
    }
    for (int k = 0; k < kFalling; ++k) {
      GameObject* o = GameObject::Create("Falling");
      o->AddComponent<BoxCollider>(Vector3{0.4f, 0.4f, 0.4f});
      o->AddComponent<Rigidbody>()->SetMass(20);
      falling.push_back(o);
    }
    PutFallingBack();
    engine.RunFrames(1);  // everything joins the simulation
  }

  void PutFallingBack() {
    for (int k = 0; k < kFalling; ++k) {
      falling[k]->transform()->SetPosition({-3.0f + 0.2f * static_cast<float>(k), 8, 4.0f * static_cast<float>(k)});
      // Without this reset the speed would carry over: after one second at about 10 units/s, the
      // next second would cover about 15 units and reach the track.
      falling[k]->GetComponent<Rigidbody>()->SetVelocity({});
    }
  }
};

void StepTrack(benchmark::State& state, bool movingHole) {
  TrackScene scene(static_cast<int>(state.range(0)));
  if (movingHole) {
    scene.hole = GameObject::Create("Hole");
    scene.hole->AddComponent<BoxCollider>(Vector3{2, 1, 2})->SetTrigger(true);
  }
  int steps = 0;
  float z = 0;
  for (auto _ : state) {
    if (scene.hole) {
      // The hole moves 0.1 per step and starts again from 0 once past the track's end at 120, so
      // it keeps meeting new obstacles.
      z = z > kPieces * kPieceLength ? 0 : z + 0.1f;
      scene.hole->transform()->SetPosition({0, 0.2f, z});
    }
    // Steps the physics directly instead of running an engine frame, so the rest of the frame loop
    // stays out of the time.
    scene.physics.PhysicsStep(0.02f);
    if (++steps % 50 == 0) {  // a second of falling is about 5 units: never reaching the track
      state.PauseTiming();
      scene.PutFallingBack();
      state.ResumeTiming();
    }
  }
  state.counters["objects"] = scene.physics.simulatedObjectCount();
}

void BM_PhysicsStepRestingObstacles(benchmark::State& state) { StepTrack(state, false); }
void BM_PhysicsStepWithMovingHole(benchmark::State& state) { StepTrack(state, true); }

BENCHMARK(BM_PhysicsStepRestingObstacles)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStepWithMovingHole)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
