#pragma once
// Test videos made with the ffmpeg command line, offline, into a temporary folder.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace qb::test {

// Runs a program with exactly these arguments (no shell) and returns whether it exited with 0.
inline bool RunProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A test pattern of `size` ("160x120") at `rate` frames a second for `seconds`, H.264 in MP4.
inline bool MakeTestVideo(const std::string& path, const std::string& size = "160x120", int rate = 10,
                          int seconds = 2) {
  return RunProgram({"ffmpeg", "-y", "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                     "testsrc=size=" + size + ":rate=" + std::to_string(rate), "-t", std::to_string(seconds),
                     "-c:v", "libx264", "-pix_fmt", "yuv420p", path}) &&
         std::filesystem::exists(path);
}

}  // namespace qb::test
