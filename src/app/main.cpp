/*
 * Turns the command line into options and hands them to RunGame, whose result becomes the exit
 * code. A parse error ends the run with 2 before help or version is looked at.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/Options.h"
#include "platform/engine/StartTrace.h"

int main(int argc, char** argv) {
  qb::StartTrace::Mark("main");
  std::vector<std::string> args(argv + 1, argv + argc);
  quembly::ParseResult parsed = quembly::ParseCommandLine(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "quembly: %s\n", parsed.error.c_str());
    return 2;
  }
  if (parsed.options.help) {
    std::fputs(quembly::UsageText().c_str(), stdout);
    return 0;
  }
  if (parsed.options.version) {
    std::printf("quembly %s\n", quembly::GameVersion());
    return 0;
  }
  return quembly::RunGame(parsed.options);
}
