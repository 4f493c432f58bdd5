#pragma once
// Runs a program with an argument vector (no shell), collects what it prints on its standard
// output and its standard error, and kills it when it runs past a time limit. For the tests that start the game itself.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace quembly::test {

struct ProgramRun {
  bool started = false;
  bool timedOut = false;
  int exitCode = -1;   // -1 when it did not exit normally
  std::string output;  // standard output
  std::string errors;  // standard error
};

ProgramRun RunProgram(const std::vector<std::string>& argv, std::chrono::seconds limit,
                      const std::vector<std::string>& extraEnvironment = {});

// The game program of this build.
std::string GameProgram();

// A program on the PATH, or nullopt.
std::optional<std::string> FindOnPath(const std::string& name);

}  // namespace quembly::test
