#include "app/GameApp.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <SDL2/SDL.h>

#include "app/Autopilot.h"
#include "app/Icon.h"
#include "app/Validator.h"
#include "content/Scenes.h"
#include "gameplay/GameManager.h"
#include "common/PreferenceKeys.h"
#include "common/GameSettings.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/RecordingAudioDevice.h"
#include "platform/audio/SdlMixerAudioDevice.h"
#include "platform/device/DesktopDevice.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/input/SdlInput.h"
#include "platform/log/Log.h"
#include "platform/engine/Scene.h"
#include "platform/net/HttpSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "app/BrowserPage.h"
#include "platform/prefs/BrowserPreferenceStore.h"
#endif
#include "platform/prefs/WriteReport.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/ui/UiSystem.h"
#include "platform/ads/AdNetwork.h"
#include "platform/notify/StoredNotificationScheduler.h"
#include "platform/remoteconfig/RemoteConfig.h"

#include <iostream>

namespace quembly {

std::string ResolveDataDir(const Options& options) {
  if (!options.dataDir.empty()) return options.dataDir;
  namespace fs = std::filesystem;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return (fs::path(xdg) / "quembly").string();
  const char* home = std::getenv("HOME");
  if (home && *home) return (fs::path(home) / ".local" / "share" / "quembly").string();
  return (fs::temp_directory_path() / "quembly").string();
}

namespace {

enum class Mode { Headless, Window, Screenshot };

// The saves: SQLite in the data folder, or the browser's own storage in the web build.
#ifdef __EMSCRIPTEN__
using StoreBackend = qb::BrowserPreferenceStore;
std::unique_ptr<StoreBackend> MakeStore(const std::string&) { return std::make_unique<StoreBackend>(); }
#else
using StoreBackend = qb::SqlitePreferenceStore;
std::unique_ptr<StoreBackend> MakeStore(const std::string& dataDir) { return std::make_unique<StoreBackend>(dataDir); }
#endif

// Everything the game stands on, made in dependency order and torn down in reverse: the
// world's objects go first, while every service their OnDestroy may touch still exists.
class Services {
 public:
  Services(const Options& options, Mode mode) : mode_(mode) {
    dataDir_ = ResolveDataDir(options);
    std::error_code ec;
    std::filesystem::create_directories(dataDir_, ec);
    // The validator runs one game after another: their logs stay in their folders.
    qb::Log::Configure(ec ? std::string() : dataDir_, !options.validate);
    if (ec) qb::Log::Errorf("data folder {} cannot be made ({}); saves stay in memory", dataDir_, ec.message());

    store_ = MakeStore(dataDir_);
    qb::PlayerPrefs::Use(store_.get());
    if (options.reportWritesFd >= 0) {
      reporting_ = std::make_unique<qb::WriteReportingStore>(*store_, options.reportWritesFd);
      qb::PlayerPrefs::Use(reporting_.get());
    }

    qb::DeviceOverrides overrides;
    overrides.offline = options.offline;
    overrides.dataFolder = dataDir_;
    if (options.memoryMB >= 0) overrides.systemMemoryMB = options.memoryMB;
    device_ = std::make_unique<qb::DesktopDevice>(overrides);
    qb::Device::Use(device_.get());

    qb::EngineDef def;
    def.dataDir = dataDir_;
    def.seed = options.seed;
    def.screenWidth = options.width;
    def.screenHeight = options.height;
    engine_ = std::make_unique<qb::Engine>(def);
    physics_ = std::make_unique<qb::PhysicsWorld>(*engine_);

    qb::HttpSettings http;
    http.offline = options.offline;
    http.caFile = options.caFile;
    http_ = std::make_unique<qb::HttpClient>(http);
    httpSystem_ = std::make_unique<qb::HttpSystem>(*engine_, *http_);

    if (mode != Mode::Headless) {
      qb::WindowDef wd;
      wd.width = options.width;
      wd.height = options.height;
      wd.offscreen = mode == Mode::Screenshot;
#ifdef __EMSCRIPTEN__
      // A phone's canvas at its pixel ratio has pixels too small for stair-stepped edges to show,
      // and multisampling it would cost a phone's browser several times the memory traffic.
      wd.msaaSamples = 0;
#endif
      window_ = qb::Window::Create(wd);
      if (window_) renderer_ = qb::GlRenderer::Create();
      if (!window_ || !renderer_) {
        qb::Log::Error("no OpenGL ES 3.0 window could be opened; running without one");
        renderer_.reset();
        window_.reset();
      } else {
        engine_->SetScreenSize(window_->drawableWidth(), window_->drawableHeight());
        input_.SetSizes(window_->windowWidth(), window_->windowHeight(), window_->drawableWidth(),
                        window_->drawableHeight());
        engine_->SetInputSource(&input_);
      }
    }
    if (!renderer_) renderer_ = std::make_unique<qb::NullRenderer>();
    renderSystem_ = std::make_unique<qb::RenderSystem>(*engine_, *renderer_, window_.get());
    // The ad network draws its banner and full-screen ads over the game, under the UI's
    // own overlay order: made after the render system and before the UI.
    qb::AdNetworkDef ads;
    ads.fill = options.offline ? qb::AdFill::Offline
                               : qb::ParseAdFill(options.ads).value_or(qb::AdFill::Fill);
    ads.loadTime = std::chrono::milliseconds(options.adLoadMs);
    ads.adLengthSeconds = static_cast<float>(options.adLengthSeconds);
    ads_ = std::make_unique<qb::AdNetwork>(*engine_, ads);
    // Made after the render system, so the UI joins it as its overlay.
    ui_ = std::make_unique<qb::UiSystem>(*engine_);
    qb::RemoteConfigDef config;
    config.url = GameSettings::Current().configUrl;
    config_ = std::make_unique<qb::RemoteConfig>(*engine_, config);
    qb::StoredNotificationDef reminders;
    reminders.folder = dataDir_;
    reminders_ = std::make_unique<qb::StoredNotificationScheduler>(reminders, engine_.get());
    qb::NotificationScheduler::Use(reminders_.get());

    if (mode == Mode::Window && window_) {
      auto mixer = std::make_unique<qb::SdlMixerAudioDevice>();
      if (mixer->Open()) audio_ = std::move(mixer);
    }
    if (!audio_) audio_ = std::make_unique<qb::RecordingAudioDevice>();
    audioSystem_ = std::make_unique<qb::AudioSystem>(*engine_, *audio_);
  }

  ~Services() {
    engine_->world().DestroyAll();
    audioSystem_.reset();
    audio_.reset();
    qb::NotificationScheduler::Use(nullptr);
    reminders_.reset();
    config_.reset();
    ui_.reset();
    ads_.reset();
    renderSystem_.reset();
    renderer_.reset();
    httpSystem_.reset();
    http_.reset();
    physics_.reset();
    engine_.reset();
    window_.reset();
    qb::Device::Use(nullptr);
    device_.reset();
    qb::PlayerPrefs::Use(nullptr);
    reporting_.reset();
    store_.reset();
  }

  qb::Engine& engine() { return *engine_; }
  const std::string& dataDir() const { return dataDir_; }
  qb::Window* window() { return window_.get(); }
  qb::RenderSystem& render() { return *renderSystem_; }
  qb::SdlInput& input() { return input_; }
  qb::AdNetwork& ads() { return *ads_; }
  bool quitRequested() const {
    return engine_->quitRequested() || device_->QuitRequested() || (window_ && window_->quitRequested());
  }

 private:
  Mode mode_;
  std::string dataDir_;
  std::unique_ptr<StoreBackend> store_;
  std::unique_ptr<qb::WriteReportingStore> reporting_;
  std::unique_ptr<qb::DesktopDevice> device_;
  std::unique_ptr<qb::Engine> engine_;
  std::unique_ptr<qb::PhysicsWorld> physics_;
  std::unique_ptr<qb::HttpClient> http_;
  std::unique_ptr<qb::HttpSystem> httpSystem_;
  std::unique_ptr<qb::Window> window_;
  std::unique_ptr<qb::Renderer> renderer_;
  std::unique_ptr<qb::RenderSystem> renderSystem_;
  std::unique_ptr<qb::AdNetwork> ads_;
  std::unique_ptr<qb::UiSystem> ui_;
  std::unique_ptr<qb::RemoteConfig> config_;
  std::unique_ptr<qb::StoredNotificationScheduler> reminders_;
  std::unique_ptr<qb::AudioDevice> audio_;
  std::unique_ptr<qb::AudioSystem> audioSystem_;
  qb::SdlInput input_;
};

// The autopilot's finger on the game in place of the window's pointer, and the lines it prints.
class Pilot {
 public:
  Pilot(Services& s, const Options& options, std::ostream* out) : services_(s), out_(out), levels_(options.autoplay) {
    AutopilotDef def;
    def.steer = options.autoplaySteer;
    autopilot_ = std::make_unique<Autopilot>(input_, def);
    s.engine().SetInputSource(&input_);
  }
  // Before each engine frame. A full-screen ad pauses the finger as it pauses a person.
  void BeforeFrame() {
    if (!services_.ads().IsCoveringGame()) autopilot_->BeforeFrame();
  }
  void AfterFrame() {
    for (const LevelOutcome& o : autopilot_->TakeOutcomes()) {
      outcomes_.push_back(o);
      if (out_) {
        *out_ << FormatOutcome(o) << "\n";
        out_->flush();
      }
    }
  }
  bool done() const { return levels_ > 0 && static_cast<int>(outcomes_.size()) >= levels_; }
  const std::vector<LevelOutcome>& outcomes() const { return outcomes_; }

 private:
  Services& services_;
  std::ostream* out_;
  int levels_;
  qb::ScriptedInput input_;
  std::unique_ptr<Autopilot> autopilot_;
  std::vector<LevelOutcome> outcomes_;
};

// A level that has not ended after this many frames (ten minutes of play) has stuck.
constexpr long long kFramesPerLevelBudget = 30000;

int RunAutoplay(Services& s, const Options& options) {
  Pilot pilot(s, options, &std::cout);
  long long sinceLast = 0;
  long long ran = 0;
  std::size_t seen = 0;
  while (!pilot.done() && !s.quitRequested() && (options.frames < 0 || ran < options.frames)) {
    pilot.BeforeFrame();
    s.engine().Frame(0.02f);
    pilot.AfterFrame();
    ++ran;
    if (pilot.outcomes().size() != seen) {
      seen = pilot.outcomes().size();
      sinceLast = 0;
    } else if (++sinceLast > kFramesPerLevelBudget) {
      std::printf("autoplay: no level ended within %lld frames; stopping\n", kFramesPerLevelBudget);
      return 1;
    }
  }
  int won = 0;
  for (const LevelOutcome& o : pilot.outcomes()) won += o.won ? 1 : 0;
  std::printf("%d won, %d lost\n", won, static_cast<int>(pilot.outcomes().size()) - won);
  qb::Log::Infof("autoplay ended after {} frames", ran);
  return 0;
}

int RunHeadless(Services& s, const Options& options) {
  if (options.autoplay > 0) return RunAutoplay(s, options);
  long long frames = options.frames < 0 ? 600 : options.frames;
  long long ran = 0;
  for (; ran < frames && !s.quitRequested(); ++ran) s.engine().Frame(0.02f);
  qb::Log::Infof("headless run ended after {} frames", ran);
  return 0;
}

void PumpWindow(Services& s) {
  qb::Window* w = s.window();
  w->PollEvents([&](const SDL_Event& e) {
    s.input().Handle(e);
    if (e.type == SDL_WINDOWEVENT) {
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) s.engine().SetFocus(true);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) s.engine().SetFocus(false);
    }
  });
  s.engine().SetScreenSize(w->drawableWidth(), w->drawableHeight());
  s.input().SetSizes(w->windowWidth(), w->windowHeight(), w->drawableWidth(), w->drawableHeight());
}

// The window's frame loop, one Step a frame: a plain loop on the desktop, the browser's own frame
// callback on the web (which has no loop of ours to block in).
class WindowLoop {
 public:
  using Clock = std::chrono::steady_clock;

  WindowLoop(Services& s, const Options& options)
      : s_(s), options_(options), last_(Clock::now()), opened_(last_),
        capture_(!options.screenshot.empty() && options.afterSeconds >= 0) {
    if (options.autoplay > 0) pilot_ = std::make_unique<Pilot>(s, options, &std::cout);
  }

  // Runs one frame; false once the loop should end (nothing was run then).
  bool Step() {
    if (s_.quitRequested() || (options_.frames >= 0 && frame_ >= options_.frames) || captureDone_ ||
        (pilot_ && pilot_->done()))
      return false;
    start_ = Clock::now();
    PumpWindow(s_);
    if (s_.quitRequested()) return false;
    // --screenshot with --after-seconds: the picture of the real window, then a clean exit.
    if (capture_ && !captureAsked_ && std::chrono::duration<double>(start_ - opened_).count() >= options_.afterSeconds) {
      captureAsked_ = true;
      s_.render().RequestScreenshot(options_.screenshot, [this](bool ok) {
        captureSaved_ = ok;
        captureDone_ = true;
      });
    }
    if (pilot_) pilot_->BeforeFrame();
    float dt = fixedDelta_ > 0 ? fixedDelta_ : std::chrono::duration<float>(start_ - last_).count();
    last_ = start_;
    if (s_.ads().IsCoveringGame()) {
      // A full-screen ad pauses the game, as a phone pauses it: no game frames, only the ad
      // drawn over the last picture, and a focus change either side of it.
      if (!covered_) s_.engine().SetFocus(false);
      covered_ = true;
      s_.input().Poll(coverInput_);
      s_.ads().UpdateCover(dt, coverInput_.pointer);
      s_.render().Render();
    } else {
      if (covered_) s_.engine().SetFocus(true);
      covered_ = false;
      s_.engine().Frame(frame_ == 0 ? 0.02f : dt);
    }
    if (pilot_) pilot_->AfterFrame();
    ++frame_;
    return true;
  }

  // When the next frame is due at the game's target frame rate (now when it sets none).
  Clock::time_point NextDue() const {
    int fps = qb::Time::targetFrameRate();
    if (fps <= 0) return Clock::now();
    return start_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
  }

  // The exit code once the loop has ended.
  int Finish() {
    qb::Log::Infof("window closed after {} frames", frame_);
    if (capture_) {
      if (!captureSaved_) qb::Log::Errorf("the window's picture was not saved to {}", options_.screenshot);
      return captureSaved_ ? 0 : 1;
    }
    return 0;
  }

  long long frame() const { return frame_; }
  // Every frame counts `seconds` (0: the time that really passed).
  void UseFixedDelta(float seconds) { fixedDelta_ = seconds; }

 private:
  Services& s_;
  const Options& options_;
  Clock::time_point last_, start_, opened_;
  long long frame_ = 0;
  float fixedDelta_ = 0;
  bool covered_ = false;
  qb::InputState coverInput_;
  std::unique_ptr<Pilot> pilot_;
  const bool capture_;
  bool captureAsked_ = false, captureDone_ = false, captureSaved_ = false;
};

int RunWindow(Services& s, const Options& options) {
  WindowLoop loop(s, options);
  while (loop.Step()) std::this_thread::sleep_until(loop.NextDue());
  return loop.Finish();
}

#ifdef __EMSCRIPTEN__
// The browser owns the frame loop and calls us once a frame; what the loop needs lives on the heap
// for the page's life (the stack of RunGame is gone once it hands over).
struct BrowserRun {
  std::unique_ptr<Services> services;
  std::unique_ptr<WindowLoop> loop;
  std::unique_ptr<BrowserCoach> coach;
};

void BrowserFrame(void* arg) {
  auto* run = static_cast<BrowserRun*>(arg);
  if (BrowserCoach* coach = run->coach.get()) {
    // Played by the browser check: each frame waits for the touch the autopilot asked for.
    const bool owed = coach->stepOwed();
    if (!coach->MayStep()) return;
    if (!owed && !coach->BeforeFrame(*run->services->window())) return;
  }
  const double began = emscripten_get_now();
  const bool more = run->loop->Step();
  PublishFrame(emscripten_get_now() - began, qb::SceneManager::GetActiveScene().name,
               qb::PlayerPrefs::GetInt(keys::Current_Level, 1));
  if (!more) {
    run->loop->Finish();
    emscripten_cancel_main_loop();
  }
}

[[noreturn]] void RunInBrowser(std::unique_ptr<Services> services, const Options& options) {
  auto* run = new BrowserRun;
  run->services = std::move(services);
  run->loop = std::make_unique<WindowLoop>(*run->services, options);
  if (PageAsksForCoach()) {
    run->coach = std::make_unique<BrowserCoach>();
    // Frames wait for the check's touches: each counts the time of a slow phone's frame, not the
    // wall clock's.
    run->loop->UseFixedDelta(1.0f / 20.0f);
  }
  emscripten_set_main_loop_arg(&BrowserFrame, run, 0, 1);
  std::abort();  // not reached: the browser runs the loop
}
#endif

int RunScreenshot(Services& s, const Options& options) {
  if (!s.window()) {
    qb::Log::Error("--screenshot needs an OpenGL ES 3.0 context, and none could be made");
    return 1;
  }
  bool saved = false;
  long long at = options.atFrame < 1 ? 1 : options.atFrame;
  std::unique_ptr<Pilot> pilot;
  if (options.autoplay > 0) pilot = std::make_unique<Pilot>(s, options, nullptr);
  for (long long frame = 1; frame <= at && !s.quitRequested(); ++frame) {
    if (frame == at) s.render().RequestScreenshot(options.screenshot, [&](bool ok) { saved = ok; });
    PumpWindow(s);
    if (pilot) pilot->BeforeFrame();
    s.engine().Frame(0.02f);
    if (pilot) pilot->AfterFrame();
  }
  return saved ? 0 : 1;
}

}  // namespace

std::string FormatOutcome(const LevelOutcome& o) {
  char line[160];
  std::snprintf(line, sizeof line, "level %d: %s  score %d  best %d  pieces %d  %lld frames", o.level,
                o.won ? "won" : "lost", o.score, o.best, o.pieces, o.frames);
  return line;
}

bool PlayHeadless(const Options& options, int levels, const std::function<void(const LevelOutcome&)>& onOutcome) {
  if (!options.levelUrl.empty()) GameSettings::Current().levelUrl = options.levelUrl;
  ApplyServiceSettings(options, GameSettings::Current());
  GameManager::ResetCarriedOver();
  Services services(options, Mode::Headless);
  if (options.startLevel > 0) qb::PlayerPrefs::SetInt(keys::Current_Level, options.startLevel);
  RegisterScenes();
  qb::SceneManager::LoadScene(kLoaderScene);
  Options pilotOptions = options;
  pilotOptions.autoplay = levels;
  Pilot pilot(services, pilotOptions, nullptr);
  std::size_t reported = 0;
  long long sinceLast = 0;
  while (!pilot.done() && !services.quitRequested()) {
    pilot.BeforeFrame();
    services.engine().Frame(0.02f);
    pilot.AfterFrame();
    for (; reported < pilot.outcomes().size(); ++reported) {
      onOutcome(pilot.outcomes()[reported]);
      sinceLast = 0;
    }
    if (++sinceLast > kFramesPerLevelBudget) return false;
  }
  return pilot.done();
}

int RunGame(const Options& options) {
  if (!options.writeIcon.empty()) return WriteIconPng(options.writeIcon, options.iconSize) ? 0 : 1;
  if (options.validate) return RunValidation(options, std::cout);
  Mode mode = Mode::Window;
  if (!options.screenshot.empty() && options.afterSeconds < 0) {
    mode = Mode::Screenshot;
  } else if (options.headless) {
    mode = Mode::Headless;
  }
  if (options.reminders) return qb::PrintPendingReminders(ResolveDataDir(options), std::cout, std::cerr);
  if (!options.levelUrl.empty()) GameSettings::Current().levelUrl = options.levelUrl;
  ApplyServiceSettings(options, GameSettings::Current());
  auto owned = std::make_unique<Services>(options, mode);
  Services& services = *owned;
  if (options.startLevel > 0) qb::PlayerPrefs::SetInt(keys::Current_Level, options.startLevel);
  // The game opens in the loader, which fetches the level script and goes on to play.
  RegisterScenes();
  qb::SceneManager::LoadScene(kLoaderScene);
#ifdef __EMSCRIPTEN__
  if (mode == Mode::Window && services.window()) RunInBrowser(std::move(owned), options);
#endif
  switch (mode) {
    case Mode::Headless: return RunHeadless(services, options);
    case Mode::Screenshot: return RunScreenshot(services, options);
    case Mode::Window:
      if (!services.window()) return RunHeadless(services, options);
      return RunWindow(services, options);
  }
  return 0;
}

}  // namespace quembly
