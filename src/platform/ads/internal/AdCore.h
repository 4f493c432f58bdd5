#pragma once
// Ads-internal: what every ad object shares — its unit identifier, where it stands, and the lock
// that keeps its events from running once it has been destroyed.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

namespace qb::ads_detail {

enum class AdState : int { Idle, Loading, Loaded, FailedToLoad, Showing, Shown };

class AdCore {
 public:
  explicit AdCore(std::string adUnitId) : adUnitId_(std::move(adUnitId)) {}

  const std::string& adUnitId() const { return adUnitId_; }
  AdState state() const { return state_.load(); }
  void SetState(AdState s) { state_.store(s); }
  bool destroyed() const { return destroyed_.load(); }

  // A new load supersedes the one in flight: only the latest load's outcome counts.
  std::uint64_t BeginLoad() {
    state_.store(AdState::Loading);
    return ++loadSerial_;
  }
  bool IsCurrentLoad(std::uint64_t serial) const { return loadSerial_.load() == serial; }

  // Marks the ad destroyed. Returns once no event of it is running; none runs afterwards. Safe
  // from inside one of the ad's own handlers.
  void Destroy() {
    std::lock_guard lock(dispatch_);
    destroyed_.store(true);
  }

  // Runs `raise` (which raises one event) unless the ad has been destroyed.
  template <typename F>
  void Dispatch(F&& raise) {
    std::lock_guard lock(dispatch_);
    if (destroyed_.load()) return;
    raise();
  }

 private:
  std::string adUnitId_;
  std::atomic<AdState> state_{AdState::Idle};
  std::atomic<bool> destroyed_{false};
  std::atomic<std::uint64_t> loadSerial_{0};
  std::recursive_mutex dispatch_;
};

}  // namespace qb::ads_detail
