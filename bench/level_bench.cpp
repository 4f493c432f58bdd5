// Level building and the running level, headless on the real play scene.
//   BM_BuildScriptedLevel   laying out a long scripted level: per piece and per frame of the build
//   BM_RunningLevel         one frame of play (runner, physics, hazards, UI, render planning) on a
//                           level of N pieces
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "content/Catalogue.h"
#include "content/Scenes.h"
#include "gameplay/GameManager.h"
#include "gameplay/PreferenceKeys.h"
#include "level/PrefabSpawner.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/RecordingAudioDevice.h"
#include "platform/device/RecordingDevice.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/World.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UiSystem.h"

namespace {

using namespace quembly;

// The play scene's services, as the headless game runs them.
struct Game {
  qb::MemoryPreferenceStore store;
  qb::RecordingDevice device;
  qb::Engine engine;
  qb::PhysicsWorld physics{engine};
  qb::NullRenderer renderer;
  qb::RenderSystem render{engine, renderer};
  qb::UiSystem ui{engine};
  qb::RecordingAudioDevice audio;
  qb::AudioSystem audioSystem{engine, audio};

  Game() {
    qb::Log::SetLevel(qb::LogLevel::Error);  // one line per piece would time the log
    qb::PlayerPrefs::Use(&store);
    qb::Device::Use(&device);
    GameManager::ResetCarriedOver();
    RegisterScenes();
  }
  ~Game() {
    engine.world().DestroyAll();
    qb::Device::Use(nullptr);
    qb::PlayerPrefs::Use(nullptr);
    qb::Log::SetLevel(qb::LogLevel::Info);
  }

  // A level of `pieces` pieces cycling through theme 0's slots (the runway left out).
  static std::string Script(int pieces) {
    std::string line;
    for (int i = 0; i < pieces; ++i) {
      int slot = 1 + i % (content::kPiecesPerTheme - 1);
      line += (i ? " " : "") + std::to_string(content::PieceIndex(0, slot));
    }
    return "title\n" + line;
  }

  void Open(int pieces) {
    qb::PlayerPrefs::SetString(keys::All_level_Txt, Script(pieces));
    qb::PlayerPrefs::SetInt(keys::Current_Level, 1);
    qb::PlayerPrefs::SetInt(keys::tutorial, 3);
    qb::SceneManager::LoadScene(kPlayScene);
  }
  bool Built(int pieces) const {
    PrefabSpawner* b = PrefabSpawner::Instance.get();
    return b && static_cast<int>(b->Generated_Platform_1.size()) == pieces;
  }
  // Frames until the whole level is down.
  int BuildAll(int pieces) {
    int frames = 0;
    do {
      engine.Frame(0.02f);
      ++frames;
    } while (!Built(pieces) && frames < pieces + 10);
    return frames;
  }
};

void BM_BuildScriptedLevel(benchmark::State& state) {
  const int pieces = static_cast<int>(state.range(0));
  Game game;
  // The first play scene of a process makes its fonts' textures and the content; not timed.
  game.Open(1);
  game.BuildAll(1);
  game.engine.world().DestroyAll();
  double seconds = 0;
  long long frames = 0;
  for (auto _ : state) {
    game.Open(pieces);
    auto start = std::chrono::steady_clock::now();
    frames += game.BuildAll(pieces);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    game.engine.world().DestroyAll();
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
  Game game;
  game.Open(pieces);
  game.BuildAll(pieces);
  GameManager::Instance->GamePlay();
  game.engine.RunFrames(25);  // the panels' fades are over
  for (auto _ : state) {
    game.engine.Frame(0.02f);
    // A lost level would stand still; put the runner back on its feet so every frame is play.
    if (GameManager::Instance->GameEnded) {
      state.PauseTiming();
      GameManager::Instance->Retry();
      game.BuildAll(pieces);
      GameManager::Instance->GamePlay();
      state.ResumeTiming();
    }
  }
  state.counters["objects"] = static_cast<double>(game.engine.world().Objects().size());
  state.counters["bodies"] = game.physics.simulatedObjectCount();
  state.counters["mesh_draws"] = game.render.stats().meshDraws;
}
BENCHMARK(BM_RunningLevel)->Arg(12)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace
