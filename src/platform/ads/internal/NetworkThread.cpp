/*
 * Runs posted tasks on one worker thread, from a map ordered by due time and then by posting
 * number. Post and Stop change the map under the mutex and wake the worker; Run picks the earliest
 * task and releases the mutex while it runs, so a task may itself call Post or Stop.
 */
#include "platform/ads/internal/NetworkThread.h"

#include <exception>
#include <vector>

#include "platform/log/Log.h"

namespace qb::ads_detail {

NetworkThread::NetworkThread() {
  thread_ = std::thread([this] { Run(); });
}

NetworkThread::~NetworkThread() { Stop(); }

void NetworkThread::Post(std::function<void()> task, std::chrono::milliseconds delay) {
  {
    std::lock_guard lock(mutex_);
    if (stop_) return;
    tasks_.emplace(std::make_pair(Clock::now() + delay, nextSeq_++), std::move(task));
  }
  wake_.notify_one();
}

void NetworkThread::Stop() {
  decltype(tasks_) dropped;
  {
    std::lock_guard lock(mutex_);
    if (stop_ && !thread_.joinable()) return;
    stop_ = true;
    dropped.swap(tasks_);
  }
  wake_.notify_all();
  // A task that calls Stop is on this very thread and cannot join itself; a later Stop from
  // another thread does the join.
  if (thread_.joinable() && !IsThisThread()) thread_.join();
  idle_.notify_all();
  // `dropped` goes here, on the stopping thread.
}

bool NetworkThread::WaitIdle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, timeout, [this] { return (tasks_.empty() && !running_) || stop_; });
}

void NetworkThread::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (stop_) return;
    if (tasks_.empty()) {
      idle_.notify_all();
      wake_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
      continue;
    }
    auto first = tasks_.begin();
    if (first->first.first > Clock::now()) {
      // Post also ends this wait, so a newly posted earlier task is picked first.
      wake_.wait_until(lock, first->first.first);
      continue;
    }
    std::function<void()> task = std::move(first->second);
    tasks_.erase(first);
    running_ = true;
    lock.unlock();
    try {
      task();
    } catch (const std::exception& e) {
      Log::Errorf("ad network: an event handler threw: {}", e.what());
    } catch (...) {
      Log::Error("ad network: an event handler threw");
    }
    // Destroys the captures while unlocked, as their destructors may call Post, and before
    // WaitIdle can see the thread as idle.
    task = nullptr;
    lock.lock();
    running_ = false;
  }
}

}  // namespace qb::ads_detail
