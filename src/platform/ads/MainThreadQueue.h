#pragma once
// Work handed from another thread (an ad network handler) to the main thread: Post from anywhere,
// and the main thread runs it with RunPending, in the order posted.
#include <functional>

#include "platform/engine/ThreadInbox.h"

namespace qb {

class MainThreadQueue {
 public:
  void Post(std::function<void()> work) { work_.Post(std::move(work)); }

  // Runs what was posted before the call; work posted meanwhile waits for the next call.
  // Returns how many ran.
  int RunPending() {
    std::vector<std::function<void()>> now = work_.Take();
    for (auto& w : now)
      if (w) w();
    return static_cast<int>(now.size());
  }

  bool Empty() const { return work_.Empty(); }

 private:
  ThreadInbox<std::function<void()>> work_;
};

}  // namespace qb
