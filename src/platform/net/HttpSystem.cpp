#include "platform/net/HttpSystem.h"

#include <cassert>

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

void HttpSystem::OnInput() { client_.Poll(); }

HttpClient& HttpSystem::Client() {
  HttpSystem* current = ServiceSlot<HttpSystem>::Current();
  assert(current && "no HttpSystem is running");
  return current->client_;
}

bool HttpSystem::Available() { return ServiceSlot<HttpSystem>::Current() != nullptr; }

}  // namespace qb
