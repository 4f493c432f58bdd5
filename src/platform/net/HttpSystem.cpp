/*
 * Polls the client at the engine's input stage, after an optional real-time wait; engine and
 * client are held by reference and must outlive the system.
 */
#include "platform/net/HttpSystem.h"

#include <cassert>
#include <thread>

#include "platform/engine/Time.h"

#include "platform/engine/ServiceSlot.h"

namespace qb {

HttpSystem::HttpSystem(Engine& engine, HttpClient& client) : engine_(engine), client_(client) {
  ServiceSlot<HttpSystem>::Offer(this);
  engine_.AddSystem(this);
}

HttpSystem::~HttpSystem() {
  engine_.RemoveSystem(this);
  ServiceSlot<HttpSystem>::Withdraw(this);
}

void HttpSystem::OnInput() {
  using Clock = std::chrono::steady_clock;
  if (followRealTime_ && lastFrame_ != Clock::time_point{} && client_.PendingCount() > 0) {
    const auto frame =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(Time::unscaledDeltaTime()));
    // With a 16 ms frame whose work took 2 ms this sleeps about 14 ms; an overdue frame does not
    // wait.
    std::this_thread::sleep_until(lastFrame_ + frame);
  }
  // Taken after the sleep, so a late frame is not made up by shortening the next.
  lastFrame_ = Clock::now();
  client_.Poll();
}

HttpClient& HttpSystem::Client() {
  HttpSystem* current = ServiceSlot<HttpSystem>::Current();
  assert(current && "no HttpSystem is running");
  return current->client_;
}

bool HttpSystem::Available() { return ServiceSlot<HttpSystem>::Current() != nullptr; }

}  // namespace qb
