/*
 * Keeps the enabled event systems in the order they were enabled, so disabling the current one
 * hands over to the one before it.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <vector>

#include "platform/engine/GameObject.h"

namespace qb {
namespace {

std::vector<EventSystem*>& Enabled() {
  static std::vector<EventSystem*> list;
  return list;
}

}  // namespace

EventSystem* EventSystem::current() {
  auto& list = Enabled();
  return list.empty() ? nullptr : list.back();
}

void EventSystem::OnEnable() {
  auto& list = Enabled();
  // Erasing first avoids a duplicate entry and moves this one to the back, where current() looks.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  list.push_back(this);
}

void EventSystem::OnDisable() {
  auto& list = Enabled();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

}  // namespace qb
