#pragma once
// A list of callbacks a control fires (a button's click, a drag area's moves).
//
// Two kinds of listener: persistent ones are the bindings a scene builder makes when it lays the
// scene out (AddPersistent), runtime ones are added by game code while it runs (AddListener).
// RemoveAllListeners() drops only the runtime ones, so code that rebinds a button at run time
// never loses the binding the scene gave it. Invoke() calls the persistent listeners first, then
// the runtime ones, each in the order added.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace qb {

using ListenerId = std::uint64_t;

template <typename... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;

  // A binding of the scene; stays for the life of the control.
  void AddPersistent(Listener listener) { persistent_.push_back(std::move(listener)); }

  // A runtime listener; the id lets RemoveListener take it away again.
  ListenerId AddListener(Listener listener) {
    ListenerId id = ++lastId_;
    runtime_.push_back({id, std::move(listener)});
    return id;
  }
  void RemoveListener(ListenerId id) {
    std::erase_if(runtime_, [id](const Entry& e) { return e.id == id; });
  }
  // Removes every runtime listener; persistent ones stay.
  void RemoveAllListeners() { runtime_.clear(); }

  // Calls every listener. A listener may add or remove listeners (of this event too): the call in
  // progress goes through the listeners as they were when it began.
  void Invoke(Args... args) const {
    if (persistent_.empty() && runtime_.empty()) return;
    std::vector<Listener> calls = persistent_;
    calls.reserve(persistent_.size() + runtime_.size());
    for (const Entry& e : runtime_) calls.push_back(e.listener);
    for (const Listener& f : calls)
      if (f) f(args...);
  }

  int persistentCount() const { return static_cast<int>(persistent_.size()); }
  int runtimeCount() const { return static_cast<int>(runtime_.size()); }
  bool HasListeners() const { return !persistent_.empty() || !runtime_.empty(); }

 private:
  struct Entry {
    ListenerId id;
    Listener listener;
  };
  std::vector<Listener> persistent_;
  std::vector<Entry> runtime_;
  ListenerId lastId_ = 0;
};

}  // namespace qb
