#pragma once
// The command line of the quembly program.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quembly {

struct Options {
  bool headless = false;
  long long frames = -1;          // -1: until the window is closed (windowed) / 600 (headless)
  std::string dataDir;            // empty: the XDG data folder, quembly below it
  std::uint32_t seed = 0;         // 0: seeded from the clock
  std::string screenshot;         // write a PNG of frame `atFrame` and exit
  long long atFrame = 60;
  int width = 540;
  int height = 960;
  bool offline = false;
  int memoryMB = -1;              // -1: the machine's
  bool help = false;
  bool version = false;
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the command line was understood
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();
const char* GameVersion();

}  // namespace quembly
