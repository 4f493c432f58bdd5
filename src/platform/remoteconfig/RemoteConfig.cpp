/*
 * Fetches a JSON object of settings through a transport, keeps it apart from the values in use,
 * and reports results through callbacks. FetchAsync either queues an outcome it already knows in
 * ready_, or notes the fetch in pending_ and starts a transfer. The transfer's response waits in
 * inbox_ until OnInput takes it and calls Finish, which matches it to its pending fetch by id.
 * Finish fills fetched_, and GetValue and Keys see those values only after ActivateFetched has
 * copied them to active_.
 */
#include "platform/remoteconfig/RemoteConfig.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "platform/engine/ServiceSlot.h"
#include "platform/engine/ThreadInbox.h"
#include "platform/log/Log.h"
#include "platform/net/HttpSystem.h"
#include "platform/remoteconfig/RetryAfter.h"

namespace qb {
namespace {

// Only `s` is lowered, so the prefix has to be given in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

DependencyStatus StatusFor(const std::string& url) {
  if (url.empty()) return DependencyStatus::UnavailableMissing;
  for (std::string_view scheme : {"http://", "https://"})
    if (StartsWithNoCase(url, scheme) && url.size() > scheme.size()) return DependencyStatus::Available;
  return DependencyStatus::UnavailableInvalid;
}

}  // namespace

struct RemoteConfig::Inbox : ThreadInbox<std::pair<std::uint64_t, ConfigResponse>> {};

std::string DateTimeText(std::chrono::system_clock::time_point time) {
  std::time_t t = std::chrono::system_clock::to_time_t(time);
  std::tm tm{};
  localtime_r(&t, &tm);
  // A four-digit year gives 19 characters, which fit here with the terminator.
  char text[32];
  std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return std::string(text, n);
}

RemoteConfig::RemoteConfig(Engine& engine, RemoteConfigDef def)
    : engine_(engine), def_(std::move(def)), inbox_(std::make_shared<Inbox>()) {
  transport_ = def_.transport;
  if (!transport_) {
    HttpSettings settings = HttpSystem::Available() ? HttpSystem::Client().settings() : HttpSettings{};
    transport_ = MakeHttpConfigTransport(settings);
  }
  ServiceSlot<RemoteConfig>::Offer(this);
  engine_.AddSystem(this);
}

RemoteConfig::~RemoteConfig() {
  engine_.RemoveSystem(this);
  transport_.reset();  // ends our transfers, unless a test still holds the transport
  ServiceSlot<RemoteConfig>::Withdraw(this);
}

RemoteConfig* RemoteConfig::Current() { return ServiceSlot<RemoteConfig>::Current(); }

std::chrono::system_clock::time_point RemoteConfig::Now() const {
  return def_.now ? def_.now() : std::chrono::system_clock::now();
}

void RemoteConfig::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onDone) {
  DependencyStatus status = StatusFor(def_.url);
  if (status != DependencyStatus::Available)
    Log::Errorf("remote config: no usable settings address ('{}'); the service stays off", def_.url.substr(0, 200));
  ready_.push_back([onDone = std::move(onDone), status] {
    if (onDone) onDone(status);
  });
}

void RemoteConfig::FetchAsync(std::chrono::seconds cacheExpiration, std::function<void(const FetchTask&)> onDone) {
  // Moves the caller's onDone into the queue, so it serves once a call: each branch using it
  // returns before onDone would go to pending_.
  auto later = [this, &onDone](FetchTask task) {
    ready_.push_back([onDone = std::move(onDone), task] {
      if (onDone) onDone(task);
    });
  };
  auto now = Now();
  if (StatusFor(def_.url) != DependencyStatus::Available) {
    info_.lastFetchStatus = LastFetchStatus::Failure;
    info_.lastFetchFailureReason = FetchFailureReason::Error;
    later({true, true, false, "no usable settings address"});
    return;
  }
  // Checked before the cache, so a throttled call fails even while the last fetch is still fresh.
  if (now < info_.throttledEndTime) {
    info_.lastFetchStatus = LastFetchStatus::Failure;
    info_.lastFetchFailureReason = FetchFailureReason::Throttled;
    later({true, true, false, "throttled until " + DateTimeText(info_.throttledEndTime)});
    return;
  }
  bool fetchedBefore = info_.fetchTime != std::chrono::system_clock::time_point{};
  // With an expiry of 3600 s and a fetch 600 s ago, this succeeds without a request; an expiry of
  // 0 goes on to the server.
  if (cacheExpiration.count() > 0 && fetchedBefore && now - info_.fetchTime < cacheExpiration) {
    info_.lastFetchStatus = LastFetchStatus::Success;
    later({true, false, false, ""});
    return;
  }
  std::uint64_t id = nextFetch_++;
  pending_.push_back({id, std::move(onDone)});
  info_.lastFetchStatus = LastFetchStatus::Pending;
  // Held weakly, so a response that comes after this object and its inbox are gone is dropped.
  std::weak_ptr<Inbox> inbox = inbox_;
  transport_->Get(def_.url, [inbox, id](ConfigResponse response) {
    if (auto box = inbox.lock()) box->Post({id, std::move(response)});
  });
}

void RemoteConfig::Finish(std::uint64_t id, const ConfigResponse& response) {
  auto it = std::find_if(pending_.begin(), pending_.end(), [id](const PendingFetch& p) { return p.id == id; });
  if (it == pending_.end()) return;  // cancelled
  // Taken out of pending_ before its callback runs, since that callback may start or cancel
  // fetches and so change the vector.
  PendingFetch fetch = std::move(*it);
  pending_.erase(it);

  FetchTask task;
  auto fail = [&](FetchFailureReason reason, std::string why) {
    info_.lastFetchStatus = LastFetchStatus::Failure;
    info_.lastFetchFailureReason = reason;
    task.isFaulted = true;
    task.error = std::move(why);
  };
  auto now = Now();
  if (response.kind == ConfigResponse::Kind::Ok) {
    std::string why;
    std::optional<nlohmann::json> doc = ParseBoundedJson(response.body, &why, def_.limits);
    if (doc && !doc->is_object()) why = "the document is not a JSON object";
    if (!doc || !doc->is_object()) {
      Log::Errorf("remote config: the settings from {} are refused: {}", def_.url, why);
      fail(FetchFailureReason::Error, why);
    } else {
      // The new document replaces the old one whole, so a key it lacks disappears; a refused
      // document leaves fetched_ untouched.
      fetched_.clear();
      for (auto& [key, value] : doc->items()) fetched_[key] = JsonText(value);
      fetchedNew_ = true;
      info_.lastFetchStatus = LastFetchStatus::Success;
      info_.fetchTime = now;
    }
  } else if (response.kind == ConfigResponse::Kind::HttpError && response.status == 429) {
    auto until = ParseRetryAfter(response.retryAfter, now);
    // A 429 at 12:00:00 without a usable header, under a 60 s default, blocks fetches until
    // 12:01:00.
    info_.throttledEndTime = until ? *until : now + def_.defaultThrottle;
    Log::Infof("remote config: the server asks us to wait until {}", DateTimeText(info_.throttledEndTime));
    fail(FetchFailureReason::Throttled, "HTTP 429");
  } else {
    Log::Infof("remote config: fetching {} failed: {}", def_.url, response.error);
    fail(FetchFailureReason::Error, response.error);
  }
  // Runs last, so the callback already sees the new Info() and can call ActivateFetched.
  if (fetch.onDone) fetch.onDone(task);
}

// The transfers themselves are not stopped: with pending_ emptied, Finish finds no match for a
// late response and ignores it.
void RemoteConfig::CancelFetches() {
  for (PendingFetch& p : pending_) {
    FetchTask task{true, false, true, "cancelled"};
    ready_.push_back([onDone = std::move(p.onDone), task] {
      if (onDone) onDone(task);
    });
  }
  pending_.clear();
}

bool RemoteConfig::ActivateFetched() {
  if (!fetchedNew_) return false;
  active_ = fetched_;
  fetchedNew_ = false;
  return true;
}

// A missing key gives a Static source, which tells it from a remote value that is empty text.
ConfigValue RemoteConfig::GetValue(std::string_view key) const {
  if (auto it = active_.find(key); it != active_.end()) return {it->second, ConfigValue::Source::Remote};
  return {};
}

// Keys come in ascending order, as active_ is a std::map.
std::vector<std::string> RemoteConfig::Keys() const {
  std::vector<std::string> keys;
  for (const auto& [k, v] : active_) keys.push_back(k);
  return keys;
}

void RemoteConfig::OnInput() {
  transport_->Poll();
  for (auto& [id, response] : inbox_->Take()) Finish(id, response);
  // Swapped out before running, so a completion that queues another neither disturbs this loop nor
  // has it run before the next OnInput.
  std::deque<std::function<void()>> ready;
  ready.swap(ready_);
  for (auto& f : ready) f();
}

}  // namespace qb
