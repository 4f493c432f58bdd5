/*
 * Plays levels without a window and reports whether each can be won, by what margin and how well
 * its swallows could be seen. RunValidation takes the shipped levels in the requested range, then
 * the generated ones, and plays each through ValidateLevel. The ValidatedLevel that comes back is
 * printed as a line and folded into a Tally and a WorstReadability, one pair for the shipped
 * levels and another for the generated ones. Shipped levels can also go to a CSV report. Lost
 * shipped levels alone decide between results 0 and 1; 2 means that nothing was played.
 */
#include "app/Validator.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <system_error>

#include <unistd.h>

#include "app/GameApp.h"
#include "common/Resources.h"
#include "level/LevelScript.h"

namespace quembly {

namespace {

std::string MakeTempFolder() {
  // mkdtemp writes the chosen name over the six X's in place, so the pattern has to be a mutable
  // string. An empty result tells the caller that no folder was made.
  std::string pattern = (std::filesystem::temp_directory_path() / "quembly-validate-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return {};
  return pattern;
}

std::string Margin(float seconds) {
  if (!std::isfinite(seconds)) return "  none";
  char text[32];
  std::snprintf(text, sizeof text, "%5.2f s", seconds);
  return text;
}

std::string Percent(float p) {
  char text[16];
  std::snprintf(text, sizeof text, "%5.1f%%", p);
  return text;
}

std::string ReadabilityColumns(const ReadabilityFigures& r) {
  return "  hidden " + Percent(r.hiddenPercent()) + "  seen " + Percent(r.seenPercent());
}

// The level that showed the swallows worst: the most hidden mouth, the fewest swallows seen.
struct WorstReadability {
  // These starting values lose to any real percentage, so a level with 0% hidden or 100% seen is
  // still recorded. The comparisons are strict, so the earlier level keeps a tie, and level number
  // 0 means that none was recorded.
  float hidden = -1, seen = INFINITY;
  int hiddenLevel = 0, seenLevel = 0;
  void Add(const ValidatedLevel& v) {
    if (v.readability.playFrames == 0) return;
    if (v.readability.hiddenPercent() > hidden) {
      hidden = v.readability.hiddenPercent();
      hiddenLevel = v.level;
    }
    // With no swallow seenPercent gives 100, which would otherwise be named as the worst seen when
    // no level had a swallow.
    if (v.readability.swallowed > 0 && v.readability.seenPercent() < seen) {
      seen = v.readability.seenPercent();
      seenLevel = v.level;
    }
  }
  std::string Summary() const {
    std::string out;
    if (hiddenLevel > 0) out += "; worst hidden " + Percent(hidden) + " (level " + std::to_string(hiddenLevel) + ")";
    if (seenLevel > 0) out += "; worst seen " + Percent(seen) + " (level " + std::to_string(seenLevel) + ")";
    return out;
  }
};

// How long the runner rolled: the level's length as a player lives it.
std::string TimeField(const LevelOutcome& o) {
  char text[32];
  std::snprintf(text, sizeof text, "  time %5.1f s", o.seconds);
  return text;
}

std::string Line(const ValidatedLevel& v) {
  char text[200];
  const LevelOutcome& o = v.outcome;
  // An unfinished level returns here, before its outcome, readability or seed would be printed.
  if (!v.ended) {
    std::snprintf(text, sizeof text, "%slevel %3d: stuck (no end within ten minutes of play)",
                  v.generated ? "generated " : "", v.level);
    return text;
  }
  std::snprintf(text, sizeof text, "%slevel %3d: %s  tightest %s  standing %3d  score %3d  pieces %2d  %5lld frames",
                v.generated ? "generated " : "", v.level, o.won ? "won " : (o.broken ? "BROKEN (no track)" : "LOST"),
                Margin(o.tightestMargin).c_str(), o.standing, o.score, o.pieces, o.frames);
  std::string line = text;
  line += TimeField(o);
  line += ReadabilityColumns(v.readability);
  if (v.generated) line += "  seed " + std::to_string(v.seed);
  return line;
}

// The report: one row per shipped level, for the curve pictures (scripts/level-report).
constexpr const char* kReportHeader = "level,theme,pieces,time_s,tightest_margin_s,in_way,won";

// The fields must stay in the order of kReportHeader. A level that did not end leaves time and
// margin empty, and a margin that is not finite is left empty too, so the columns hold numbers or
// nothing.
std::string ReportRow(const ValidatedLevel& v) {
  const LevelOutcome& o = v.outcome;
  char text[160];
  std::string margin;
  if (v.ended && std::isfinite(o.tightestMargin)) {
    std::snprintf(text, sizeof text, "%.2f", o.tightestMargin);
    margin = text;
  }
  std::string time;
  if (v.ended) {
    std::snprintf(text, sizeof text, "%.2f", o.seconds);
    time = text;
  }
  std::snprintf(text, sizeof text, "%d,%d,%d,%s,%s,%d,%d", v.level, levelscript::ThemeOf(v.level), o.pieces,
                time.c_str(), margin.c_str(), o.inWay, v.ended && o.won ? 1 : 0);
  return text;
}

// A level that never ended counts as lost. Only won levels compete for the tightest margin, so it
// stays infinite when none was won.
struct Tally {
  int won = 0, lost = 0;
  float tightest = INFINITY;
  int tightestLevel = 0;
  void Add(const ValidatedLevel& v) {
    if (v.ended && v.outcome.won) {
      ++won;
      if (v.outcome.tightestMargin < tightest) {
        tightest = v.outcome.tightestMargin;
        tightestLevel = v.level;
      }
    } else {
      ++lost;
    }
  }
};

}  // namespace

int ShippedLevelCount() {
  std::optional<std::string> script = LoadTextResource("Levels");
  if (!script) return 0;
  std::vector<std::string_view> lines = levelscript::SplitLines(*script);
  // A final line break leaves an empty last line: it is no level.
  while (!lines.empty() && levelscript::TrimTrailingSpaces(lines.back()).empty()) lines.pop_back();
  // One line of the script is not counted as a level: four lines of which the last is blank leave
  // three, so two levels. A missing or blank script gives 0, which RunValidation refuses.
  return lines.empty() ? 0 : static_cast<int>(lines.size()) - 1;
}

ValidatedLevel ValidateLevel(const Options& options, int level, bool generated) {
  ValidatedLevel v;
  v.level = level;
  v.generated = generated;
  v.seed = options.seed;
  // Saves live in the data folder, so a new one for each level keeps one run's progress out of the
  // next.
  std::string folder = MakeTempFolder();
  Options o = options;
  o.validate = true;
  o.headless = true;
  o.dataDir = folder.empty() ? (std::filesystem::temp_directory_path() / "quembly-validate").string() : folder;
  o.offline = true;
  o.ads = "offline";
  o.startLevel = level;
  o.autoplay = 1;
  ReadabilityMeter meter;
  // The first callback copies the outcome out, and the second lets the meter sample the scene
  // after a frame. The figures are read only once play has returned.
  v.ended = PlayHeadless(
      o, 1, [&](const LevelOutcome& out) { v.outcome = out; }, [&] { meter.AfterFrame(); });
  v.readability = meter.figures();
  if (!folder.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  return v;
}

int RunValidation(const Options& options, std::ostream& out) {
  const int shipped = ShippedLevelCount();
  const int from = options.levelsFrom;
  const int to = options.levelsTo < 0 ? shipped : options.levelsTo;
  // Checked before the report is opened, because opening truncates it: a refused range leaves an
  // earlier report intact. With 40 shipped levels a negative levelsTo becomes 40, while a range
  // starting at 41 is refused.
  if (shipped == 0 || to > shipped || from > to) {
    out << "validate: the shipped script has levels 1-" << shipped << "; " << from << "-" << to
        << " is not among them\n";
    return 2;
  }
  std::ofstream report;
  if (!options.report.empty()) {
    report.open(options.report, std::ios::trunc);
    if (!report) {
      out << "validate: cannot write the report " << options.report << "\n";
      return 2;
    }
    report << kReportHeader << "\n";
  }
  Tally scripted;
  WorstReadability scriptedSight;
  for (int level = from; level <= to; ++level) {
    Options o = options;
    // Seed 0 becomes 1 here, the same base that the generated levels use below.
    if (o.seed == 0) o.seed = 1;
    ValidatedLevel v = ValidateLevel(o, level, false);
    scripted.Add(v);
    scriptedSight.Add(v);
    out << Line(v) << "\n";
    out.flush();
    // Flushed row by row, so the finished levels are on file even if a later one stops the
    // program.
    if (report.is_open()) report << ReportRow(v) << "\n" << std::flush;
  }
  Tally drawn;
  WorstReadability drawnSight;
  for (int k = 0; k < options.generated; ++k)
    for (int theme = 0; theme < 4; ++theme) {
      // The first level past the script in this theme, then every fourth one after it.
      int level = shipped + 1;
      while (levelscript::ThemeOf(level) != theme) ++level;
      level += 4 * k;
      Options o = options;
      // The factor k * 4 + theme + 1 differs for each pair, so each layout gets its own seed. From
      // base 1, k = 1 and theme 2 give 1 + 7919 * 7 = 55434. The arithmetic is unsigned, so a
      // large sum wraps around.
      o.seed = (options.seed == 0 ? 1u : options.seed) + 7919u * static_cast<std::uint32_t>(k * 4 + theme + 1);
      ValidatedLevel v = ValidateLevel(o, level, true);
      drawn.Add(v);
      drawnSight.Add(v);
      out << Line(v) << "\n";
      out.flush();
    }
  out << "shipped levels " << from << "-" << to << (options.autoplaySteer ? "" : " (no steering)") << ": "
      << scripted.won << " won, " << scripted.lost << " lost";
  if (std::isfinite(scripted.tightest))
    out << "; tightest margin" << Margin(scripted.tightest) << " (level " << scripted.tightestLevel << ")";
  out << scriptedSight.Summary() << "\n";
  if (options.generated > 0) {
    out << "generated layouts: " << drawn.won << " won, " << drawn.lost << " lost";
    if (std::isfinite(drawn.tightest))
      out << "; tightest margin" << Margin(drawn.tightest) << " (level " << drawn.tightestLevel << ")";
    out << drawnSight.Summary() << "\n";
  }
  // Lost generated layouts are printed above but do not change the result.
  return scripted.lost == 0 ? 0 : 1;
}

}  // namespace quembly
