/*
 * Answers questions about a component from its own flags and those of its object, and passes
 * enable changes, routines and delayed calls to the current world with the component as their
 * host. The component stores none of that work itself, so these calls need a running world.
 */
#include "platform/engine/Component.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

namespace qb {

Transform* Component::transform() const { return gameObject_->transform(); }

const std::string& Component::tag() const { return gameObject_->tag; }

bool Component::CompareTag(std::string_view t) const { return gameObject_->tag == t; }

bool Component::isActiveAndEnabled() const { return enabled_ && !destroying_ && gameObject_->activeInHierarchy_; }

void Component::SetEnabled(bool value) {
  // Setting the value it already has must not tell the world of a change a second time.
  if (enabled_ == value) return;
  // Stored before the world is told, so code run in response reads the new value.
  enabled_ = value;
  World::Current().EnabledChanged(this, value);
}

RoutineId Component::StartCoroutine(Routine routine) {
  return World::Current().StartRoutine(this, {}, std::move(routine));
}

RoutineId Component::StartCoroutine(std::string_view name, Routine routine) {
  return World::Current().StartRoutine(this, name, std::move(routine));
}

void Component::StopCoroutine(std::string_view name) { World::Current().StopRoutines(this, name); }
void Component::StopCoroutine(RoutineId id) { World::Current().StopRoutine(this, id); }
void Component::StopAllCoroutines() { World::Current().StopRoutines(this); }
bool Component::IsRoutineRunning(RoutineId id) const { return World::Current().RoutineRunning(this, id); }

void Component::Invoke(std::string_view method, float seconds) {
  // The -1 fills the place where InvokeRepeating passes its repeat rate.
  World::Current().AddInvoke(this, method, seconds, -1);
}
void Component::InvokeRepeating(std::string_view method, float seconds, float repeatRate) {
  World::Current().AddInvoke(this, method, seconds, repeatRate);
}
void Component::CancelInvoke() { World::Current().CancelInvokes(this, {}); }
void Component::CancelInvoke(std::string_view method) {
  // An empty name is ignored, because the overload above passes one to cancel all calls.
  if (!method.empty()) World::Current().CancelInvokes(this, method);
}
bool Component::IsInvoking(std::string_view method) const { return World::Current().HasInvoke(this, method); }

}  // namespace qb
