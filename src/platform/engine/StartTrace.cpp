#include "platform/engine/StartTrace.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#ifdef __linux__
#include <time.h>
#include <unistd.h>
#endif

#include "platform/engine/internal/EngineInternal.h"
#include "platform/log/Log.h"

namespace qb {

#ifdef __linux__
namespace {

// When the kernel started this process, in seconds of the boot clock (negative when unknown):
// field 22 of /proc/self/stat (clock ticks after boot), counted after the command name's ')'.
// It does not change, so it is read once.
double StartedAtBootSeconds() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  for (int i = 3; i < 22 && fields >> field; ++i) {
  }
  unsigned long long ticks = 0;
  long hz = sysconf(_SC_CLK_TCK);
  if (!(fields >> ticks) || hz <= 0) return -1;
  return static_cast<double>(ticks) / static_cast<double>(hz);
}

}  // namespace
#endif

double SecondsSinceProcessStart() {
#ifdef __linux__
  static const double startedAt = StartedAtBootSeconds();
  timespec now{};
  if (startedAt >= 0 && clock_gettime(CLOCK_BOOTTIME, &now) == 0)
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 - startedAt;
#endif
  return std::chrono::duration<double>(engine_detail::SteadyClock::now() - engine_detail::kProcessStart).count();
}

namespace {

// Marks come from workers too (the stores, the sound device).
std::atomic<bool>& Tracing() {
  static std::atomic<bool> on{[] {
    const char* v = std::getenv("QUEMBLY_START_TRACE");
    return v && *v && std::string_view(v) != "0";
  }()};
  return on;
}

}  // namespace

bool StartTrace::On() { return Tracing().load(std::memory_order_relaxed); }

void StartTrace::Mark(std::string_view step) {
  if (!On()) return;
  Log::Infof("start: {} at {:.4f} s", step, SecondsSinceProcessStart());
}

void StartTrace::Stop() { Tracing().store(false, std::memory_order_relaxed); }

}  // namespace qb
