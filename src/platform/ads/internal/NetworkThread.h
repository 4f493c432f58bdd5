#pragma once
// Ads-internal: the ad network's own thread. Tasks run one at a time in the order of their due
// time (equal times in the order posted). Stopping drops the tasks not yet run; they are
// destroyed on the thread that stops, so what they hold is let go there.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace qb::ads_detail {

class NetworkThread {
 public:
  using Clock = std::chrono::steady_clock;

  NetworkThread();
  ~NetworkThread();
  NetworkThread(const NetworkThread&) = delete;
  NetworkThread& operator=(const NetworkThread&) = delete;

  // Runs `task` on the network thread once `delay` has passed. Ignored after Stop.
  void Post(std::function<void()> task, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
  // Ends the thread after the task running now, if any; idempotent.
  void Stop();
  bool IsThisThread() const { return std::this_thread::get_id() == thread_.get_id(); }
  // Waits until no task is queued or running (delayed ones included), or `timeout` passes.
  bool WaitIdle(std::chrono::milliseconds timeout);

 private:
  void Run();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::multimap<std::pair<Clock::time_point, std::uint64_t>, std::function<void()>> tasks_;
  std::uint64_t nextSeq_ = 0;
  bool running_ = false;  // a task is being run
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace qb::ads_detail
