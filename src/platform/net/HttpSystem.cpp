#include "platform/net/HttpSystem.h"

#include <cassert>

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

void HttpSystem::OnInput() { client_.Poll(); }

HttpClient& HttpSystem::Client() {
  assert(g_current && "no HttpSystem is running");
  return g_current->client_;
}

bool HttpSystem::Available() { return g_current != nullptr; }

}  // namespace qb
