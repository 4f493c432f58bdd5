#pragma once
// The one way platform services are reached: the engine, physics world, render system, UI, HTTP
// system, remote configuration, audio system and ad network offer themselves when made and
// withdraw when destroyed; the app (or a test) offers the store, the device and the notification
// scheduler it chose. `Engine::Current()`, `UiSystem::Current()`, `Device::Current()` and the
// like read the slot of their type.
//
// The rule, the same for every slot: the current instance is the most recently offered one
// still offered. A withdrawal takes that instance out wherever it stands, so destroying out of
// order never leaves a slot on a dead instance: when the current one goes, the one offered
// before it that is still there takes over; when an older one goes, the current one stays.
//
// Offers and withdrawals come from the main thread (the one building and tearing down); Current
// may be read from any thread (ad network events do). Offering an instance already offered, or
// withdrawing one that is not, is a programmer's mistake and asserts; withdrawing nullptr does
// nothing. Header-only, so the modules below the engine (the store) use it as well.
#include <algorithm>
#include <atomic>
#include <cassert>
#include <mutex>
#include <vector>

namespace qb {

template <typename T>
class ServiceSlot {
 public:
  static T* Current() noexcept { return State().top.load(std::memory_order_acquire); }

  static void Offer(T* instance) {
    assert(instance && "offering no instance");
    if (!instance) return;
    Offers& s = State();
    std::lock_guard lock(s.mutex);
    assert(std::find(s.live.begin(), s.live.end(), instance) == s.live.end() && "offered twice");
    s.live.push_back(instance);
    s.top.store(instance, std::memory_order_release);
  }

  static void Withdraw(T* instance) {
    if (!instance) return;
    Offers& s = State();
    std::lock_guard lock(s.mutex);
    auto it = std::find(s.live.begin(), s.live.end(), instance);
    assert(it != s.live.end() && "withdrawing an instance that was not offered");
    if (it == s.live.end()) return;
    s.live.erase(it);
    s.top.store(s.live.empty() ? nullptr : s.live.back(), std::memory_order_release);
  }

 private:
  struct Offers {
    std::mutex mutex;
    std::vector<T*> live;  // in the order offered
    std::atomic<T*> top{nullptr};
  };
  static Offers& State() {
    static Offers* offers = new Offers();  // outlives static destructors, as late readers may
    return *offers;
  }
};

}  // namespace qb
