#pragma once
// Lets handlers that the ad network runs on its own thread reach a component only while the
// component lives. Bind wraps a member handler; after Release (call it in OnDestroy) a wrapped
// handler does nothing, and Release waits for one that is running to finish, so a handler never
// runs on a destroyed object. Handlers run under the guard: they must not wait on the main thread.
#include <functional>
#include <memory>
#include <mutex>

namespace qb {

template <typename T>
class AdHandlerGuard {
 public:
  explicit AdHandlerGuard(T* owner) : state_(std::make_shared<State>(owner)) {}
  ~AdHandlerGuard() { Release(); }
  AdHandlerGuard(const AdHandlerGuard&) = delete;
  AdHandlerGuard& operator=(const AdHandlerGuard&) = delete;

  template <typename Sender, typename Args>
  std::function<void(Sender&, const Args&)> Bind(void (T::*handler)(Sender&, const Args&)) const {
    std::shared_ptr<State> state = state_;
    return [state, handler](Sender& sender, const Args& args) {
      std::lock_guard lock(state->mutex);
      if (state->owner) (state->owner->*handler)(sender, args);
    };
  }

  void Release() {
    std::lock_guard lock(state_->mutex);
    state_->owner = nullptr;
  }

 private:
  struct State {
    explicit State(T* o) : owner(o) {}
    std::mutex mutex;
    T* owner;
  };
  std::shared_ptr<State> state_;
};

}  // namespace qb
