#pragma once
// The level validator: the autopilot plays each shipped level (and, when asked, generated layouts
// of every theme) once, each from a fresh save in a temporary data folder, offline and with no
// ads, and a line per level says whether it was won, the tightest margin the pilot had, how
// many obstacles were left standing, and how well the swallows could be seen (Readability.h) on
// a screen of --size.
#include <iosfwd>
#include <string>
#include <vector>

#include "app/Autopilot.h"
#include "app/Options.h"
#include "app/Readability.h"

namespace quembly {

struct ValidatedLevel {
  int level = 0;
  bool generated = false;
  std::uint32_t seed = 0;  // the seed the layout came from (a generated level is drawn at random)
  bool ended = false;      // false: the game stopped or stuck before the level ended
  LevelOutcome outcome;
  ReadabilityFigures readability;  // measured on a screen of options.width x options.height
};

// Plays level `level` once with the autopilot in a fresh headless game; options.seed seeds it.
ValidatedLevel ValidateLevel(const Options& options, int level, bool generated);

// `--validate [--levels A-B] [--generated K]`: plays and reports on `out`. Returns 0 when every
// shipped level played was won, 1 when one was lost or stuck, 2 when the range is not in the script.
int RunValidation(const Options& options, std::ostream& out);

// The number of scripted levels in the shipped level script (its lines after the first).
int ShippedLevelCount();

}  // namespace quembly
