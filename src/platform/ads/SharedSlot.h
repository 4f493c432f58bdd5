#pragma once
// One shared object that one thread stores and another reads: a handler on the ad network's thread
// puts the newest native ad here, the main thread takes it in its next frame.
#include <memory>
#include <mutex>
#include <utility>

namespace qb {

template <typename T>
class SharedSlot {
 public:
  void Store(std::shared_ptr<T> value) {
    std::shared_ptr<T> old;
    {
      std::lock_guard lock(mutex_);
      old = std::exchange(value_, std::move(value));
    }
    // `old` is let go here, outside the lock.
  }
  std::shared_ptr<T> Load() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  explicit operator bool() const { return Load() != nullptr; }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<T> value_;
};

}  // namespace qb
