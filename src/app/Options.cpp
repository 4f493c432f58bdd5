#include "app/Options.h"

#include "common/GameSettings.h"

#include <charconv>
#include <sstream>
#include <string_view>

namespace quembly {
namespace {

template <typename T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end;
}

// An absolute http or https address with something after the scheme.
bool IsWebAddress(const std::string& v) {
  for (const char* scheme : {"http://", "https://"})
    if (v.rfind(scheme, 0) == 0 && v.size() > std::string_view(scheme).size()) return true;
  return false;
}

}  // namespace

void ApplyServiceSettings(const Options& options, GameSettings& settings) {
  if (options.promoUrl) settings.promoBase = *options.promoUrl;
  if (options.configUrl) settings.configUrl = *options.configUrl;
  if (options.probeUrl) settings.probeUrl = *options.probeUrl;
  if (options.storeUrl) settings.storeUrl = *options.storeUrl;
}

const char* GameVersion() { return QUEMBLY_VERSION; }

std::string UsageText() {
  std::ostringstream o;
  o << "Usage: quembly [options]\n"
       "Steer the hole under the obstacles ahead of the runner; reach the finish line.\n"
       "\n"
       "Options:\n"
       "  --headless          no window, no GL, no audio device; fixed 0.02 s frames, as fast as possible\n"
       "  --frames N          stop after N frames (headless default: 600)\n"
       "  --data-dir DIR      where saves and the log live (default: $XDG_DATA_HOME/quembly)\n"
       "  --seed N            seed the shared random generator (repeatable runs)\n"
       "  --size WxH          window size in pixels (default 540x960)\n"
       "  --screenshot FILE   render offscreen, save frame --at-frame as a PNG, and exit\n"
       "  --at-frame N        the frame --screenshot saves (default 60)\n"
       "  --offline           every network request fails as with no connection\n"
       "  --memory-mb N       report N megabytes of system memory (sets the shadow quality)\n"
       "  --level-url URL     fetch the level script from URL (http or https) instead of the maker's server\n"
       "  --promo-url BASE    the cross-promotion server (scheme and host, http or https)\n"
       "  --config-url URL    the remote configuration document (http or https; \"\" turns it off)\n"
       "  --probe-url URL     the address fetched to learn whether the internet answers (https)\n"
       "  --store-url URL     the game's store page (http or https)\n"
       "  --ca-file FILE      also trust the certificates in FILE (PEM) for HTTPS\n"
       "  --ads MODE          how ad loads end: fill (default), nofill or offline\n"
       "  --ad-load-ms N      milliseconds an ad takes to load (default 800)\n"
       "  --ad-length-s N     seconds a full-screen ad runs (default 5)\n"
       "  --reminders         list the pending reminders (due time, title, message) and exit\n"
       "  --show-due-reminders show the reminders that are due (desktop notification, and a line each) and exit\n"
       "  --autoplay N        the autopilot plays N levels from the save, one line per level, then a summary\n"
       "  --autoplay-no-steer with --autoplay or --validate: park the hole at the side, so the runner meets\n"
       "                      what is ahead\n"
       "  --level N           start at level N (written to the save first)\n"
       "  --validate          play every shipped level from a fresh save with the autopilot and report;\n"
       "                      the exit code is 1 when one of them is lost\n"
       "  --levels A-B        the shipped levels --validate plays (default: all)\n"
       "  --generated K       --validate also plays K generated layouts of each theme\n"
       "  --report FILE       --validate also writes one CSV row per shipped level to FILE\n"
       "                      (level, theme, pieces, time, tightest margin, blocks in the way, won)\n"
       "  --after-seconds S   with --screenshot: open the real window, run in real time, save after S seconds\n"
       "  --write-icon FILE   write the game's icon as a PNG and exit (--icon-size N, default 256)\n"
       "  --icon-size N       the icon's width and height in pixels (16 to 1024)\n"
       "  --report-writes FD  report every store write to descriptor FD as it is made and once it returned\n"
       "                      (for tests that kill the game and then check the save)\n"
       "  --version           print the version and exit\n"
       "  --help              print this text and exit\n";
  return o.str();
}

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](const char* flag) -> const std::string* {
      if (i + 1 >= args.size()) {
        r.error = std::string(flag) + " needs a value";
        return nullptr;
      }
      return &args[++i];
    };
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--offline") {
      o.offline = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--frames" || a == "--at-frame") {
      const std::string* v = value(a.c_str());
      if (!v) return r;
      long long n = 0;
      if (!ParseNumber(*v, n) || n < 0) {
        r.error = a + " takes a whole number of frames, not '" + *v + "'";
        return r;
      }
      (a == "--frames" ? o.frames : o.atFrame) = n;
    } else if (a == "--seed") {
      const std::string* v = value("--seed");
      if (!v) return r;
      if (!ParseNumber(*v, o.seed)) {
        r.error = "--seed takes a number from 0 to 4294967295, not '" + *v + "'";
        return r;
      }
    } else if (a == "--memory-mb") {
      const std::string* v = value("--memory-mb");
      if (!v) return r;
      if (!ParseNumber(*v, o.memoryMB) || o.memoryMB < 0) {
        r.error = "--memory-mb takes a whole number of megabytes, not '" + *v + "'";
        return r;
      }
    } else if (a == "--data-dir") {
      const std::string* v = value("--data-dir");
      if (!v) return r;
      if (v->empty()) {
        r.error = "--data-dir needs a folder";
        return r;
      }
      o.dataDir = *v;
    } else if (a == "--level-url") {
      const std::string* v = value("--level-url");
      if (!v) return r;
      if (v->rfind("http://", 0) != 0 && v->rfind("https://", 0) != 0) {
        r.error = "--level-url takes an http:// or https:// address, not '" + *v + "'";
        return r;
      }
      o.levelUrl = *v;
    } else if (a == "--promo-url" || a == "--config-url" || a == "--probe-url" || a == "--store-url") {
      const std::string* v = value(a.c_str());
      if (!v) return r;
      bool mayBeEmpty = a == "--config-url";
      if (!(mayBeEmpty && v->empty()) && !IsWebAddress(*v)) {
        r.error = a + " takes an http:// or https:// address, not '" + *v + "'";
        return r;
      }
      if (a == "--promo-url") o.promoUrl = *v;
      if (a == "--config-url") o.configUrl = *v;
      if (a == "--probe-url") o.probeUrl = *v;
      if (a == "--store-url") o.storeUrl = *v;
    } else if (a == "--ca-file") {
      const std::string* v = value("--ca-file");
      if (!v) return r;
      if (v->empty()) {
        r.error = "--ca-file needs a file";
        return r;
      }
      o.caFile = *v;
    } else if (a == "--ads") {
      const std::string* v = value("--ads");
      if (!v) return r;
      if (*v != "fill" && *v != "nofill" && *v != "offline") {
        r.error = "--ads takes fill, nofill or offline, not '" + *v + "'";
        return r;
      }
      o.ads = *v;
    } else if (a == "--ad-load-ms") {
      const std::string* v = value("--ad-load-ms");
      if (!v) return r;
      if (!ParseNumber(*v, o.adLoadMs) || o.adLoadMs < 0 || o.adLoadMs > 600000) {
        r.error = "--ad-load-ms takes a whole number of milliseconds up to 600000, not '" + *v + "'";
        return r;
      }
    } else if (a == "--ad-length-s") {
      const std::string* v = value("--ad-length-s");
      if (!v) return r;
      if (!ParseNumber(*v, o.adLengthSeconds) || !(o.adLengthSeconds >= 0) || o.adLengthSeconds > 600) {
        r.error = "--ad-length-s takes a number of seconds from 0 to 600, not '" + *v + "'";
        return r;
      }
    } else if (a == "--reminders") {
      o.reminders = true;
    } else if (a == "--show-due-reminders") {
      o.showDueReminders = true;
    } else if (a == "--autoplay" || a == "--level" || a == "--generated" || a == "--icon-size") {
      const std::string* v = value(a.c_str());
      if (!v) return r;
      int n = 0;
      const int low = a == "--generated" ? 0 : (a == "--icon-size" ? 16 : 1);
      const int high = a == "--icon-size" ? 1024 : 100000;
      if (!ParseNumber(*v, n) || n < low || n > high) {
        r.error = a + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                  ", not '" + *v + "'";
        return r;
      }
      if (a == "--autoplay") o.autoplay = n;
      if (a == "--level") o.startLevel = n;
      if (a == "--generated") o.generated = n;
      if (a == "--icon-size") o.iconSize = n;
    } else if (a == "--autoplay-no-steer") {
      o.autoplaySteer = false;
    } else if (a == "--validate") {
      o.validate = true;
    } else if (a == "--levels") {
      const std::string* v = value("--levels");
      if (!v) return r;
      auto dash = v->find('-');
      int from = 0, to = 0;
      bool ok = dash == std::string::npos ? ParseNumber(*v, from) && (to = from, true)
                                          : ParseNumber(v->substr(0, dash), from) && ParseNumber(v->substr(dash + 1), to);
      if (!ok || from < 1 || to < from || to > 100000) {
        r.error = "--levels takes a level or a range of levels like 1-20, not '" + *v + "'";
        return r;
      }
      o.levelsFrom = from;
      o.levelsTo = to;
    } else if (a == "--after-seconds") {
      const std::string* v = value("--after-seconds");
      if (!v) return r;
      if (!ParseNumber(*v, o.afterSeconds) || !(o.afterSeconds >= 0) || o.afterSeconds > 3600) {
        r.error = "--after-seconds takes a number of seconds from 0 to 3600, not '" + *v + "'";
        return r;
      }
    } else if (a == "--report-writes") {
      const std::string* v = value("--report-writes");
      if (!v) return r;
      if (!ParseNumber(*v, o.reportWritesFd) || o.reportWritesFd < 0) {
        r.error = "--report-writes takes an open file descriptor number, not '" + *v + "'";
        return r;
      }
    } else if (a == "--report") {
      const std::string* v = value("--report");
      if (!v) return r;
      if (v->empty()) {
        r.error = "--report needs a file";
        return r;
      }
      o.report = *v;
    } else if (a == "--write-icon") {
      const std::string* v = value("--write-icon");
      if (!v) return r;
      if (v->empty()) {
        r.error = "--write-icon needs a file";
        return r;
      }
      o.writeIcon = *v;
    } else if (a == "--screenshot") {
      const std::string* v = value("--screenshot");
      if (!v) return r;
      o.screenshot = *v;
    } else if (a == "--size") {
      const std::string* v = value("--size");
      if (!v) return r;
      auto x = v->find('x');
      int w = 0, h = 0;
      if (x == std::string::npos || !ParseNumber(v->substr(0, x), w) ||
          !ParseNumber(v->substr(x + 1), h) || w < 64 || h < 64 || w > 8192 || h > 8192) {
        r.error = "--size takes WIDTHxHEIGHT in pixels, like 540x960";
        return r;
      }
      o.width = w;
      o.height = h;
    } else {
      r.error = "unknown option '" + a + "' (see --help)";
      return r;
    }
  }
  return r;
}

}  // namespace quembly
