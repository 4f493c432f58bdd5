#pragma once
// Routines: C++20 coroutines hosted by a component, resumed by the engine as their waits end.
//
//   qb::Routine Blink() {
//     co_await qb::WaitForSeconds(0.5f);   // scaled time: stands still at time scale 0
//     co_await qb::NextFrame();            // resumes in the next frame
//     co_await qb::WaitForEndOfFrame();    // after rendering, this frame
//     co_await qb::WaitUntil([&] { return done; });
//     co_await Other();                    // runs another routine to its end, then goes on
//   }
//
// A routine started with Component::StartCoroutine runs at once up to its first wait.
// Pass state into routines as parameters by value: a capturing lambda coroutine called as a
// temporary leaves its captures dangling. Never put co_await inside ?: (g++ 12 miscompiles it).
// g++ 12 also destroys a lambda written inside a co_await expression twice: when it captures
// anything with a destructor (shared_ptr, string, Ref), name it first:
//     auto loaded = [op] { return op->isDone; };
//     co_await qb::WaitUntil(loaded);
// Lambdas capturing only pointers, references or `this` are safe in place.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace qb {

using RoutineId = std::uint64_t;

enum class WaitKind { None, Seconds, RealSeconds, Frame, EndOfFrame, Until };

// The scheduler's record of one started routine; shared by the nested routines it awaits.
struct RoutineState {
  std::coroutine_handle<> current;  // innermost frame to resume
  WaitKind wait = WaitKind::None;
  double resumeAt = 0;                 // Seconds / RealSeconds
  std::uint64_t resumeAfterFrame = 0;  // Frame
  std::function<bool()> until;         // Until
  bool failed = false;
};

class Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;
    std::coroutine_handle<> continuation;
    std::exception_ptr error;  // thrown out of an awaited routine, rethrown in its awaiter

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        auto& p = h.promise();
        if (p.continuation) {
          if (p.state) p.state->current = p.continuation;
          return p.continuation;
        }
        return std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.done(); }
  Handle handle() const { return handle_; }

  // Awaiting a routine runs it inside the awaiting one; an exception that ends it comes out
  // of the co_await (uncaught, it ends the awaiting routine too and is logged once).
  bool await_ready() const noexcept { return done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept {
    auto& p = handle_.promise();
    p.state = parent.promise().state;
    p.continuation = parent;
    if (p.state) p.state->current = handle_;
    return handle_;
  }
  void await_resume() const {
    if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
  }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_{};
};

namespace routine_detail {
double ScaledTime();
double RealTime();
std::uint64_t FrameCount();
}  // namespace routine_detail

// Waits `seconds` of scaled time.
struct WaitForSeconds {
  explicit WaitForSeconds(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    auto* st = h.promise().state;
    st->current = h;
    st->wait = WaitKind::Seconds;
    st->resumeAt = routine_detail::ScaledTime() + seconds;
  }
  void await_resume() const noexcept {}
};

// Waits `seconds` of real time (not scaled, goes on at time scale 0).
struct WaitForSecondsRealtime {
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    auto* st = h.promise().state;
    st->current = h;
    st->wait = WaitKind::RealSeconds;
    st->resumeAt = routine_detail::RealTime() + seconds;
  }
  void await_resume() const noexcept {}
};

// Resumes at the routine stage of the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    auto* st = h.promise().state;
    st->current = h;
    st->wait = WaitKind::Frame;
    st->resumeAfterFrame = routine_detail::FrameCount();
  }
  void await_resume() const noexcept {}
};

// Resumes after this frame has been rendered.
struct WaitForEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    auto* st = h.promise().state;
    st->current = h;
    st->wait = WaitKind::EndOfFrame;
    st->resumeAfterFrame = routine_detail::FrameCount();
  }
  void await_resume() const noexcept {}
};

// Resumes at the first routine stage where `condition` holds (at once if it holds already).
struct WaitUntil {
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  std::function<bool()> condition;
  bool await_ready() const { return condition(); }
  void await_suspend(Routine::Handle h) noexcept {
    auto* st = h.promise().state;
    st->current = h;
    st->wait = WaitKind::Until;
    st->until = std::move(condition);
  }
  void await_resume() const noexcept {}
};

}  // namespace qb
