/*
 * Turns the command line into an Options value, driven by one table of flags. ParseCommandLine
 * looks each argument up in Flags(), takes a value from the next argument if the row names one,
 * and hands it to the row's setter. The setter checks the value and stores it, or returns the
 * message that ends the parse. UsageText prints the same table, so the help and the parser cannot
 * disagree on which flags exist. ApplyServiceSettings is a later, separate step that copies the
 * given service addresses into the game's settings.
 */
#include "app/Options.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string_view>
#include <type_traits>

#include "app/Moments.h"
#include "common/GameSettings.h"

namespace quembly {
namespace {

// Succeeds only when the whole text is one number: "12" passes, "12x" and "" do not. `out` may
// already be changed on failure (from_chars stores the 12 of "12x"), so callers parse into a local
// and copy it after all checks.
template <typename T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  if constexpr (std::is_floating_point_v<T>) {
    // strtod, not from_chars: the web build's C++ library has no floating-point from_chars.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    char* stop = nullptr;
    // strtod reports a value out of range only through errno and does not clear it on success, so
    // an old error has to be wiped first.
    errno = 0;
    double v = std::strtod(text.c_str(), &stop);
    // `stop` short of the end means trailing text, as in "5s". Words such as "inf" and "nan" do
    // get through here and are left to the range check in Number.
    if (stop != end || errno == ERANGE) return false;
    out = static_cast<T>(v);
    return true;
  } else {
    // from_chars skips no blanks and takes no leading plus sign; for an unsigned type it refuses a
    // minus too. A number too large for the type comes back as an error, so 4294967296 is refused
    // for a 32-bit seed.
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
  }
}

// An absolute http or https address with something after the scheme.
bool IsWebAddress(const std::string& v) {
  for (const char* scheme : {"http://", "https://"})
    if (v.rfind(scheme, 0) == 0 && v.size() > std::string_view(scheme).size()) return true;
  return false;
}

// One flag of the command line: its name, the name of its value in the help (none for a switch),
// its help text (later lines of it are indented under the first), and what it does with its
// value: an empty string when it took it, else the reason it did not.
struct Flag {
  // `value` does more than label the help: when it is null the parser leaves the next argument
  // alone and the setter gets an empty string.
  const char* name;
  const char* value;
  const char* help;
  std::function<std::string(Options& o, const std::string& flag, const std::string& v)> set;
};

using Setter = decltype(Flag::set);

Setter Switch(bool Options::*field, bool to = true) {
  // `to` is false for a flag that turns off something on by default, as --autoplay-no-steer does
  // with autoplaySteer.
  return [field, to](Options& o, const std::string&, const std::string&) {
    o.*field = to;
    return std::string();
  };
}

// A number from `low` to `high`; `what` says what the flag takes when it gets something else.
template <typename T>
Setter Number(T Options::*field, T low, T high, std::string what) {
  // Both bounds are allowed values. Callers write T out because a plain 0 would be deduced as int
  // and clash with a field of another type, such as the long long of --frames.
  return [field, low, high, what](Options& o, const std::string& flag, const std::string& v) {
    T n{};
    // `!(n >= low)` also refuses a NaN.
    if (!ParseNumber(v, n) || !(n >= low) || n > high) return flag + " takes " + what + ", not '" + v + "'";
    o.*field = n;
    return std::string();
  };
}

// A whole number from `low` to `high`, said as such.
Setter Range(int Options::*field, int low, int high) {
  return Number<int>(field, low, high, "a whole number from " + std::to_string(low) + " to " + std::to_string(high));
}

// Text; with `what`, not an empty one (`what` is what it lacks: "a folder").
Setter Text(std::string Options::*field, std::string what = {}) {
  // Without `what` an empty value is stored as it is, which for --screenshot equals not giving the
  // flag.
  return [field, what](Options& o, const std::string& flag, const std::string& v) {
    if (v.empty() && !what.empty()) return flag + " needs " + what;
    o.*field = v;
    return std::string();
  };
}

// An http:// or https:// address (or, with `mayBeEmpty`, nothing).
template <typename Field>
Setter Address(Field Options::*field, bool mayBeEmpty = false) {
  // Field is either a string or an optional string. Storing "" in an optional still sets it, which
  // is how an address given as empty differs from one not given.
  return [field, mayBeEmpty](Options& o, const std::string& flag, const std::string& v) {
    if (!(mayBeEmpty && v.empty()) && !IsWebAddress(v))
      return flag + " takes an http:// or https:// address, not '" + v + "'";
    o.*field = v;
    return std::string();
  };
}

std::string Levels(Options& o, const std::string&, const std::string& v) {
  // Splits at the first dash, so "1-20" gives 1 and 20, and a lone "7" becomes 7 to 7. "-5", "5-"
  // and "1-2-3" each leave a part that is not a number and are refused.
  auto dash = v.find('-');
  int from = 0, to = 0;
  bool ok = dash == std::string::npos ? ParseNumber(v, from) && (to = from, true)
                                      : ParseNumber(v.substr(0, dash), from) && ParseNumber(v.substr(dash + 1), to);
  if (!ok || from < 1 || to < from || to > 100000)
    return "--levels takes a level or a range of levels like 1-20, not '" + v + "'";
  // Written only after both ends passed, so a refused range leaves the earlier values alone.
  o.levelsFrom = from;
  o.levelsTo = to;
  return std::string();
}

std::string Size(Options& o, const std::string&, const std::string& v) {
  auto x = v.find('x');
  int w = 0, h = 0;
  // The missing "x" has to be tested first, as the substr calls below rely on a real position.
  // Each side may be 64 to 8192 inclusive, and the separator is a lower-case x: "540x960" passes,
  // "540X960" does not.
  if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) || !ParseNumber(v.substr(x + 1), h) || w < 64 ||
      h < 64 || w > 8192 || h > 8192)
    return std::string("--size takes WIDTHxHEIGHT in pixels, like 540x960");
  o.width = w;
  o.height = h;
  return std::string();
}

std::string AdFill(Options& o, const std::string&, const std::string& v) {
  if (v != "fill" && v != "nofill" && v != "offline") return "--ads takes fill, nofill or offline, not '" + v + "'";
  o.ads = v;
  return std::string();
}

// Every flag, in the order --help lists them. A new flag is one row.
const std::vector<Flag>& Flags() {
  using O = Options;
  // Built on the first call and then unchanged, so pointers into it stay valid. Lower bounds of 0
  // keep the -1 defaults of fields such as frames, memoryMB and reportWritesFd out of reach, so -1
  // still means the flag was not given.
  static const std::vector<Flag> flags = {
      {"--headless", nullptr, "no window, no GL, no audio device; fixed 0.02 s frames, as fast as possible",
       Switch(&O::headless)},
      {"--frames", "N", "stop after N frames (headless default: 600)",
       Number<long long>(&O::frames, 0, LLONG_MAX, "a whole number of frames")},
      {"--data-dir", "DIR", "where saves and the log live (default: $XDG_DATA_HOME/quembly)",
       Text(&O::dataDir, "a folder")},
      {"--seed", "N", "seed the shared random generator (repeatable runs)",
       Number<std::uint32_t>(&O::seed, 0, UINT32_MAX, "a number from 0 to 4294967295")},
      {"--size", "WxH", "window size in pixels (default 540x960)", Size},
      {"--screenshot", "FILE", "render offscreen, save frame --at-frame as a PNG, and exit", Text(&O::screenshot)},
      {"--at-frame", "N", "the frame --screenshot saves (default 60)",
       Number<long long>(&O::atFrame, 0, LLONG_MAX, "a whole number of frames")},
      {"--shot-at", "MOMENT",
       "--screenshot saves the frame after a moment of the game instead: start, play,\n"
       "swallow, sink, hit, win, winpanel, death, shop or settings (waits --frames,\n"
       "default 30000, and exits with 1 when it has not come)",
       [](Options& o, const std::string& flag, const std::string& v) {
         // Checked here but kept as text, so a name stored by the parser is one that ParseMoment
         // will accept again.
         if (!ParseMoment(v)) return flag + " takes one of " + std::string(MomentNames()) + ", not '" + v + "'";
         o.shotAt = v;
         return std::string();
       }},
      {"--offline", nullptr, "every network request fails as with no connection", Switch(&O::offline)},
      {"--memory-mb", "N", "report N megabytes of system memory (sets the shadow quality)",
       Number<int>(&O::memoryMB, 0, INT_MAX, "a whole number of megabytes")},
      {"--level-url", "URL", "fetch the level script from URL (http or https) instead of the maker's server",
       Address(&O::levelUrl)},
      {"--promo-url", "BASE", "the cross-promotion server (scheme and host, http or https)", Address(&O::promoUrl)},
      {"--config-url", "URL", "the remote configuration document (http or https; \"\" turns it off)",
       Address(&O::configUrl, true)},
      {"--probe-url", "URL", "the address fetched to learn whether the internet answers (https)",
       Address(&O::probeUrl)},
      {"--store-url", "URL", "the game's store page (http or https)", Address(&O::storeUrl)},
      {"--ca-file", "FILE", "also trust the certificates in FILE (PEM) for HTTPS", Text(&O::caFile, "a file")},
      {"--ads", "MODE", "how ad loads end: fill (default), nofill or offline", AdFill},
      {"--ad-load-ms", "N", "milliseconds an ad takes to load (default 800)",
       Number<int>(&O::adLoadMs, 0, 600000, "a whole number of milliseconds up to 600000")},
      {"--ad-length-s", "N", "seconds a full-screen ad runs (default 5)",
       Number<double>(&O::adLengthSeconds, 0, 600, "a number of seconds from 0 to 600")},
      {"--reminders", nullptr, "list the pending reminders (due time, title, message) and exit", Switch(&O::reminders)},
      {"--show-due-reminders", nullptr,
       "show the reminders that are due (a desktop notification and a line each)\n"
       "and drop them, then exit: for a timer of the session while the game is closed",
       Switch(&O::showDueReminders)},
      {"--autoplay", "N", "the autopilot plays N levels from the save, one line per level, then a summary",
       Range(&O::autoplay, 1, 100000)},
      {"--autoplay-no-steer", nullptr,
       "with --autoplay or --validate: park the hole at the side, so the runner meets\n"
       "what is ahead",
       Switch(&O::autoplaySteer, false)},
      {"--level", "N", "start at level N (written to the save first)", Range(&O::startLevel, 1, 100000)},
      {"--validate", nullptr,
       "play every shipped level from a fresh save with the autopilot and report;\n"
       "the exit code is 1 when one of them is lost",
       Switch(&O::validate)},
      {"--levels", "A-B", "the shipped levels --validate plays (default: all)", Levels},
      {"--generated", "K", "--validate also plays K generated layouts of each theme", Range(&O::generated, 0, 100000)},
      {"--report", "FILE",
       "--validate also writes one CSV row per shipped level to FILE\n"
       "(level, theme, pieces, time, tightest margin, blocks in the way, won)",
       Text(&O::report, "a file")},
      {"--after-seconds", "S", "with --screenshot: open the real window, run in real time, save after S seconds",
       Number<double>(&O::afterSeconds, 0, 3600, "a number of seconds from 0 to 3600")},
      {"--write-icon", "FILE", "write the game's icon as a PNG and exit (--icon-size N, default 256)",
       Text(&O::writeIcon, "a file")},
      {"--icon-size", "N", "the icon's width and height in pixels (16 to 1024)", Range(&O::iconSize, 16, 1024)},
      {"--report-writes", "FD",
       "report every store write to descriptor FD as it is made and once it returned\n"
       "(for tests that kill the game and then check the save)",
       Number<int>(&O::reportWritesFd, 0, INT_MAX, "an open file descriptor number")},
      {"--verbose", nullptr, "show the whole log on the terminal (by default: what the game does, and warnings)",
       Switch(&O::verbose)},
      {"--version", nullptr, "print the version and exit", Switch(&O::version)},
      {"--help", nullptr, "print this text and exit", Switch(&O::help)},
  };
  return flags;
}

}  // namespace

// An optional that holds "" counts as given and overwrites, so an empty --config-url reaches the
// settings. levelUrl is not among the addresses copied here.
void ApplyServiceSettings(const Options& options, GameSettings& settings) {
  if (options.promoUrl) settings.promoBase = *options.promoUrl;
  if (options.configUrl) settings.configUrl = *options.configUrl;
  if (options.probeUrl) settings.probeUrl = *options.probeUrl;
  if (options.storeUrl) settings.storeUrl = *options.storeUrl;
}

// The build has to define this macro as a string.
const char* GameVersion() { return QUEMBLY_VERSION; }

std::string UsageText() {
  std::ostringstream o;
  o << "Usage: quembly [options]\n"
       "Steer the hole under the obstacles ahead of the runner; reach the finish line.\n"
       "\n"
       "Options:\n";
  for (const Flag& f : Flags()) {
    std::string left = std::string(f.name) + (f.value ? std::string(" ") + f.value : std::string());
    // Pads short names only, since resize would cut longer ones. "--show-due-reminders" has 20
    // characters, so its help starts one column further right than the rest.
    if (left.size() < 19) left.resize(19, ' ');
    o << "  " << left << " ";
    for (char c : std::string_view(f.help)) {
      o << c;
      // 22 is two leading spaces, the 19-character name column and one space after it; change them
      // together.
      if (c == '\n') o << std::string(22, ' ');
    }
    o << "\n";
  }
  return o.str();
}

// `args` must not include the program's own name, which would be refused as an unknown option.
// Parsing stops at the first error, with the options set before it still in the result. A repeated
// flag overwrites its earlier value, and --help does not end the parse, so a bad flag after it is
// still reported.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  ParseResult r;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // -h is the only short form; later messages then name the long one.
    std::string a = args[i] == "-h" ? "--help" : args[i];
    const Flag* flag = nullptr;
    for (const Flag& f : Flags())
      if (a == f.name) flag = &f;
    if (!flag) {
      r.error = "unknown option '" + args[i] + "' (see --help)";
      return r;
    }
    std::string value;
    if (flag->value) {
      if (i + 1 >= args.size()) {
        r.error = a + " needs a value";
        return r;
      }
      // Taken whatever it looks like: after --data-dir, an argument "--offline" becomes the folder
      // and not a flag.
      value = args[++i];
    }
    // An empty string means accepted, so `error` is empty again before each further argument.
    r.error = flag->set(r.options, a, value);
    if (!r.error.empty()) return r;
  }
  return r;
}

}  // namespace quembly
