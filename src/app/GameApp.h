#pragma once
// The running program: the platform services, the engine, and the loop that drives it,
// headless or in a window.
#include <memory>
#include <string>

#include "app/Options.h"

namespace quembly {

// The data folder: --data-dir, else $XDG_DATA_HOME/quembly, else ~/.local/share/quembly.
std::string ResolveDataDir(const Options& options);

// Runs the game as the options say; returns the process exit code.
int RunGame(const Options& options);

}  // namespace quembly
