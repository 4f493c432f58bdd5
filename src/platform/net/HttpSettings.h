#pragma once
// How the game's HTTP client talks to servers. Fixed when the client is made.
#include <chrono>
#include <cstddef>
#include <string>

namespace qb {

struct HttpSettings {
  // Time allowed to open the connection (TCP and TLS handshake).
  std::chrono::milliseconds connectTimeout{5000};  // default: 5 s
  // Time allowed for the whole transfer, redirects included; a server that never answers or
  // trickles its body ends as a network error at this point.
  std::chrono::milliseconds totalTimeout{15000};  // default: 15 s
  // Largest body accepted; a larger one ends as the network error "body too large".
  std::size_t maxBodyBytes = 16u * 1024u * 1024u;  // default: 16 MiB
  // PEM bundle of trusted certificates; empty trusts the system's. Peers are always verified.
  std::string caFile;
  // Every request fails at once as the network error "offline", as with no connection.
  bool offline = false;
  std::string userAgent = "Quembly/" QUEMBLY_VERSION;
  // Redirects followed (http and https only); one more ends as a network error.
  int maxRedirects = 5;
};

}  // namespace qb
