#pragma once
// The running program: the platform services, the engine, and the loop that drives it,
// headless or in a window.
#include <functional>
#include <memory>
#include <string>

#include "app/Autopilot.h"
#include "app/Options.h"

namespace quembly {

// The data folder: --data-dir, else $XDG_DATA_HOME/quembly, else ~/.local/share/quembly.
std::string ResolveDataDir(const Options& options);

// Runs the game as the options say; returns the process exit code.
int RunGame(const Options& options);

// One line for a level the autopilot played: "level 7: won  score 41  best 41  pieces 2  1032 frames".
std::string FormatOutcome(const LevelOutcome& outcome);

// A headless game made from `options` (data folder, seed, network and ads settings, --level), started
// at the loader and played by the autopilot until `levels` levels have ended; `onOutcome` hears each
// as it ends, and `afterFrame` (when given) runs after every frame. False when the game stopped first
// or a level did not end within ten minutes of play.
bool PlayHeadless(const Options& options, int levels, const std::function<void(const LevelOutcome&)>& onOutcome,
                  const std::function<void()>& afterFrame = {});

}  // namespace quembly
