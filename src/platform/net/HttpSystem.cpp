#include "platform/net/HttpSystem.h"

#include <cassert>
#include <thread>

#include "platform/engine/Time.h"

namespace qb {
namespace {
HttpSystem* g_current = nullptr;
}

HttpSystem::HttpSystem(Engine& engine, HttpClient& client) : engine_(engine), client_(client) {
  previous_ = g_current;
  g_current = this;
  engine_.AddSystem(this);
}

HttpSystem::~HttpSystem() {
  engine_.RemoveSystem(this);
  if (g_current == this) g_current = previous_;
}

void HttpSystem::OnInput() {
  using Clock = std::chrono::steady_clock;
  if (followRealTime_ && lastFrame_ != Clock::time_point{} && client_.PendingCount() > 0) {
    const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(Time::unscaledDeltaTime()));
    std::this_thread::sleep_until(lastFrame_ + frame);
  }
  lastFrame_ = Clock::now();
  client_.Poll();
}

HttpClient& HttpSystem::Client() {
  assert(g_current && "no HttpSystem is running");
  return g_current->client_;
}

bool HttpSystem::Available() { return g_current != nullptr; }

}  // namespace qb
