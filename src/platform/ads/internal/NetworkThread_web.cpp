// The browser has no threads for us: the ad network's "thread" is the page's own event loop. Each
// task is a time-out event that runs on the main thread between frames, in due-time order, so what
// the network does still arrives as it would from its own thread: later, and never inside a frame.
#include <emscripten/eventloop.h>

#include <exception>
#include <unordered_set>
#include <vector>

#include "platform/ads/internal/NetworkThread.h"
#include "platform/log/Log.h"

namespace qb::ads_detail {
namespace {

// The network threads alive: an event set by one that is gone finds it missing and does nothing.
std::unordered_set<const void*>& Live() {
  static std::unordered_set<const void*> live;
  return live;
}

}  // namespace

NetworkThread::NetworkThread() { Live().insert(this); }

NetworkThread::~NetworkThread() {
  Stop();
  Live().erase(this);
}

void NetworkThread::Post(std::function<void()> task, std::chrono::milliseconds delay) {
  if (stop_) return;
  tasks_.emplace(std::make_pair(Clock::now() + delay, nextSeq_++), std::move(task));
  // One event per task; each runs whatever is due when it fires, so order follows due time even
  // where the browser's timers would fire out of order.
  auto due = [](void* self) {
    if (Live().count(self)) static_cast<NetworkThread*>(self)->Run();
  };
  emscripten_set_timeout(due, static_cast<double>(delay.count()), this);
}

void NetworkThread::Stop() {
  decltype(tasks_) dropped;
  stop_ = true;
  dropped.swap(tasks_);
  // The browser still holds the events already set: they find `stop_`, or no live thread, and do
  // nothing.
}

bool NetworkThread::WaitIdle(std::chrono::milliseconds) {
  // Nothing can run while the main thread waits: idle is what it is now.
  return tasks_.empty() || stop_;
}

void NetworkThread::Run() {
  if (stop_) return;
  while (!tasks_.empty() && !stop_) {
    auto first = tasks_.begin();
    if (first->first.first > Clock::now()) return;
    std::function<void()> task = std::move(first->second);
    tasks_.erase(first);
    running_ = true;
    try {
      task();
    } catch (const std::exception& e) {
      Log::Errorf("ad network: an event handler threw: {}", e.what());
    } catch (...) {
      Log::Error("ad network: an event handler threw");
    }
    running_ = false;
  }
}

}  // namespace qb::ads_detail
