// Start-up of the real program, offline: from the process's start to the first drawn frame of
// the loader and of the play scene (as the engine logs them), and the process's peak memory
// up to 3 s into play. Windowed when $DISPLAY names an X server (scripts/bench
// starts Xvfb), else on SDL's offscreen driver.
//   to_loader_s     process start to the loader's first frame
//   to_play_s       process start to the play scene's first frame
//   loader_to_play_s  the loader's fixed 1 s wait, the (failed, offline) fetch and the play
//                     scene's build
//   peak_rss_mb     the process's peak resident memory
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

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Run {
  double toLoader = -1, toPlay = -1, peakMB = 0;
  bool windowed = false;
  std::string error;
};

// The number after `marker` in `text` ("... first drawn 0.785 s ..."), or -1.
double SecondsAfter(const std::string& text, const std::string& marker) {
  std::size_t at = text.find(marker);
  if (at == std::string::npos) return -1;
  return std::atof(text.c_str() + at + marker.size());
}

Run StartOnce(const fs::path& program, double playSeconds) {
  Run r;
  char pattern[] = "/tmp/quembly-startup-XXXXXX";
  const char* dir = mkdtemp(pattern);
  if (!dir) {
    r.error = "no temporary folder";
    return r;
  }
  std::vector<std::string> args = {program.string(), "--offline", "--data-dir", dir};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The child's environment: ours, with the offscreen driver when there is no X server.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  const char* display = std::getenv("DISPLAY");
  r.windowed = display && *display;
  if (!r.windowed) env.emplace_back("SDL_VIDEODRIVER=offscreen");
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
  int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (failed) {
    close(out[0]);
    r.error = std::string("cannot start ") + program.string() + ": " + std::strerror(failed);
    return r;
  }
  // Read its log until it has played for `playSeconds` after the play scene's first frame (or
  // a minute without reaching it), then stop it.
  std::string text;
  char buf[4096];
  auto started = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point playing{};
  bool stopped = false;
  for (;;) {
    auto now = std::chrono::steady_clock::now();
    if (playing == std::chrono::steady_clock::time_point{} && text.find("scene 'PlayScene' first drawn ") != std::string::npos)
      playing = now;
    bool done = playing != std::chrono::steady_clock::time_point{} && now - playing > std::chrono::duration<double>(playSeconds);
    if (!stopped && (done || now - started > std::chrono::minutes(1))) {
      kill(pid, SIGTERM);
      stopped = true;
    }
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 100) < 0) break;
    if (!(p.revents & (POLLIN | POLLHUP))) continue;
    ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  r.peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  r.toLoader = SecondsAfter(text, "scene 'LoaderScene' first drawn ");
  r.toPlay = SecondsAfter(text, "scene 'PlayScene' first drawn ");
  if (r.error.empty() && (r.toLoader < 0 || r.toPlay < 0)) r.error = "the play scene was not reached";
  std::error_code ec;
  fs::remove_all(dir, ec);
  return r;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_Startup(benchmark::State& state) {
  // The program sits next to the bench folder in the build tree.
  fs::path self = fs::read_symlink("/proc/self/exe");
  fs::path program = self.parent_path().parent_path() / "quembly";
  if (!fs::exists(program)) {
    state.SkipWithError(("no program at " + program.string()).c_str());
    return;
  }
  std::vector<double> loader, play, peak;
  bool windowed = false;
  for (auto _ : state) {
    Run r = StartOnce(program, 3.0);
    if (!r.error.empty()) {
      state.SkipWithError(r.error.c_str());
      return;
    }
    loader.push_back(r.toLoader);
    play.push_back(r.toPlay);
    peak.push_back(r.peakMB);
    windowed = r.windowed;
  }
  state.counters["to_loader_s"] = Median(loader);
  state.counters["to_play_s"] = Median(play);
  state.counters["loader_to_play_s"] = Median(play) - Median(loader);
  state.counters["to_play_max_s"] = *std::max_element(play.begin(), play.end());
  state.counters["peak_rss_mb"] = Median(peak);
  state.counters["peak_rss_max_mb"] = *std::max_element(peak.begin(), peak.end());
  state.counters["windowed"] = windowed ? 1 : 0;
}
BENCHMARK(BM_Startup)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
