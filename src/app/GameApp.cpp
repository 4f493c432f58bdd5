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

    store_ = std::make_unique<qb::SqlitePreferenceStore>(dataDir_);
    qb::ServiceSlot<qb::PreferenceStore>::Offer(store_.get());
    if (options.reportWritesFd >= 0) {
      reporting_ = std::make_unique<qb::WriteReportingStore>(*store_, options.reportWritesFd);
      qb::ServiceSlot<qb::PreferenceStore>::Offer(reporting_.get());
    }

    qb::DeviceOverrides overrides;
    overrides.offline = options.offline;
    overrides.dataFolder = dataDir_;
    if (options.memoryMB >= 0) overrides.systemMemoryMB = options.memoryMB;
    device_ = std::make_unique<qb::DesktopDevice>(overrides);
    qb::ServiceSlot<qb::Device>::Offer(device_.get());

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
    // Fixed-step frames outrun the network: while a request is pending they keep to real time.
    if (mode != Mode::Window) httpSystem_->FollowRealTimeWhilePending(true);

    if (mode != Mode::Headless) {
      qb::WindowDef wd;
      wd.width = options.width;
      wd.height = options.height;
      wd.offscreen = mode == Mode::Screenshot;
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
    qb::ServiceSlot<qb::NotificationScheduler>::Offer(reminders_.get());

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
    qb::ServiceSlot<qb::NotificationScheduler>::Withdraw(reminders_.get());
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
    qb::ServiceSlot<qb::Device>::Withdraw(device_.get());
    device_.reset();
    qb::ServiceSlot<qb::PreferenceStore>::Withdraw(reporting_.get());
    qb::ServiceSlot<qb::PreferenceStore>::Withdraw(store_.get());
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
  std::unique_ptr<qb::SqlitePreferenceStore> store_;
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

int RunWindow(Services& s, const Options& options) {
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  const auto opened = last;
  long long frame = 0;
  bool covered = false;
  qb::InputState coverInput;
  std::unique_ptr<Pilot> pilot;
  if (options.autoplay > 0) pilot = std::make_unique<Pilot>(s, options, &std::cout);
  // --screenshot with --after-seconds: the picture of the real window, then a clean exit.
  const bool capture = !options.screenshot.empty() && options.afterSeconds >= 0;
  bool captureAsked = false, captureDone = false, captureSaved = false;
  while (!s.quitRequested() && (options.frames < 0 || frame < options.frames) && !captureDone &&
         !(pilot && pilot->done())) {
    auto start = Clock::now();
    PumpWindow(s);
    if (s.quitRequested()) break;
    if (capture && !captureAsked && std::chrono::duration<double>(start - opened).count() >= options.afterSeconds) {
      captureAsked = true;
      s.render().RequestScreenshot(options.screenshot, [&](bool ok) {
        captureSaved = ok;
        captureDone = true;
      });
    }
    if (pilot) pilot->BeforeFrame();
    float dt = std::chrono::duration<float>(start - last).count();
    last = start;
    if (s.ads().IsCoveringGame()) {
      // A full-screen ad pauses the game, as a phone pauses it: no game frames, only the ad
      // drawn over the last picture, and a focus change either side of it.
      if (!covered) s.engine().SetFocus(false);
      covered = true;
      s.input().Poll(coverInput);
      s.ads().UpdateCover(dt, coverInput.pointer);
      s.render().Render();
    } else {
      if (covered) s.engine().SetFocus(true);
      covered = false;
      s.engine().Frame(frame == 0 ? 0.02f : dt);
    }
    if (pilot) pilot->AfterFrame();
    ++frame;
    int fps = qb::Time::targetFrameRate();
    if (fps > 0) {
      auto due = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
      std::this_thread::sleep_until(due);
    }
  }
  qb::Log::Infof("window closed after {} frames", frame);
  if (capture) {
    if (!captureSaved) qb::Log::Errorf("the window's picture was not saved to {}", options.screenshot);
    return captureSaved ? 0 : 1;
  }
  return 0;
}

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
                o.won ? "won" : (o.broken ? "broken (no track)" : "lost"), o.score, o.best, o.pieces, o.frames);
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
  if (options.showDueReminders) {
    qb::StoredNotificationDef reminders;
    reminders.folder = ResolveDataDir(options);
    return qb::ShowDueReminders(reminders, std::cout, std::cerr);
  }
  if (!options.levelUrl.empty()) GameSettings::Current().levelUrl = options.levelUrl;
  ApplyServiceSettings(options, GameSettings::Current());
  Services services(options, mode);
  if (options.startLevel > 0) qb::PlayerPrefs::SetInt(keys::Current_Level, options.startLevel);
  // The game opens in the loader, which fetches the level script and goes on to play.
  RegisterScenes();
  qb::SceneManager::LoadScene(kLoaderScene);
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
