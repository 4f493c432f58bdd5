#pragma once
// One HTTP request made through an HttpClient, seen from the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/net/HttpResult.h"

namespace qb {

class HttpWorker;

enum class HttpMethod { Get, Post };

// Every member is for the thread that owns the client (the main thread). The worker thread never
// touches a request: it hands results to HttpClient::Poll, which fills them in here.
class HttpRequest {
 public:
  using Completion = std::function<void(HttpRequest&)>;

  HttpRequest(HttpMethod method, std::string url);
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  HttpMethod method() const { return method_; }
  const std::string& url() const { return url_; }

  // True once HttpClient::Poll has delivered the result, or once the request was cancelled.
  bool IsDone() const { return done_; }

  // The outcome; meaningful once IsDone(). Before that it reads as a NetworkError with no text.
  const HttpResult& result() const { return result_; }

  // Runs `onDone` inside HttpClient::Poll when the result arrives (once; then it is dropped).
  // Replaces an earlier completion; an empty function removes it. If the request is already done,
  // `onDone` runs at once, here.
  void SetCompletion(Completion onDone);

  // Stops the transfer. The request becomes done at once as the network error "cancelled" and its
  // completion is dropped without running. No effect on a request that is already done.
  void Cancel();

 private:
  friend class HttpClient;

  void Finish(HttpResult result, bool runCompletion);

  HttpMethod method_;
  std::string url_;
  bool done_ = false;
  HttpResult result_;
  Completion onDone_;
  std::uint64_t id_ = 0;
  std::weak_ptr<HttpWorker> worker_;  // empty for an offline client
};

}  // namespace qb
