#pragma once
// Work handed from another thread (an ad network handler) to the main thread: Post from anywhere,
// and the main thread runs it with RunPending, in the order posted.
#include <deque>
#include <functional>
#include <mutex>

namespace qb {

class MainThreadQueue {
 public:
  void Post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    work_.push_back(std::move(work));
  }

  // Runs what was posted before the call; work posted meanwhile waits for the next call.
  // Returns how many ran.
  int RunPending() {
    std::deque<std::function<void()>> now;
    {
      std::lock_guard lock(mutex_);
      now.swap(work_);
    }
    for (auto& w : now)
      if (w) w();
    return static_cast<int>(now.size());
  }

  bool Empty() const {
    std::lock_guard lock(mutex_);
    return work_.empty();
  }

 private:
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> work_;
};

}  // namespace qb
