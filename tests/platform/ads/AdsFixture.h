#pragma once
// One engine and one ad network per test, with fast loads, and a thread-safe record of every ad
// event with the thread it came on.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads/AdNetwork.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"

namespace qb::adstest {

// Events as "<what>" lines, in the order they were raised, noting whether any came on the main thread.
class EventLog {
 public:
  explicit EventLog(std::thread::id mainThread = std::this_thread::get_id()) : main_(mainThread) {}
  void Add(std::string what) {
    std::lock_guard lock(mutex_);
    if (std::this_thread::get_id() == main_) ++onMainThread_;
    lines_.push_back(std::move(what));
  }
  std::vector<std::string> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  bool Has(const std::string& line) const {
    auto l = Lines();
    return std::find(l.begin(), l.end(), line) != l.end();
  }
  int onMainThread() const {
    std::lock_guard lock(mutex_);
    return onMainThread_;
  }

 private:
  std::thread::id main_;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  int onMainThread_ = 0;
};

class AdsTest : public ::testing::Test {
 protected:
  static AdNetworkDef FastDef() {
    AdNetworkDef def;
    def.loadTime = std::chrono::milliseconds(20);
    def.initializeTime = std::chrono::milliseconds(5);
    def.adLengthSeconds = 1;
    return def;
  }

  // Runs frames of `dt` (sleeping a little between them, so the network's thread gets on) until
  // `done` holds; false after `limit` frames.
  bool FramesUntil(const std::function<bool()>& done, float dt = 0.02f, int limit = 2000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      engine.Frame(dt);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  void Frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) engine.Frame(dt);
  }

  Engine engine;
  ScriptedInput input;
  EventLog events;
};

}  // namespace qb::adstest
