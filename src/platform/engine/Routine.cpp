#include "platform/engine/Routine.h"

#include <exception>

#include "platform/engine/Time.h"
#include "platform/log/Log.h"

namespace qb {

void Routine::promise_type::unhandled_exception() {
  // An awaited routine hands its exception to the one awaiting it, as a call would; the
  // outermost routine logs it and ends.
  if (continuation) {
    error = std::current_exception();
    return;
  }
  if (state) state->failed = true;
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Errorf("routine ended by an exception: {}", e.what());
  } catch (...) {
    Log::Error("routine ended by an unknown exception");
  }
}

namespace routine_detail {
double ScaledTime() { return Time::time(); }
double RealTime() { return Time::realtimeSinceStartup(); }
std::uint64_t FrameCount() { return Time::frameCount(); }
}  // namespace routine_detail

}  // namespace qb
