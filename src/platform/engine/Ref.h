#pragma once
// Weak references to engine objects. A Ref reads as empty once its object has been
// destroyed, so "is there a live one" is a real test and a destroyed object is never
// touched through a stale pointer kept across frames.
#include <cstddef>
#include <memory>
#include <type_traits>

namespace qb {

// Every engine object carries a life token; destroying the object releases it. The shared part
// is made when the first Ref to the object is: most of a long track's objects are never
// referred to, and a piece is laid with a few dozen fewer allocations. Like the objects
// themselves, a token is used on the main thread only.
class LifeToken {
 public:
  std::weak_ptr<char> Watch() const {
    if (!token_ && !released_) token_ = std::make_shared<char>(0);
    return token_;
  }
  bool Alive() const { return !released_; }
  void Release() {
    released_ = true;
    token_.reset();
  }

 private:
  mutable std::shared_ptr<char> token_;
  bool released_ = false;
};

template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) { Reset(object); }
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : ptr_(other.Raw()), alive_(other.Token()) {}

  // The object, or nullptr once it has been destroyed.
  T* get() const { return (ptr_ && !alive_.expired()) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  operator T*() const { return get(); }

  void Reset(T* object = nullptr) {
    ptr_ = object;
    if (object) {
      alive_ = object->Life().Watch();
    } else {
      alive_.reset();
    }
  }

  // For conversions between Ref types only.
  T* Raw() const { return ptr_; }
  const std::weak_ptr<char>& Token() const { return alive_; }

  template <typename U>
  bool operator==(const Ref<U>& o) const {
    return get() == o.get();
  }
  bool operator==(const T* p) const { return get() == p; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<char> alive_;
};

}  // namespace qb
