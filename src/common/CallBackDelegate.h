#pragma once
// A stored callable with no arguments and no result, bound to one object and one of its
// operations. The binding is weak: once the bound object is destroyed (a scene reload) the
// callback reads as empty and is never run.
#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace quembly {

class Call_Back_Delegate {
 public:
  Call_Back_Delegate() = default;
  template <typename T>
  Call_Back_Delegate(T* target, void (T::*method)())
      : target_(target), call_([target, method] { (target->*method)(); }) {}

  // True while a callback is stored and its object lives.
  bool bound() const { return call_ && target_; }
  explicit operator bool() const { return bound(); }
  // Runs the callback if it is bound; returns whether it ran.
  bool Invoke() const {
    if (!bound()) return false;
    call_();
    return true;
  }
  void Clear() {
    target_.Reset();
    call_ = nullptr;
  }
  const qb::Component* target() const { return target_.get(); }

 private:
  qb::Ref<qb::Component> target_;
  std::function<void()> call_;
};

}  // namespace quembly
