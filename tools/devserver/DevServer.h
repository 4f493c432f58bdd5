#pragma once
// The dev server: plain HTTP on 127.0.0.1:<port> for the level script, the remote configuration,
// the cross-promotion reply and its media; HTTPS on 127.0.0.1:<httpsPort> for the connectivity
// probe and a stand-in store page.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace devserver {

struct Options {
  int port = 8080;
  int httpsPort = 8443;
  std::filesystem::path levels = std::filesystem::path(QUEMBLY_SOURCE_DIR) / "assets" / "Levels.txt";
  std::filesystem::path config;   // empty: the built-in sample
  std::string promo = "image";    // what the promotion reply prefers: image or video
  int throttleSeconds = 0;        // > 0: the configuration answers 429 with this Retry-After
  std::filesystem::path workDir;  // empty: a fresh folder under the temporary one
  bool help = false;
};

// Parses the command line; nullopt with `error` set when it makes no sense.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
std::string Usage();

// The configuration served when no file is given: every remote key, the banner chosen.
std::string SampleConfig();

// Serves until interrupted; returns the process exit code.
int Serve(const Options& options);

}  // namespace devserver
