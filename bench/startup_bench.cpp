// Start-up of the real program, offline, beside the floor (bench/floor: a program that only opens
// the same window and context and clears it), each run of the game paired with a run of the floor.
// Windowed when $DISPLAY names an X server (scripts/bench starts Xvfb), else on SDL's offscreen
// driver.
//   BM_Startup: the game played for 3 s after the play scene's first frame, then stopped
//     floor_first_frame_s  process start to the floor's first frame
//     floor_peak_rss_mb    the floor's peak resident memory
//     to_loader_s          process start to the loader's first frame
//     to_play_s            process start to the play scene's first frame
//     play_over_floor_s    to_play_s less floor_first_frame_s (the loader's own wait is 1 s of it)
//     peak_rss_mb          the game's peak resident memory; own_rss_mb: less the floor's
//   BM_Headless: the game headless (no window, no GL, no audio device) for 600 frames
//     headless_peak_rss_mb  its peak resident memory
//   BM_FirstLevel: starts played by the autopilot to the end of the first level, three a run
//   with a shader cache of their own: the first finds it empty, the second filled by the first
//   (and the draw states and texts the first kept in its data folder), the third what both left.
//   The second start is the one that shows whether what a first start compiles serves the next:
//   the driver names a program's later variants by what it built of that program before (the
//   renderer gives each draw state a program of its own for that), and the states the first
//   start's loader did not reach are drawn as its renderer goes
//     max_frame_ms         the slowest frame's main-thread CPU, the loader's first frame on (second start)
//     max_frame_wall_ms    the slowest frame on the wall clock (second start)
//     max_frame_cold_ms    the same for the first start, whose shaders are all compiled afresh
//     max_frame_cold_wall_ms
//     frames_over_16ms     frames over 16 ms of main-thread CPU (second start); *_cold_* the first's
//     max_frame_later_ms, max_frame_later_wall_ms, frames_over_16ms_later: the third start's
// Figures are medians over the iterations; *_max_* the worst.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TempFolder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Run {
  std::string log;  // the program's standard error
  double peakMB = 0;
  bool windowed = false;
  std::string error;
};

// The number after `marker` in `text` ("... first drawn 0.785 s ..."), or -1.
double NumberAfter(const std::string& text, const std::string& marker) {
  std::size_t at = text.find(marker);
  if (at == std::string::npos) return -1;
  return std::atof(text.c_str() + at + marker.size());
}

// Runs `args` with its standard error read into the result, until it exits, or until it has
// run `after` seconds past the first appearance of `stopMarker` in its log (when that is not
// empty), or a `limit` has passed; then it is stopped with SIGTERM. `extraEnv` ("NAME=value")
// is added to the environment it is given.
Run RunProgram(const std::vector<std::string>& args, const std::string& stopMarker, double after,
               std::chrono::seconds limit, const std::vector<std::string>& extraEnv = {}) {
  Run r;
  std::vector<std::string> owned = args;
  std::vector<char*> argv;
  for (auto& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The child's environment: ours, with the offscreen driver when there is no X server.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  const char* display = std::getenv("DISPLAY");
  r.windowed = display && *display;
  if (!r.windowed) env.emplace_back("SDL_VIDEODRIVER=offscreen");
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  int out[2];
  if (pipe(out) != 0) {
    r.error = "no pipe";
    return r;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = -1;
  int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (failed) {
    close(out[0]);
    r.error = "cannot start " + args[0] + ": " + std::strerror(failed);
    return r;
  }
  using Clock = std::chrono::steady_clock;
  char buf[4096];
  auto started = Clock::now();
  Clock::time_point seen{};
  bool stopped = false;
  for (;;) {
    auto now = Clock::now();
    if (!stopMarker.empty() && seen == Clock::time_point{} && r.log.find(stopMarker) != std::string::npos) seen = now;
    bool done = seen != Clock::time_point{} && now - seen > std::chrono::duration<double>(after);
    if (!stopped && (done || now - started > limit)) {
      kill(pid, SIGTERM);
      stopped = true;
    }
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 50) < 0) break;
    if (!(p.revents & (POLLIN | POLLHUP))) continue;
    ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    r.log.append(buf, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  r.peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return r;
}

struct Programs {
  fs::path game, floor;
  std::string missing;
};

// Both sit in the build tree: the game beside the bench folder, the floor inside it.
Programs Find() {
  fs::path self = fs::read_symlink("/proc/self/exe");
  Programs p{self.parent_path().parent_path() / "quembly", self.parent_path() / "quembly_floor", {}};
  for (const fs::path& f : {p.game, p.floor})
    if (!fs::exists(f)) p.missing = "no program at " + f.string();
  return p;
}

// The files in the data folder where a start keeps, for the next one, the draw states it met and
// the texts its play scene's opening frame laid out.
constexpr const char* kDrawStates = "draw-states.txt";
constexpr const char* kKeptFiles[] = {kDrawStates, "texts.txt"};

// A start of the game from an empty save in a folder of its own. `kept`, when given, is where the
// draw states carried from one start to the next lie, the kept texts beside them: copied into the
// data folder first, and back once the game has ended.
Run StartGame(const fs::path& game, std::vector<std::string> extra, const std::string& stopMarker, double after,
              std::chrono::seconds limit, const std::vector<std::string>& extraEnv = {}, const fs::path& kept = {}) {
  quembly::test::TempFolder dir("quembly-startup");
  if (dir.path().empty()) {
    Run r;
    r.error = "no temporary folder";
    return r;
  }
  std::error_code ec;
  if (!kept.empty())
    for (const char* f : kKeptFiles)
      if (fs::exists(kept.parent_path() / f)) fs::copy_file(kept.parent_path() / f, fs::path(dir.path()) / f, ec);
  // --verbose: the scenes' first-drawn lines are info lines, shown on the terminal only with it.
  std::vector<std::string> args = {game.string(), "--offline", "--verbose", "--data-dir", dir.path()};
  args.insert(args.end(), extra.begin(), extra.end());
  Run r = RunProgram(args, stopMarker, after, limit, extraEnv);
  if (!kept.empty())
    for (const char* f : kKeptFiles)
      if (fs::exists(fs::path(dir.path()) / f))
        fs::copy_file(fs::path(dir.path()) / f, kept.parent_path() / f, fs::copy_options::overwrite_existing, ec);
  return r;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Max(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

constexpr const char* kPlayDrawn = "scene 'PlayScene' first drawn ";

void BM_Startup(benchmark::State& state) {
  Programs programs = Find();
  if (!programs.missing.empty()) {
    state.SkipWithError(programs.missing.c_str());
    return;
  }
  std::vector<double> floorFirst, floorPeak, loader, play, peak, over, own;
  bool windowed = false;
  for (auto _ : state) {
    Run f = RunProgram({programs.floor.string()}, "", 0, std::chrono::seconds(30));
    double first = NumberAfter(f.log, "floor first frame ");
    if (!f.error.empty() || first < 0) {
      state.SkipWithError(("the floor program showed no frame: " + f.error + f.log).c_str());
      return;
    }
    Run g = StartGame(programs.game, {}, kPlayDrawn, 3.0, std::chrono::seconds(60));
    double toLoader = NumberAfter(g.log, "scene 'LoaderScene' first drawn ");
    double toPlay = NumberAfter(g.log, kPlayDrawn);
    if (!g.error.empty() || toLoader < 0 || toPlay < 0) {
      state.SkipWithError(g.error.empty() ? "the play scene was not reached" : g.error.c_str());
      return;
    }
    floorFirst.push_back(first);
    floorPeak.push_back(f.peakMB);
    loader.push_back(toLoader);
    play.push_back(toPlay);
    peak.push_back(g.peakMB);
    over.push_back(toPlay - first);
    own.push_back(g.peakMB - f.peakMB);
    windowed = g.windowed;
  }
  state.counters["floor_first_frame_s"] = Median(floorFirst);
  state.counters["floor_peak_rss_mb"] = Median(floorPeak);
  state.counters["to_loader_s"] = Median(loader);
  state.counters["to_play_s"] = Median(play);
  state.counters["loader_to_play_s"] = Median(play) - Median(loader);
  state.counters["to_play_max_s"] = Max(play);
  state.counters["play_over_floor_s"] = Median(over);
  state.counters["play_over_floor_max_s"] = Max(over);
  state.counters["peak_rss_mb"] = Median(peak);
  state.counters["peak_rss_max_mb"] = Max(peak);
  state.counters["own_rss_mb"] = Median(own);
  state.counters["own_rss_max_mb"] = Max(own);
  state.counters["windowed"] = windowed ? 1 : 0;
}

void BM_Headless(benchmark::State& state) {
  Programs programs = Find();
  if (!programs.missing.empty()) {
    state.SkipWithError(programs.missing.c_str());
    return;
  }
  std::vector<double> peak;
  for (auto _ : state) {
    Run g = StartGame(programs.game, {"--headless", "--frames", "600"}, "", 0, std::chrono::seconds(60));
    if (!g.error.empty() || g.peakMB <= 0) {
      state.SkipWithError(g.error.empty() ? "no peak memory for the headless run" : g.error.c_str());
      return;
    }
    peak.push_back(g.peakMB);
  }
  state.counters["headless_peak_rss_mb"] = Median(peak);
  state.counters["headless_peak_rss_max_mb"] = Max(peak);
}

void BM_FirstLevel(benchmark::State& state) {
  Programs programs = Find();
  if (!programs.missing.empty()) {
    state.SkipWithError(programs.missing.c_str());
    return;
  }
  // By start: the first (cold), the second, the third (later).
  std::vector<double> cpu[3], wall[3], over[3], play;
  for (auto _ : state) {
    // The driver's shader cache in a folder of this run's own: the first start meets it empty,
    // as a player's very first start does, and each later one finds what those before it left;
    // so with the draw states and texts they kept in their data folder (the save itself starts
    // empty each time, so that every start plays level 1).
    quembly::test::TempFolder cache("quembly-shader-cache");
    if (cache.path().empty()) {
      state.SkipWithError("no temporary folder");
      return;
    }
    const std::vector<std::string> env = {"MESA_SHADER_CACHE_DIR=" + cache.path()};
    const fs::path kept = fs::path(cache.path()) / kDrawStates;
    for (int start = 0; start < 3; ++start) {
      Run g = StartGame(programs.game, {"--autoplay", "1"}, "", 0, std::chrono::seconds(150), env, kept);
      double slowest = NumberAfter(g.log, "slowest frame ");
      double slowestWall = NumberAfter(g.log, "ms of main-thread CPU, ");
      if (!g.error.empty() || slowest < 0) {
        state.SkipWithError(g.error.empty() ? "the window's slowest frame was not reported" : g.error.c_str());
        return;
      }
      cpu[start].push_back(slowest);
      wall[start].push_back(slowestWall);
      over[start].push_back(NumberAfter(g.log, " ms wall; "));
      if (start == 1) play.push_back(NumberAfter(g.log, kPlayDrawn));
    }
  }
  state.counters["max_frame_ms"] = Median(cpu[1]);
  state.counters["max_frame_max_ms"] = Max(cpu[1]);
  state.counters["max_frame_wall_ms"] = Median(wall[1]);
  state.counters["max_frame_cold_ms"] = Median(cpu[0]);
  state.counters["max_frame_cold_wall_ms"] = Median(wall[0]);
  state.counters["max_frame_later_ms"] = Median(cpu[2]);
  state.counters["max_frame_later_wall_ms"] = Median(wall[2]);
  state.counters["to_play_s"] = Median(play);
  state.counters["frames_over_16ms"] = Median(over[1]);
  state.counters["frames_over_16ms_cold"] = Median(over[0]);
  state.counters["frames_over_16ms_later"] = Median(over[2]);
}

// QUEMBLY_BENCH_QUICK (scripts/bench quick): fewer starts.
int Starts() { return std::getenv("QUEMBLY_BENCH_QUICK") ? 3 : 5; }

BENCHMARK(BM_Startup)->Iterations(Starts())->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Headless)->Iterations(Starts())->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstLevel)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
