/*
 * Starts a child process from an argument vector, gathers its two output streams through pipes and
 * reports how it ended. RunProgram sets up pipes, environment and process group, spawns, then
 * closes its own copies of the write ends, since a reader sees end of file only once no process
 * holds one. A single poll loop then drains both pipes until they close or the deadline passes,
 * and the child is reaped last. GameProgram and FindOnPath give paths that can stand first in the
 * vector.
 */
#include "RunProgram.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quembly::test {

// `started` stays false when argv is empty, a pipe cannot be made or the spawn fails. argv[0] has
// to be a path, because posix_spawn, unlike posix_spawnp, does not search the PATH.
ProgramRun RunProgram(const std::vector<std::string>& argv, std::chrono::seconds limit,
                      const std::vector<std::string>& extraEnvironment) {
  ProgramRun run;
  int out[2], err[2];
  if (argv.empty() || ::pipe(out) != 0) return run;
  if (::pipe(err) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // A name given in `extraEnvironment` replaces the inherited one: with both present, which one a
  // program sees depends on how it reads its environment (a shell takes the last).
  std::vector<std::string> envStore(extraEnvironment);
  // Cuts at the first '=', so "A=b=c" gives "A"; an entry without one is its own name, as npos
  // makes substr take it whole.
  auto nameOf = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
  for (char** e = environ; *e; ++e) {
    const std::string_view inherited(*e);
    bool replaced = false;
    for (const std::string& extra : extraEnvironment) replaced = replaced || nameOf(extra) == nameOf(inherited);
    if (!replaced) envStore.emplace_back(inherited);
  }
  std::vector<char*> env;
  // The pointers are taken once envStore has stopped growing, since a later insertion could move
  // the strings.
  for (std::string& e : envStore) env.push_back(e.data());
  env.push_back(nullptr);
  // Its own process group, so a time-out stops whatever it started too.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  // Group 0 makes the child's own pid its group id, which is what lets kill(-pid) reach the group.
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, args[0], &actions, &attr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(out[1]);
  ::close(err[1]);
  if (rc != 0) {
    ::close(out[0]);
    ::close(err[0]);
    return run;
  }
  run.started = true;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  char buffer[4096];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      run.timedOut = true;
      ::kill(-pid, SIGKILL);
      break;
    }
    // Both streams read as they come, so neither pipe fills and stops the program.
    pollfd p[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* into[2] = {&run.output, &run.errors};
    // A stream that has ended is marked -1, which poll skips; with both at -1 nothing is left to
    // read.
    if (p[0].fd < 0 && p[1].fd < 0) break;
    // Waits at most 500 ms at a time: 60000 ms left gives a wait of 500, 120 left gives 120. When
    // nothing is ready the loop goes round to the deadline check.
    int ready = ::poll(p, 2, static_cast<int>(std::min<long long>(left.count(), 500)));
    for (int k = 0; ready > 0 && k < 2; ++k) {
      if (p[k].fd < 0 || !(p[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = ::read(p[k].fd, buffer, sizeof buffer);
      if (n > 0) {
        into[k]->append(buffer, static_cast<std::size_t>(n));
      } else {
        ::close(p[k].fd);
        (k == 0 ? out[0] : err[0]) = -1;
      }
    }
  }
  if (out[0] >= 0) ::close(out[0]);
  if (err[0] >= 0) ::close(err[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!run.timedOut && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

std::string GameProgram() { return std::string(QUEMBLY_TEST_BINARY_DIR) + "/quembly"; }

std::optional<std::string> FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return std::nullopt;
  std::string all = path;
  std::size_t start = 0;
  // For "/a::/b" start goes 0, 3, 4, giving "/a", an empty entry that is skipped, and "/b". A
  // trailing colon leaves start equal to the size, where substr still gives an empty string.
  while (start <= all.size()) {
    std::size_t colon = all.find(':', start);
    std::string dir = all.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (!dir.empty()) {
      std::string candidate = dir + "/" + name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return std::nullopt;
}

}  // namespace quembly::test
