#include "app/Options.h"

#include <charconv>
#include <sstream>

namespace quembly {
namespace {

template <typename T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end;
}

}  // namespace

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
