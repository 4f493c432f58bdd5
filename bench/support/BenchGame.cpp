/*
 * Puts a whole game under a benchmark's control, steps it one frame at a time, and supplies the
 * clocks and statistics used to measure it. The constructor changes process-wide settings (log
 * level, shadow quality, piece cap) before it starts the services; the destructor sets them back
 * once the services are gone, so two of these should not overlap. OpenPlay only stores preferences
 * and asks for the scene, so Frame has to run before Built can turn true.
 */
#include "support/BenchGame.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "app/Services.h"
#include "common/GameSettings.h"
#include "common/PreferenceKeys.h"
#include "content/Catalogue.h"
#include "content/Scenes.h"
#include "gameplay/GameManager.h"
#include "level/PrefabSpawner.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/RecordingAudioDevice.h"
#include "platform/device/RecordingDevice.h"
#include "platform/engine/Scene.h"
#include "platform/engine/World.h"
#include "platform/log/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/ui/UiSystem.h"

namespace quembly::bench {

struct BenchGame::Parts {
  std::unique_ptr<Services> services;
  qb::ScriptedInput input;
  bool wantedRender = false;
  int savedShadows = 0;
  std::size_t savedMaxPieces = 0;
};

BenchGame::BenchGame(BenchGameDef def) : parts_(std::make_unique<Parts>()) {
  Parts& p = *parts_;
  qb::Log::SetLevel(qb::LogLevel::Error);  // a line per piece or per event would time the log
  GameManager::ResetCarriedOver();
  // The benchmarks time tracks of a thousand pieces, twice the game's cap.
  p.savedMaxPieces = GameSettings::Current().maxLevelPieces;
  GameSettings::Current().maxLevelPieces = 2000;
  p.savedShadows = qb::QualitySettings::shadows();
  qb::QualitySettings::SetShadows(def.shadows);
  ServicesDef services = ServicesDef::For(ServicesKind::Bench);
  services.engine.seed = def.seed;
  p.wantedRender = def.render;
  if (def.render) {
    // The last argument, 0, keeps a driver already set in the environment. This has to come before
    // the services start, since they open the window.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    services.display = ServicesDef::Display::Offscreen;
    services.window.vsync = false;
    // Zero is passed on as a real sample count here, while a shadow map size of zero leaves the
    // default in place.
    if (def.msaaSamples >= 0) services.window.msaaSamples = def.msaaSamples;
    if (def.shadowMapSize > 0) services.renderer.shadowMapSize = def.shadowMapSize;
  }
  p.services = std::make_unique<Services>(std::move(services));
  p.services->Start();
  p.services->engine().SetInputSource(&p.input);
  RegisterScenes();
  // As the game does: the play scene's drawn content is made on a worker from the start.
  qb::SceneManager::Prepare(kPlayScene);
}

BenchGame::~BenchGame() {
  Parts& p = *parts_;
  // The services go first: their engine holds a pointer to the scripted input, which is declared
  // after them in Parts and would otherwise be destroyed before them.
  p.services.reset();
  qb::QualitySettings::SetShadows(p.savedShadows);
  GameSettings::Current().maxLevelPieces = p.savedMaxPieces;
  GameManager::ResetCarriedOver();
  qb::Log::SetLevel(qb::LogLevel::Info);
}

bool BenchGame::ok() const { return !parts_->wantedRender || parts_->services->window(); }
bool BenchGame::drawing() const { return parts_->services->window() != nullptr; }
qb::Engine& BenchGame::engine() { return parts_->services->engine(); }
qb::PhysicsWorld& BenchGame::physics() { return parts_->services->physics(); }
qb::RenderSystem& BenchGame::render() { return parts_->services->render(); }
qb::ScriptedInput& BenchGame::input() { return parts_->input; }

std::string BenchGame::Script(int pieces, int levels) {
  std::string script = "bench";
  for (int level = 1; level <= levels; ++level) {
    // Levels 1 to 4 take themes 0 to 3, and level 5 starts again at theme 0.
    int theme = (level - 1) % 4;
    std::string line;
    for (int i = 0; i < pieces; ++i) {
      // Runs from 1 to kPiecesPerTheme - 1 and wraps, so slot 0 is never used.
      int slot = 1 + i % (content::kPiecesPerTheme - 1);
      if (i) line += ' ';
      line += std::to_string(content::PieceIndex(theme, slot));
    }
    // The header word takes the first line, so level n is the nth line after it.
    script += "\n" + line;
  }
  return script;
}

void BenchGame::OpenPlay(int pieces) {
  qb::PlayerPrefs::SetString(keys::All_level_Txt, Script(pieces));
  qb::PlayerPrefs::SetInt(keys::Current_Level, 1);
  qb::PlayerPrefs::SetInt(keys::tutorial, 3);
  qb::SceneManager::LoadScene(kPlayScene);
}

void BenchGame::Frame() {
  parts_->services->engine().Frame(0.02f);
  if (drawing()) glFinish();
}

// False as well while no spawner exists, so it can be polled from the first frame on.
bool BenchGame::Built(int pieces) {
  PrefabSpawner* b = PrefabSpawner::Instance.get();
  return b && static_cast<int>(b->Generated_Platform_1.size()) >= pieces;
}

namespace {
double ClockMs(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  // 2 s and 500,000,000 ns give 2000 + 500 = 2500 ms.
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}
}  // namespace

double ThreadCpuMs() { return ClockMs(CLOCK_THREAD_CPUTIME_ID); }
double ProcessCpuMs() { return ClockMs(CLOCK_PROCESS_CPUTIME_ID); }
double WallMs() { return ClockMs(CLOCK_MONOTONIC); }

// Takes its own copy because it sorts. An empty input returns all zeros, which also avoids
// dividing by zero for the mean.
Spread SpreadOf(std::vector<double> v) {
  Spread s;
  s.count = v.size();
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  auto at = [&](double q) {
    // Nearest rank, with no interpolation. For 100 values, p99 is at 0.99 * 99 + 0.5 = 98.51, so
    // index 98, the second largest; for 10 values it is index 9, the same as max.
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5))];
  };
  s.p50 = at(0.5);
  s.p99 = at(0.99);
  s.max = v.back();
  double sum = 0;
  for (double x : v) sum += x;
  s.mean = sum / static_cast<double>(v.size());
  return s;
}

double PeakResidentMB() {
  std::ifstream f("/proc/self/status");
  std::string key;
  while (f >> key) {
    if (key == "VmHWM:") {
      double kb = 0;
      f >> kb;
      return kb / 1024.0;
    }
    // Drops the rest of the line, with key as scratch space, so the next read starts at a field
    // name.
    std::getline(f, key);
  }
  return 0;
}

}  // namespace quembly::bench
