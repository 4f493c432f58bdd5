#pragma once
// How the remote configuration reaches its server: one GET of the settings document, with the
// Retry-After header kept. The real one is an HttpClient of its own (the game's libcurl client);
// tests may put their own in its place.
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
  // Called once a frame on the main thread, before the answers are read: a transport that hands
  // its answers over there does so here.
  virtual void Poll() {}
};

// An HttpClient with `settings` (time-outs, body cap, CA file, offline, http and https only, peers
// verified), polled by the remote configuration each frame: `done` runs on the main thread.
std::unique_ptr<ConfigTransport> MakeHttpConfigTransport(HttpSettings settings);

}  // namespace qb
