#pragma once
// Remote configuration: text values the maker can change without a new build, fetched as one
// JSON object of string values from a settings address and applied only when activated.
//
//   config.CheckAndFixDependenciesAsync([](qb::DependencyStatus s) { ... });   // next frame
//   config.FetchAsync(std::chrono::seconds(0), [](const qb::FetchTask& t) { ... });
//   if (config.Info().lastFetchStatus == qb::LastFetchStatus::Success) config.ActivateFetched();
//   std::string v = config.GetValue("top_ad_type").StringValue();
//
// Every completion runs on the main thread, in the input stage of a later frame. A fetch goes to
// the server unless the last successful one is younger than the cache expiry given, or the
// server has asked us (429 with Retry-After) to stay away until some time still to come.
// Outside input stays data: the body is size- and depth-checked before it is parsed, and a value
// is only ever text handed to the caller.
//
// Made once next to the engine (`RemoteConfig config(engine, def);`); it adds itself to the
// engine. Main thread only.
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/remoteconfig/BoundedJson.h"
#include "platform/remoteconfig/ConfigTransport.h"

namespace qb {

// Whether the service can run: 0 is available, anything else says why not.
enum class DependencyStatus : int {
  Available = 0,
  UnavailableDisabled = 1,
  UnavailableInvalid = 2,  // the settings address is not an http or https address
  UnavailableMissing = 3,  // no settings address
  UnavailablePermission = 4,
  UnavailableUpdateRequired = 5,
  UnavailableUpdating = 6,
  UnavailableOther = 7,  // what a caller assumes until the check reports
};

enum class LastFetchStatus : int { Success = 0, Failure = 1, Pending = 2 };
enum class FetchFailureReason : int { Invalid = 0, Throttled = 1, Error = 2 };

struct ConfigInfo {
  LastFetchStatus lastFetchStatus = LastFetchStatus::Failure;  // before any fetch: failure, invalid
  FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;
  std::chrono::system_clock::time_point throttledEndTime{};  // no fetch goes out before this
  std::chrono::system_clock::time_point fetchTime{};         // of the last successful fetch
};

// How a fetch ended, as its completion sees it. A finished task is always completed; a failed one
// is faulted as well, a cancelled one cancelled as well.
struct FetchTask {
  bool isCompleted = true;
  bool isFaulted = false;
  bool isCanceled = false;
  std::string error;  // why it faulted
};

class ConfigValue {
 public:
  enum class Source { Static, Remote };
  ConfigValue() = default;
  ConfigValue(std::string text, Source source) : text_(std::move(text)), source_(source) {}
  // The value; empty for a key the configuration does not have.
  const std::string& StringValue() const { return text_; }
  Source source() const { return source_; }

 private:
  std::string text_;
  Source source_ = Source::Static;
};

struct RemoteConfigDef {
  std::string url;  // the settings document (--config-url)
  // How long to stay away after a 429 without a usable Retry-After.
  std::chrono::seconds defaultThrottle{60};  // default: 1 min
  JsonLimits limits;
  // The wall clock; tests put their own.
  std::function<std::chrono::system_clock::time_point()> now;
  // Null: libcurl with the settings of the running game's HTTP client (or the defaults).
  std::shared_ptr<ConfigTransport> transport;
};

class RemoteConfig : public EngineSystem {
 public:
  RemoteConfig(Engine& engine, RemoteConfigDef def);
  ~RemoteConfig() override;
  RemoteConfig(const RemoteConfig&) = delete;
  RemoteConfig& operator=(const RemoteConfig&) = delete;

  // The RemoteConfig most recently made and still alive, or null (the rule of ServiceSlot.h).
  static RemoteConfig* Current();

  // Checks what the service needs (a usable settings address); `onDone` gets the status.
  void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onDone);

  // Fetches the settings document; `onDone` gets the finished task. Info() says how it went.
  void FetchAsync(std::chrono::seconds cacheExpiration, std::function<void(const FetchTask&)> onDone);

  const ConfigInfo& Info() const { return info_; }

  // Makes the last fetched values the ones GetValue reads. False when nothing new was fetched.
  bool ActivateFetched();
  ConfigValue GetValue(std::string_view key) const;
  std::vector<std::string> Keys() const;

  // Ends every fetch in flight: their completions run as cancelled (the status stays pending).
  void CancelFetches();

  // Delivers finished work; the engine calls it each frame.
  void OnInput() override;

 private:
  struct Inbox;
  struct PendingFetch {
    std::uint64_t id;
    std::function<void(const FetchTask&)> onDone;
  };
  std::chrono::system_clock::time_point Now() const;
  void Finish(std::uint64_t id, const ConfigResponse& response);

  Engine& engine_;
  RemoteConfigDef def_;
  std::shared_ptr<ConfigTransport> transport_;
  std::shared_ptr<Inbox> inbox_;
  std::deque<std::function<void()>> ready_;  // completions to run at the next OnInput
  std::vector<PendingFetch> pending_;
  std::uint64_t nextFetch_ = 1;
  ConfigInfo info_;
  std::map<std::string, std::string, std::less<>> fetched_, active_;
  bool fetchedNew_ = false;
};

// A time as the game writes it for people: local time, "2025-06-01 14:03:09".
std::string DateTimeText(std::chrono::system_clock::time_point time);

}  // namespace qb
