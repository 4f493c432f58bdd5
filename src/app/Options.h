#pragma once
// The command line of the quembly program.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quembly {

struct GameSettings;

struct Options {
  bool headless = false;
  long long frames = -1;   // -1: until the window is closed (windowed) / 600 (headless)
  std::string dataDir;     // empty: the XDG data folder, quembly below it
  std::uint32_t seed = 0;  // 0: seeded from the clock
  std::string screenshot;  // write a PNG of frame `atFrame` and exit
  long long atFrame = 60;
  std::string shotAt;  // non-empty: the moment (app/Moments.h) whose next frame is saved instead
  int width = 540;
  int height = 960;
  bool offline = false;
  int memoryMB = -1;     // -1: the machine's
  std::string levelUrl;  // empty: the build's level-script address
  // Online services; an unset address keeps the build's (GameSettings).
  std::optional<std::string> promoUrl;   // cross-promotion server: scheme and host
  std::optional<std::string> configUrl;  // remote configuration document; "" turns it off
  std::optional<std::string> probeUrl;   // connectivity probe
  std::optional<std::string> storeUrl;   // the game's store page
  std::string caFile;                    // extra trusted certificates (PEM) for HTTPS; empty: the system's
  std::string ads = "fill";              // fill | nofill | offline: how every ad load ends
  int adLoadMs = 800;                    // how long an ad takes to load
  double adLengthSeconds = 5;            // how long a full-screen ad runs
  bool reminders = false;                // list the pending reminders and exit
  bool showDueReminders = false;         // show the due reminders (the game closed: a session timer) and exit
  // The autopilot and the level validator.
  int autoplay = 0;           // > 0: the autopilot plays this many levels, one line each
  bool autoplaySteer = true;  // false: it parks the hole at the side (to reach the death panel)
  int startLevel = 0;         // > 0: written to the save as the current level before the start
  bool validate = false;      // play each shipped level from a fresh save and report
  int levelsFrom = 1;         // the shipped levels --validate plays (inclusive)
  int levelsTo = -1;          // -1: to the last line of the script
  int generated = 0;          // --validate: also this many generated layouts per theme
  std::string report;         // --validate: also write one CSV row per shipped level here
  double afterSeconds = -1;   // with --screenshot: the real window, saved after this long
  std::string writeIcon;      // write the game's icon (PNG) here and exit
  int iconSize = 256;
  int reportWritesFd = -1;  // >= 0: report every store write to this descriptor (kill tests)
  bool verbose = false;     // the whole log on the terminal, not only the brief account
  bool help = false;
  bool version = false;
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the command line was understood
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
// Puts the service addresses given on the command line into `settings`; unset ones stay.
void ApplyServiceSettings(const Options& options, GameSettings& settings);
std::string UsageText();
const char* GameVersion();

}  // namespace quembly
