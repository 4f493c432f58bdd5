#pragma once
// The game's HTTP client: libcurl transfers on one worker thread, results handed to the main thread.
//
// Requests are made and polled on one thread (the main thread; the client remembers the thread
// that made it). The worker only fills a queue of finished transfers; Poll() moves those results
// into their HttpRequest and runs completions, so game code never sees another thread.
//
// Only http and https are spoken, also when following redirects. TLS peers and host names are
// always verified. Network failures are logged at debug level; the caller decides what the player
// sees.
//
// Destroying the client stops the worker at once: transfers still running are dropped, and their
// requests become done as the network error "cancelled" without running their completions.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResult.h"
#include "platform/net/HttpSettings.h"

namespace qb {

class HttpClient {
 public:
  using Form = std::vector<std::pair<std::string, std::string>>;

  // With `settings.offline` no worker is started and every request fails at the next Poll.
  explicit HttpClient(HttpSettings settings = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts a GET; the body is read as text.
  std::shared_ptr<HttpRequest> Get(std::string url, HttpRequest::Completion onDone = {});
  // Starts a GET whose body the caller reads as bytes (HttpResult::Bytes()); delivered unchanged.
  std::shared_ptr<HttpRequest> GetBytes(std::string url, HttpRequest::Completion onDone = {});
  // Starts a POST of an application/x-www-form-urlencoded body; names and values are escaped by
  // curl, in the given order.
  std::shared_ptr<HttpRequest> PostForm(std::string url, const Form& fields, HttpRequest::Completion onDone = {});

  // Called once a frame: delivers every finished result and runs its completion, in the order the
  // transfers finished. A completion may start new requests (they finish in a later Poll) or
  // cancel others. Calls made from inside a completion do nothing.
  void Poll();

  // Delivers `request`'s result now when it is already known (an offline client fails every
  // request), completion included, so whoever waits for it can go on in the frame it was sent in;
  // returns whether it is done. Anything else still waits for Poll. Does nothing from inside a
  // completion, as Poll.
  bool DeliverIfKnown(const std::shared_ptr<HttpRequest>& request);

  // For tests and tools: polls until no request is pending or `timeout` passes.
  // Returns whether every request finished.
  bool WaitAll(std::chrono::milliseconds timeout);

  // Requests started and not yet delivered by Poll (cancelled ones until the worker lets go).
  std::size_t PendingCount() const;

  const HttpSettings& settings() const;

 private:
  void Deliver(std::uint64_t id, HttpResult result);
  std::shared_ptr<HttpRequest> Start(HttpMethod method, std::string url, Form fields, HttpRequest::Completion onDone);

  HttpSettings settings_;
  std::thread::id owner_;
  std::shared_ptr<HttpWorker> worker_;  // the only owner; requests hold weak references
  std::unordered_map<std::uint64_t, std::shared_ptr<HttpRequest>> pending_;
  std::vector<std::uint64_t> offlineReady_;
  std::uint64_t nextId_ = 1;
  bool polling_ = false;
};

}  // namespace qb
