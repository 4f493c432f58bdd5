#pragma once
// How the remote configuration reaches its server: one GET of the settings document, with the
// Retry-After header kept (the game's HTTP client keeps no headers). The real one is libcurl on a
// worker thread; tests may put their own in its place.
#include <functional>
#include <memory>
#include <string>

#include "platform/net/HttpSettings.h"

namespace qb {

struct ConfigResponse {
  enum class Kind { Ok, NetworkError, HttpError };
  Kind kind = Kind::NetworkError;
  long status = 0;
  std::string body;
  std::string retryAfter;  // the header's value, empty when the answer had none
  std::string error;       // why, for network and HTTP errors
};

class ConfigTransport {
 public:
  virtual ~ConfigTransport() = default;
  // Starts a GET of `url`; `done` runs once, on any thread, with the outcome. Destroying the
  // transport ends every transfer first; `done` does not run after that.
  virtual void Get(const std::string& url, std::function<void(ConfigResponse)> done) = 0;
};

// libcurl, one worker thread per fetch (fetches are rare: one a run). Follows `settings` as the
// game's HTTP client does: time-outs, body cap, CA file, offline, http and https only, peers verified.
std::unique_ptr<ConfigTransport> MakeCurlConfigTransport(HttpSettings settings);

}  // namespace qb
