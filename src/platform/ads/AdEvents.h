#pragma once
// Events of ad objects. The network raises them on its own thread (never the main thread), so a
// handler must only do thread-safe things: set atomics, queue work for the main thread, call the
// network, write the log. Subscribing and unsubscribing are safe from any thread.
//
// Every handler gets the ad that raised the event and the event's arguments.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace qb {

class NativeAd;

struct EventArgs {};

// A failed load or a failed show.
struct AdErrorEventArgs {
  std::string message;
};

// The reward of a rewarded ad watched to its end.
struct Reward {
  std::string type;
  double amount = 0;
};

// A native ad that has arrived.
struct NativeAdEventArgs {
  std::shared_ptr<NativeAd> nativeAd;
};

using AdSubscription = std::uint64_t;

template <typename Sender, typename Args>
class AdEvent {
 public:
  using Handler = std::function<void(Sender&, const Args&)>;

  AdSubscription Subscribe(Handler handler) {
    std::lock_guard lock(mutex_);
    AdSubscription id = ++lastId_;
    handlers_.emplace_back(id, std::move(handler));
    return id;
  }
  void Unsubscribe(AdSubscription id) {
    std::lock_guard lock(mutex_);
    std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    handlers_.clear();
  }
  int Count() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(handlers_.size());
  }

  // Calls every handler in subscription order, as they were when the call began (a handler may
  // subscribe or unsubscribe without effect on the call in progress). The network's own use.
  void Raise(Sender& sender, const Args& args) const {
    std::vector<Handler> calls;
    {
      std::lock_guard lock(mutex_);
      calls.reserve(handlers_.size());
      for (const auto& h : handlers_) calls.push_back(h.second);
    }
    for (const auto& h : calls)
      if (h) h(sender, args);
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<AdSubscription, Handler>> handlers_;
  AdSubscription lastId_ = 0;
};

}  // namespace qb
