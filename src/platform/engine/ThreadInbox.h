#pragma once
// Things handed from another thread (the ad network's, an HTTP transfer's) to the main thread:
// Post from any thread; the main thread takes everything posted so far, in the order posted, at
// its point of the frame. What is taken is let go by the taker, on the main thread, which is the
// point for textures and completions that must not die on another thread.
#include <mutex>
#include <utility>
#include <vector>

namespace qb {

template <typename T>
class ThreadInbox {
 public:
  void Post(T item) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(item));
  }

  // Everything posted before the call; what is posted meanwhile waits for the next call.
  std::vector<T> Take() {
    std::vector<T> taken;
    std::lock_guard lock(mutex_);
    taken.swap(items_);
    return taken;
  }

  bool Empty() const {
    std::lock_guard lock(mutex_);
    return items_.empty();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<T> items_;
};

}  // namespace qb
