/*
 * Turns the command line into Options and then serves canned game content on the loopback address
 * until a signal arrives. Serve makes the work folder, configuration, picture, video and
 * certificate first, registers handlers that read those locals, binds both ports, prints the
 * addresses and then blocks in the plain HTTP loop while a second thread runs HTTPS. The signal
 * handler reaches the two servers through a pair of file-level pointers. Failing to make the video
 * or the certificate costs only that part, but an unreadable configuration or a port that cannot
 * be bound ends the run with exit code 1.
 */
#include "DevServer.h"

#include <httplib.h>
#include <stdlib.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "Media.h"

namespace devserver {
namespace {

// from_chars must consume the whole text, so "80x", " 80" and "" are refused, as is a number too
// large for int. On a range failure `out` has already been overwritten ("70000" leaves 70000
// there), so a caller must drop it when this returns false.
bool ParseInt(const std::string& text, int& out, int lo, int hi) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end && out >= lo && out <= hi;
}

// nullopt means the file could not be opened; an empty file gives an empty string. Binary mode
// keeps the video's bytes as they are.
std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A package identifier as stores write them: letters, digits, '.' and '_', not too long.
bool PlainPackage(const std::string& id) {
  if (id.empty() || id.size() > 128) return false;
  // The cast matters: isalnum is undefined for negative values, which a plain char can hold for
  // bytes above 0x7f.
  for (char c : id)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_') return false;
  return true;
}

// Works in one pass over the input, so the ampersand of an entity it has just written is not
// escaped again. Both quote characters are covered too, which lets the result stand inside a
// quoted attribute.
std::string HtmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Borrowed pointers to servers that live in Serve's frame, at file level because a signal handler
// gets no context argument. The second stays null when HTTPS is not running.
httplib::Server* g_http = nullptr;
httplib::Server* g_https = nullptr;

// Stopping a server makes its listen_after_bind return, which lets Serve run on to its cleanup.
void Stop(int) {
  if (g_http) g_http->stop();
  if (g_https) g_https->stop();
}

}  // namespace

std::string Usage() {
  return "Usage: quembly_devserver [options]\n"
         "A local stand-in for the maker's servers, on 127.0.0.1 only.\n"
         "\n"
         "  --port N             plain HTTP port (default 8080)\n"
         "  --https-port N       HTTPS port for the connectivity probe and the store page (default 8443)\n"
         "  --levels FILE        the level script served at /Quembly/Levels.txt (default assets/Levels.txt)\n"
         "  --config FILE        the remote configuration served at /config.json (default: a built-in sample)\n"
         "  --promo image|video  what the cross-promotion reply prefers (default image)\n"
         "  --throttle N         answer /config.json with 429 and Retry-After: N\n"
         "  --work-dir DIR       where the certificate and the generated video go (default: a temporary folder)\n"
         "  --help               print this text\n";
}

// Later options override earlier ones, and the first bad one ends the parse. Help does not end it,
// so "--help --bogus" is still an error.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Steps `i` onto the value, so the loop does not read it as an option next. Whatever follows
    // is taken as it is: "--config --port" sets the path to "--port".
    auto value = [&]() -> const std::string* {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return nullptr;
      }
      return &args[++i];
    };
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--port" || a == "--https-port") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      if (!ParseInt(*v, a == "--port" ? o.port : o.httpsPort, 1, 65535)) {
        error = a + " takes a port from 1 to 65535, not '" + *v + "'";
        return std::nullopt;
      }
    } else if (a == "--levels" || a == "--config" || a == "--work-dir") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      if (v->empty()) {
        error = a + " needs a path";
        return std::nullopt;
      }
      (a == "--levels" ? o.levels : a == "--config" ? o.config : o.workDir) = *v;
    } else if (a == "--promo") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      if (*v != "image" && *v != "video") {
        error = "--promo takes image or video, not '" + *v + "'";
        return std::nullopt;
      }
      o.promo = *v;
    } else if (a == "--throttle") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      // The range starts at 1 because 0 in this field means no throttling.
      if (!ParseInt(*v, o.throttleSeconds, 1, 86400)) {
        error = "--throttle takes seconds from 1 to 86400, not '" + *v + "'";
        return std::nullopt;
      }
    } else {
      error = "unknown option '" + a + "' (see --help)";
      return std::nullopt;
    }
  }
  // Checked after the loop because either port may still be its default: "--port 8443" alone
  // collides with the default HTTPS port.
  if (o.port == o.httpsPort) {
    error = "--port and --https-port must differ";
    return std::nullopt;
  }
  return o;
}

std::string SampleConfig() {
  // A braced list whose elements are all pairs starting with a string becomes a JSON object, not
  // an array.
  nlohmann::json c = {
      {"top_ad_type", "banner"},
      {"admob_banner", "qbads-pub-7305118264920473/4022915837"},
      {"admob_interstitial", "qbads-pub-7305118264920473/6119430275"},
      {"admob_reward", "qbads-pub-7305118264920473/8836250194"},
      {"admob_native", "qbads-pub-7305118264920473/2204458811"},
  };
  return c.dump(2) + "\n";
}

int Serve(const Options& options) {
  namespace fs = std::filesystem;
  fs::path work = options.workDir;
  std::error_code ec;
  if (work.empty()) {
    std::string pattern = (fs::temp_directory_path() / "quembly-devserver-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, so `pattern` must be a writable buffer
    // and holds the real path afterwards.
    if (!mkdtemp(pattern.data())) {
      std::fprintf(stderr, "devserver: cannot make a work folder\n");
      return 1;
    }
    work = pattern;
  } else {
    fs::create_directories(work, ec);
  }

  // Read once at start, so unlike the level script an edited configuration needs a restart.
  std::string config = SampleConfig();
  if (!options.config.empty()) {
    auto text = ReadFile(options.config);
    if (!text) {
      std::fprintf(stderr, "devserver: cannot read %s\n", options.config.c_str());
      return 1;
    }
    config = *text;
  }
  const std::string jpeg = MakePromoJpeg(280, 380);
  const fs::path video = work / "promo.mp4";
  const bool haveVideo = MakePromoVideo(video);
  // An unreadable video ends up as the same empty string as one that was not made, and the media
  // handler answers both with 404.
  const std::string videoBytes = haveVideo ? ReadFile(video).value_or("") : "";
  const fs::path cert = work / "devserver-cert.pem", key = work / "devserver-key.pem";
  const bool haveCert = MakeCertificate(cert, key);

  const std::string base = "http://127.0.0.1:" + std::to_string(options.port);
  const std::string secure = "https://127.0.0.1:" + std::to_string(options.httpsPort);

  // The handlers capture Serve's locals by reference, which holds because Serve does not return
  // before both listening loops have ended. httplib runs handlers on worker threads, so captured
  // values are only read; anything a handler changes would need a lock.
  httplib::Server http;
  http.Get("/", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(
        "Quembly dev server\n"
        "GET  /Quembly/Levels.txt\n"
        "GET  /config.json\n"
        "POST /UnityApp/getUnityAds.php  (form field pkg_name)\n"
        "GET  /media/promo.jpg, /media/promo.mp4\n",
        "text/plain");
  });
  http.Get("/Quembly/Levels.txt", [&](const httplib::Request&, httplib::Response& res) {
    // Read on every request, so an edited script shows at the next start of the game.
    if (auto text = ReadFile(options.levels)) {
      res.set_content(*text, "text/plain; charset=utf-8");
    } else {
      res.status = 404;
      res.set_content("no level script at " + options.levels.string() + "\n", "text/plain");
    }
  });
  http.Get("/config.json", [&](const httplib::Request&, httplib::Response& res) {
    if (options.throttleSeconds > 0) {
      res.status = 429;
      res.set_header("Retry-After", std::to_string(options.throttleSeconds));
      res.set_content("{}", "application/json");
      return;
    }
    res.set_content(config, "application/json");
  });
  http.Post("/UnityApp/getUnityAds.php", [&](const httplib::Request& req, httplib::Response& res) {
    // A missing field becomes an empty string, which PlainPackage refuses, so one check answers
    // 400 for both a missing and a malformed name.
    std::string package = req.has_param("pkg_name") ? req.get_param_value("pkg_name") : "";
    if (!PlainPackage(package)) {
      res.status = 400;
      res.set_content(R"({"error":"pkg_name missing or not a package identifier"})", "application/json");
      return;
    }
    nlohmann::json entry = {
        {"preview_priority", options.promo},
        {"image_preview", base + "/media/promo.jpg"},
        {"video_preview", base + "/media/promo.mp4"},
        {"preview_store_link", secure + "/store/apps/details?id=com.quembly.sample.promoted"},
        {"for_package", package},
    };
    // array() states outright that the single entry is wrapped in a list, instead of leaving it to
    // how nested braces are deduced.
    nlohmann::json reply = {{"unity_ads", nlohmann::json::array({entry})}};
    res.set_content(reply.dump(), "application/json");
  });
  http.Get("/media/promo.jpg",
           [&](const httplib::Request&, httplib::Response& res) { res.set_content(jpeg, "image/jpeg"); });
  http.Get("/media/promo.mp4", [&](const httplib::Request&, httplib::Response& res) {
    if (videoBytes.empty()) {
      res.status = 404;
      res.set_content("no video (ffmpeg was not found at start)\n", "text/plain");
      return;
    }
    res.set_content(videoBytes, "video/mp4");
  });

  // Stays null without a certificate, so each later use has to test it first.
  std::unique_ptr<httplib::SSLServer> https;
  if (haveCert) {
    https = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
    https->Get("/", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html><body>Quembly dev server: the internet answers.</body></html>\n", "text/html");
    });
    https->Get("/store/apps/details", [](const httplib::Request& req, httplib::Response& res) {
      // The id comes straight from the query string, hence the escaping before it goes into the
      // page.
      std::string id = req.has_param("id") ? req.get_param_value("id") : "";
      res.set_content("<html><body><h1>Store page</h1><p>" + HtmlEscape(id) + "</p></body></html>\n", "text/html");
    });
  }

  // Binding is kept apart from listening so that a port in use is reported before any address is
  // printed or a thread started.
  if (!http.bind_to_port("127.0.0.1", options.port)) {
    std::fprintf(stderr, "devserver: cannot listen on 127.0.0.1:%d\n", options.port);
    return 1;
  }
  if (https && !https->bind_to_port("127.0.0.1", options.httpsPort)) {
    std::fprintf(stderr, "devserver: cannot listen on 127.0.0.1:%d\n", options.httpsPort);
    return 1;
  }

  std::printf("Quembly dev server on %s\n", base.c_str());
  std::printf("  level script   %s/Quembly/Levels.txt  (from %s)\n", base.c_str(), options.levels.c_str());
  std::printf("  remote config  %s/config.json%s\n", base.c_str(),
              options.throttleSeconds > 0 ? "  (answers 429)" : "");
  std::printf("  promotion      %s/UnityApp/getUnityAds.php  (prefers %s%s)\n", base.c_str(), options.promo.c_str(),
              haveVideo ? "" : "; no video: ffmpeg not found");
  if (haveCert) {
    std::printf("  probe (HTTPS)  %s/\n", secure.c_str());
    std::printf("  certificate    %s\n", cert.c_str());
  } else {
    std::printf("  no HTTPS: the openssl program could not make a certificate\n");
  }
  std::printf(
      "\nPlay against it:\n  quembly --level-url %s/Quembly/Levels.txt --config-url %s/config.json \\\n"
      "          --promo-url %s",
      base.c_str(), base.c_str(), base.c_str());
  // Continues the command begun above, which is why that text ends without a newline.
  if (haveCert)
    std::printf(" --probe-url %s/ \\\n          --store-url '%s/store/apps/details?id=com.quembly.game' --ca-file %s",
                secure.c_str(), secure.c_str(), cert.c_str());
  std::printf("\n");
  // Output to a pipe is block-buffered, and the listening call below would hold it back.
  std::fflush(stdout);

  // Set before the handlers are installed, so a signal finds the servers.
  g_http = &http;
  g_https = https.get();
  std::signal(SIGINT, Stop);
  std::signal(SIGTERM, Stop);
  std::thread secureThread;
  // listen_after_bind blocks, so HTTPS needs a thread of its own.
  if (https) secureThread = std::thread([&] { https->listen_after_bind(); });
  http.listen_after_bind();
  // The plain loop can also end without a signal, so HTTPS is stopped here too. The join must come
  // before the thread object goes, since destroying a joinable std::thread terminates the process.
  if (https) {
    https->stop();
    secureThread.join();
  }
  g_http = g_https = nullptr;
  return 0;
}

}  // namespace devserver
