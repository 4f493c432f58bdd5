/*
 * Starts HTTP requests and delivers their results on the thread that owns the client. Start
 * numbers a request, keeps it in pending_ and gives it to the worker or, offline, to a queue of
 * ids. Poll then collects what is ready, and Deliver matches each id to its request and finishes
 * it. Offline requests fail at the next Poll, or sooner through DeliverIfKnown.
 */
#include "platform/net/HttpClient.h"

#include <algorithm>
#include <cassert>
#include <thread>

#include "platform/log/Log.h"
#include "platform/net/HttpWorker.h"

namespace qb {
namespace {

// Addresses may come from a server's reply: keep them to one bounded line in the log.
std::string ForLog(std::string_view text) {
  // Longer text is cut to 300 bytes plus "...", so at most 303 reach the log.
  constexpr std::size_t kMax = 300;
  std::string out;
  for (char c : text.substr(0, kMax)) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters,
    // turning UTF-8 text into question marks.
    auto u = static_cast<unsigned char>(c);
    out += (u < 0x20 || u == 0x7f) ? '?' : c;
  }
  if (text.size() > kMax) out += "...";
  return out;
}

const char* MethodName(HttpMethod m) { return m == HttpMethod::Post ? "POST" : "GET"; }

HttpResult Failure(const char* text) {
  HttpResult r;
  r.kind = HttpResult::Kind::NetworkError;
  r.error = text;
  return r;
}

}  // namespace

HttpClient::HttpClient(HttpSettings settings) : settings_(std::move(settings)), owner_(std::this_thread::get_id()) {
  assert(settings_.maxRedirects >= 0);
  assert(settings_.connectTimeout.count() >= 0 && settings_.totalTimeout.count() >= 0);
  // Offline, worker_ stays null, and the other methods tell the mode by that.
  if (!settings_.offline) worker_ = std::make_shared<HttpWorker>(settings_);
}

HttpClient::~HttpClient() {
  worker_.reset();  // joins the thread; nothing arrives after this
  for (auto& [id, request] : pending_) {
    // Ends what is still open, so a caller that kept a request does not see it unfinished for
    // ever.
    if (!request->IsDone()) request->Finish(Failure("cancelled"), false);
  }
}

std::shared_ptr<HttpRequest> HttpClient::Get(std::string url, HttpRequest::Completion onDone) {
  return Start(HttpMethod::Get, std::move(url), {}, std::move(onDone));
}

std::shared_ptr<HttpRequest> HttpClient::GetBytes(std::string url, HttpRequest::Completion onDone) {
  return Start(HttpMethod::Get, std::move(url), {}, std::move(onDone));
}

std::shared_ptr<HttpRequest> HttpClient::PostForm(std::string url, const Form& fields, HttpRequest::Completion onDone) {
  return Start(HttpMethod::Post, std::move(url), fields, std::move(onDone));
}

std::shared_ptr<HttpRequest> HttpClient::Start(HttpMethod method, std::string url, Form fields,
                                               HttpRequest::Completion onDone) {
  assert(std::this_thread::get_id() == owner_ && "HttpClient is used from the thread that made it");
  // Copies the url, which is moved to the worker further down.
  auto request = std::make_shared<HttpRequest>(method, url);
  request->id_ = nextId_++;
  request->onDone_ = std::move(onDone);
  request->worker_ = worker_;
  pending_[request->id_] = request;
  if (worker_) {
    worker_->Submit({request->id_, method, std::move(url), std::move(fields)});
  } else {
    // Only queued, so the failure never arrives before the caller has the request in hand.
    offlineReady_.push_back(request->id_);
  }
  return request;
}

void HttpClient::Poll() {
  assert(std::this_thread::get_id() == owner_ && "HttpClient is polled from the thread that made it");
  // A Poll made from within a delivery returns at once and leaves the rest to the outer one.
  if (polling_) return;
  polling_ = true;
  // Clears the flag on every way out, an exception included; otherwise later Polls would do
  // nothing.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{polling_};

  if (worker_) {
    for (auto& f : worker_->TakeFinished()) Deliver(f.id, std::move(f.result));
  }
  std::vector<std::uint64_t> offline;
  // Requests started during these deliveries land in the emptied queue and wait for the next Poll,
  // so the loop's list does not change under it.
  offline.swap(offlineReady_);
  for (std::uint64_t id : offline) Deliver(id, Failure("offline"));
}

// True when the request is done on return. Only an offline failure can be known ahead; a null
// request, or one the worker still has, gives false.
bool HttpClient::DeliverIfKnown(const std::shared_ptr<HttpRequest>& request) {
  assert(std::this_thread::get_id() == owner_ && "HttpClient is used from the thread that made it");
  if (!request || request->IsDone()) return request != nullptr;
  if (polling_) return false;
  auto it = std::find(offlineReady_.begin(), offlineReady_.end(), request->id_);
  if (it == offlineReady_.end()) return false;
  offlineReady_.erase(it);
  Deliver(request->id_, Failure("offline"));
  return request->IsDone();
}

void HttpClient::Deliver(std::uint64_t id, HttpResult result) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return;
  std::shared_ptr<HttpRequest> request = std::move(it->second);
  // Removed before Finish, so a completion that starts new requests finds the map in order; the
  // local pointer keeps this request alive.
  pending_.erase(it);
  if (request->IsDone()) return;  // cancelled meanwhile
  if (!result.IsOk()) {
    Log::Debugf("http: {} {} failed: {}", MethodName(request->method()), ForLog(request->url()), ForLog(result.error));
  }
  request->Finish(std::move(result), true);
}

// Polls at least once, even with a zero timeout. Requests started meanwhile are waited for too,
// and on a timeout the open ones stay pending.
bool HttpClient::WaitAll(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    Poll();
    if (pending_.empty()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

std::size_t HttpClient::PendingCount() const { return pending_.size(); }

const HttpSettings& HttpClient::settings() const { return settings_; }

}  // namespace qb
