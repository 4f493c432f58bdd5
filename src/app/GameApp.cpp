#include "app/GameApp.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <thread>

#include <SDL2/SDL.h>

#include "app/Autopilot.h"
#include "app/Icon.h"
#include "app/Moments.h"
#include "app/Services.h"
#include "app/Validator.h"
#include "common/GameSettings.h"
#include "common/PreferenceKeys.h"
#include "content/Scenes.h"
#include "gameplay/GameManager.h"
#include "gameplay/SkinController.h"
#include "platform/ads/AdNetwork.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/StartTrace.h"
#include "platform/engine/Time.h"
#include "platform/input/SdlInput.h"
#include "platform/log/Log.h"
#include "platform/notify/StoredNotificationScheduler.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/ui/TextsAhead.h"
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "app/BrowserPage.h"
#endif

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

// The services of a run of the game program, as the options say.
ServicesDef DefFor(const Options& options, Mode mode) {
#ifdef __EMSCRIPTEN__
  const ServicesKind window = ServicesKind::Web;
#else
  const ServicesKind window = ServicesKind::Desktop;
#endif
  ServicesDef def = ServicesDef::For(mode == Mode::Window ? window : ServicesKind::Headless);
  if (mode == Mode::Screenshot) def.display = ServicesDef::Display::Offscreen;
  def.dataDir = ResolveDataDir(options);
  // The validator runs one game after another: their logs stay in their folders.
  def.terminal = options.validate  ? qb::Log::Terminal::Off
                 : options.verbose ? qb::Log::Terminal::Everything
                                   : qb::Log::Terminal::Brief;
  def.reportWritesFd = options.reportWritesFd;
  def.device.offline = options.offline;
  if (options.memoryMB >= 0) def.device.systemMemoryMB = options.memoryMB;
  def.engine.seed = options.seed;
  def.engine.screenWidth = options.width;
  def.engine.screenHeight = options.height;
  def.http.offline = options.offline;
  def.http.caFile = options.caFile;
  // Fixed-step frames outrun the network: while a request is pending they keep to real time.
  def.httpFollowsRealTime = mode != Mode::Window;
  def.window.width = options.width;
  def.window.height = options.height;
  def.adNetwork.fill = options.offline ? qb::AdFill::Offline : qb::ParseAdFill(options.ads).value_or(qb::AdFill::Fill);
  def.adNetwork.loadTime = std::chrono::milliseconds(options.adLoadMs);
  def.adNetwork.adLengthSeconds = static_cast<float>(options.adLengthSeconds);
  def.config.url = GameSettings::Current().configUrl;
  return def;
}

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
    if (!services_.ads()->IsCoveringGame()) autopilot_->BeforeFrame();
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

enum class PlayEnd { Done, Stopped, Stuck };

// Headless frames under the pilot until it has played its levels (Done), the game quits or
// `maxFrames` have run (< 0: no limit; Stopped), or a level has not ended within the budget
// (Stuck). `onOutcome`, when given, hears each level as it ends; `ran` counts the frames.
PlayEnd PlayFrames(Services& s, Pilot& pilot, long long maxFrames, long long& ran,
                   const std::function<void(const LevelOutcome&)>& onOutcome = {},
                   const std::function<void()>& afterFrame = {}) {
  long long sinceLast = 0;
  std::size_t seen = 0;
  while (!pilot.done() && !s.quitRequested() && (maxFrames < 0 || ran < maxFrames)) {
    pilot.BeforeFrame();
    s.engine().Frame(0.02f);
    if (afterFrame) afterFrame();
    pilot.AfterFrame();
    ++ran;
    if (pilot.outcomes().size() != seen) {
      for (; seen < pilot.outcomes().size(); ++seen)
        if (onOutcome) onOutcome(pilot.outcomes()[seen]);
      sinceLast = 0;
    } else if (++sinceLast > kFramesPerLevelBudget) {
      return PlayEnd::Stuck;
    }
  }
  return pilot.done() ? PlayEnd::Done : PlayEnd::Stopped;
}

int RunAutoplay(Services& s, const Options& options) {
  Pilot pilot(s, options, &std::cout);
  long long ran = 0;
  if (PlayFrames(s, pilot, options.frames, ran) == PlayEnd::Stuck) {
    std::printf("autoplay: no level ended within %lld frames; stopping\n", kFramesPerLevelBudget);
    return 1;
  }
  int won = 0;
  for (const LevelOutcome& o : pilot.outcomes()) won += o.won ? 1 : 0;
  std::printf("%d won, %d lost\n", won, static_cast<int>(pilot.outcomes().size()) - won);
  qb::Log::Tellf("autoplay ended after {} frames", ran);
  return 0;
}

int RunHeadless(Services& s, const Options& options) {
  if (options.autoplay > 0) return RunAutoplay(s, options);
  long long frames = options.frames < 0 ? 600 : options.frames;
  long long ran = 0;
  for (; ran < frames && !s.quitRequested(); ++ran) s.engine().Frame(0.02f);
  qb::Log::Tellf("headless run ended after {} frames", ran);
  return 0;
}

double MainThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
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
      : s_(s),
        options_(options),
        last_(Clock::now()),
        opened_(last_),
        capture_(!options.screenshot.empty() && options.afterSeconds >= 0),
        slowFrameMs_(SlowFrameThresholdMs()) {
    if (options.autoplay > 0) pilot_ = std::make_unique<Pilot>(s, options, &std::cout);
    if (slowFrameMs_ > 0) s_.engine().SetStageTiming(true);
  }

  // Runs one frame; false once the loop should end (nothing was run then).
  bool Step() {
    if (s_.quitRequested() || (options_.frames >= 0 && frame_ >= options_.frames) || captureDone_ ||
        (pilot_ && pilot_->done()))
      return false;
    // The renderer comes after the first frame, so the loader's wait runs while its programs are
    // built (nothing has been shown yet: it is part of the start, not of a frame).
    if (frame_ == 1) s_.FinishDisplay();
    start_ = Clock::now();
    const double cpuStart = MainThreadCpuMs();
    PumpWindow(s_);
    if (s_.quitRequested()) return false;
    // --screenshot with --after-seconds: the picture of the real window, then a clean exit.
    if (capture_ && !captureAsked_ &&
        std::chrono::duration<double>(start_ - opened_).count() >= options_.afterSeconds) {
      captureAsked_ = true;
      s_.render().RequestScreenshot(options_.screenshot, [this](bool ok) {
        captureSaved_ = ok;
        captureDone_ = true;
      });
    }
    if (pilot_) pilot_->BeforeFrame();
    float dt = fixedDelta_ > 0 ? fixedDelta_ : std::chrono::duration<float>(start_ - last_).count();
    last_ = start_;
    if (s_.ads()->IsCoveringGame()) {
      // A full-screen ad pauses the game, as a phone pauses it: no game frames, only the ad
      // drawn over the last picture, and a focus change either side of it.
      if (!covered_) s_.engine().SetFocus(false);
      covered_ = true;
      s_.input().Poll(coverInput_);
      s_.ads()->UpdateCover(dt, coverInput_.pointer);
      s_.render().Draw();
    } else {
      if (covered_) s_.engine().SetFocus(true);
      covered_ = false;
      s_.engine().Frame(frame_ == 0 ? 0.02f : dt);
    }
    if (pilot_) pilot_->AfterFrame();
    const double cpuMs = MainThreadCpuMs() - cpuStart;
    const double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
    if (slowFrameMs_ > 0 && (cpuMs > slowFrameMs_ || !s_.render().renderer().FirstDraws().empty()))
      LogFrame(cpuMs, wallMs);
    ++frame_;
    if (cpuMs > kSmoothFrameMs) ++overSmooth_;
    slowestCpuMs_ = std::max(slowestCpuMs_, cpuMs);
    slowestWallMs_ = std::max(slowestWallMs_, wallMs);
    return true;
  }

  // When the next frame is due at the game's target frame rate (now when it sets none).
  Clock::time_point NextDue() const {
    int fps = qb::Time::targetFrameRate();
    if (fps <= 0) {
      // Frames follow one another; but when a timed wait (the loader's second) falls due before
      // a frame begun now would end, the next frame begins at that moment instead, the first to
      // see it over, rather than a frame later.
      const Clock::time_point now = Clock::now();
      const double wait = s_.engine().SecondsToNextTimedWait();
      if (!std::isfinite(wait)) return now;
      const Clock::time_point due =
          start_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wait));
      return due > now && due < now + (now - start_) ? due : now;
    }
    return start_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
  }

  // The exit code once the loop has ended.
  int Finish() {
    // The slowest frame of the window's life, in the main thread's CPU time (what a hitch costs
    // whatever else the machine runs) and on the wall clock; the startup benchmark reads the line.
    qb::Log::Tellf(
        "window closed after {} frames; slowest frame {:.2f} ms of main-thread CPU, {:.2f} ms wall; {} frames over {:.0f} "
        "ms of CPU",
        frame_, slowestCpuMs_, slowestWallMs_, overSmooth_, kSmoothFrameMs);
    if (capture_) {
      if (!captureSaved_) qb::Log::Warnf("the window's picture was not saved to {}", options_.screenshot);
      return captureSaved_ ? 0 : 1;
    }
    return 0;
  }

  // Every frame counts `seconds` (0: the time that really passed).
  void UseFixedDelta(float seconds) { fixedDelta_ = seconds; }

 private:
  // QUEMBLY_SLOW_FRAMES=MS (or any other non-empty value, for 16) logs each frame whose
  // main-thread CPU time is over MS, and each that met a draw state for the first time (the
  // software driver compiles a shader variant at such a draw): where its time went, by stage and
  // in the renderer, those first draws with their cost, and draws of known states as slow as a
  // compile.
  static double SlowFrameThresholdMs() {
    const char* v = std::getenv("QUEMBLY_SLOW_FRAMES");
    if (!v || !*v) return 0;
    const double ms = std::atof(v);
    return ms > 0 ? ms : 16.0;
  }

  void LogFrame(double cpuMs, double wallMs) {
    const qb::Engine::StageTimes& t = s_.engine().lastStageTimes();
    auto ms = [](double seconds) { return seconds * 1e3; };
    std::string line = fmt::format(
        "{} {} in '{}': {:.1f} ms CPU, {:.1f} ms wall; stages (wall ms) load {:.1f} input {:.1f} starts {:.1f} "
        "fixed {:.1f} physics {:.1f} update {:.1f} routines {:.1f} late {:.1f} ui {:.1f} render {:.1f} end {:.1f} "
        "destroys {:.1f}",
        cpuMs > slowFrameMs_ ? "slow frame" : "frame", frame_, qb::SceneManager::GetActiveScene().name, cpuMs, wallMs, ms(t.sceneLoad), ms(t.input), ms(t.starts),
        ms(t.fixedUpdate), ms(t.physics), ms(t.update), ms(t.routines), ms(t.lateUpdate), ms(t.afterLate),
        ms(t.render), ms(t.endOfFrame), ms(t.destroys));
    const qb::RenderStats& r = s_.render().stats();
    line += fmt::format("; the renderer {:.1f} ms CPU: {} draws, {} uploads in {:.1f} ms", r.cpuMs, r.drawCalls,
                        r.uploads, r.uploadCpuMs);
    for (const qb::FirstDraw& d : s_.render().renderer().FirstDraws())
      line += fmt::format("; {} {} '{}' {:.1f} ms", d.again ? "slow" : "first", d.ahead ? "ahead" : "draw", d.state,
                          d.cpuMs);
    qb::Log::Info(line);
  }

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
  // A frame of a 60 Hz screen.
  static constexpr double kSmoothFrameMs = 16.0;
  double slowestCpuMs_ = 0, slowestWallMs_ = 0;
  long long overSmooth_ = 0;
  const double slowFrameMs_;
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
  Options options;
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
  run->options = options;
  run->loop = std::make_unique<WindowLoop>(*run->services, run->options);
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

// A moment that has not come within this many frames (ten minutes of play) never will.
constexpr long long kFramesToMoment = 30000;

int RunScreenshot(Services& s, const Options& options) {
  if (!s.window()) {
    qb::Log::Warn("--screenshot needs an OpenGL ES 3.0 context, and none could be made");
    return 1;
  }
  bool saved = false, asked = false;
  long long at = options.atFrame < 1 ? 1 : options.atFrame;
  std::unique_ptr<Pilot> pilot;
  if (options.autoplay > 0) pilot = std::make_unique<Pilot>(s, options, nullptr);
  std::optional<Moment> moment = ParseMoment(options.shotAt);
  qb::ScriptedInput taps;
  std::unique_ptr<MomentWatcher> watcher;
  if (moment) {
    watcher = std::make_unique<MomentWatcher>(*moment, pilot ? nullptr : &taps);
    if (!pilot) s.engine().SetInputSource(&taps);
    at = options.frames > 0 ? options.frames : kFramesToMoment;
  }
  bool due = !watcher && at == 1;
  for (long long frame = 1; frame <= at && !s.quitRequested(); ++frame) {
    if (due) {
      s.render().RequestScreenshot(options.screenshot, [&](bool ok) { saved = ok; });
      asked = true;
    }
    PumpWindow(s);
    if (pilot) pilot->BeforeFrame();
    if (watcher) watcher->BeforeFrame();
    s.engine().Frame(0.02f);
    if (pilot) pilot->AfterFrame();
    if (asked) break;
    due = watcher ? watcher->AfterFrame() : frame + 1 == at;
  }
  if (watcher && !asked) qb::Log::Warnf("--shot-at {}: the moment did not come; no picture saved", options.shotAt);
  return saved ? 0 : 1;
}

// The start of a run, as at the program's start: the addresses the options name, the services,
// --level written to the save, and the loader scene, which fetches the level script and goes on
// to play.
std::unique_ptr<Services> StartGame(const Options& options, Mode mode) {
  if (!options.levelUrl.empty()) GameSettings::Current().levelUrl = options.levelUrl;
  ApplyServiceSettings(options, GameSettings::Current());
  GameManager::ResetCarriedOver();
  // The play scene's drawn content is made on a worker from here on, while the window opens and
  // the loader waits; loading the play scene waits for it if it has not finished.
  RegisterScenes();
  qb::SceneManager::Prepare(kPlayScene);
  qb::StartTrace::Mark("scenes registered");
  auto services = std::make_unique<Services>(DefFor(options, mode));
  services->Start();
  if (options.startLevel > 0) qb::PlayerPrefs::SetInt(keys::Current_Level, options.startLevel);
  // What the save chooses of the play scene's opening pictures is painted on a worker too, now
  // that the save is open; without a window nothing is drawn, and it would be held for nothing.
  if (services->window()) {
    const int hole = qb::PlayerPrefs::GetInt(keys::Current_Hole, 0);
    qb::SceneManager::PrepareMore(kPlayScene, [hole] { PaintOpeningPictures(hole); });
    // And the texts that frame laid out last time, with fonts of the worker's own.
    qb::SceneManager::PrepareMore(kPlayScene, qb::TextsAhead::PaintingOf(services->keptTextsFile()));
  }
  // The validator plays a level as a player who got there: the skins of the levels before were
  // announced on the way, and only one that this level reaches greets it.
  if (options.validate && options.startLevel > 0) {
    const std::pair<const char*, const std::vector<SkinController::Rung>*> ladders[] = {
        {SkinController::kHole, &SkinController::HoleLadder()}, {SkinController::kBall, &SkinController::BallLadder()}};
    for (const auto& [kind, ladder] : ladders)
      for (const SkinController::Rung& r : *ladder)
        if (r.level < options.startLevel)
          qb::PlayerPrefs::SetInt(std::string("Unlock_") + kind + "_" + std::to_string(r.skin), 1);
  }
  qb::SceneManager::LoadScene(kLoaderScene);
  return services;
}

}  // namespace

std::string FormatOutcome(const LevelOutcome& o) {
  char line[160];
  std::snprintf(line, sizeof line, "level %d: %s  score %d  best %d  pieces %d  %lld frames", o.level,
                o.won ? "won" : (o.broken ? "broken (no track)" : "lost"), o.score, o.best, o.pieces, o.frames);
  return line;
}

bool PlayHeadless(const Options& options, int levels, const std::function<void(const LevelOutcome&)>& onOutcome,
                  const std::function<void()>& afterFrame) {
  std::unique_ptr<Services> services = StartGame(options, Mode::Headless);
  Options pilotOptions = options;
  pilotOptions.autoplay = levels;
  Pilot pilot(*services, pilotOptions, nullptr);
  long long ran = 0;
  return PlayFrames(*services, pilot, -1, ran, onOutcome, afterFrame) == PlayEnd::Done;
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
  if (!options.dataDir.empty()) {
    // A folder asked for by name that cannot be made is the user's to fix; only the default one
    // falls back to keeping saves in memory.
    std::error_code ec;
    std::filesystem::create_directories(options.dataDir, ec);
    if (ec || !std::filesystem::is_directory(options.dataDir, ec)) {
      std::fprintf(stderr, "quembly: the data folder %s cannot be made (%s)\n", options.dataDir.c_str(),
                   ec ? ec.message().c_str() : "something else has that name");
      return 2;
    }
  }
  if (options.reminders) return qb::PrintPendingReminders(ResolveDataDir(options), std::cout, std::cerr);
  if (options.showDueReminders) {
    qb::StoredNotificationDef reminders;
    reminders.folder = ResolveDataDir(options);
    return qb::ShowDueReminders(reminders, std::cout, std::cerr);
  }
  if (mode == Mode::Window && options.screenshot.empty() && !qb::Window::DisplayAvailable()) {
    std::fputs(
        "quembly: no display found (no X11 or Wayland session), so the game window cannot be shown.\n"
        "  quembly --headless --autoplay 5   plays five levels with the autopilot, no window needed\n"
        "  scripts/play                      does that too when there is no display\n",
        stderr);
    return 2;
  }
  std::unique_ptr<Services> game = StartGame(options, mode);
  Services& services = *game;
  qb::Log::Tellf("Quembly {}: saves and the log in {}", GameVersion(), services.dataDir());
  if (mode == Mode::Screenshot) {
    qb::Log::Tellf("drawing offscreen: frame {} goes to {}", options.atFrame < 1 ? 1 : options.atFrame,
                   options.screenshot);
  } else if (mode == Mode::Window && services.window()) {
    qb::Log::Tell("the game is open in its window; closing the window ends it");
  } else if (options.autoplay > 0) {
    qb::Log::Tellf("no window: the autopilot plays {} level(s)", options.autoplay);
  } else {
    qb::Log::Tellf("no window: {} frames of 0.02 s", options.frames < 0 ? 600 : options.frames);
  }
  switch (mode) {
    case Mode::Headless:
      return RunHeadless(services, options);
    case Mode::Screenshot:
      return RunScreenshot(services, options);
    case Mode::Window:
      if (!services.window()) return RunHeadless(services, options);
#ifdef __EMSCRIPTEN__
      RunInBrowser(std::move(game), options);
#endif
      return RunWindow(services, options);
  }
  return 0;
}

}  // namespace quembly
