/*
 * Builds an animator's graph through chained calls that append to two vectors. States and
 * parameters are entered by name, and AddTransition turns those names into the vector indices that
 * a transition stores. Nothing here removes or reorders entries, so indices stored earlier stay
 * right as more are added.
 */
#include "platform/anim/AnimatorController.h"

#include <cassert>

#include "platform/log/Log.h"

namespace qb {

AnimatorController& AnimatorController::AddBool(std::string name, bool defaultValue) {
  assert(ParameterIndex(name) < 0 && "animator parameter added twice");
  // Tested again because the assert is gone under NDEBUG; a repeated name then keeps the first
  // entry and its default.
  if (ParameterIndex(name) < 0) parameters.push_back({std::move(name), defaultValue});
  return *this;
}

AnimatorController& AnimatorController::AddState(std::string name, SharedClip clip, float speed) {
  assert(StateIndex(name) < 0 && "animator state added twice");
  if (StateIndex(name) < 0) states.push_back({std::move(name), std::move(clip), speed, {}});
  return *this;
}

AnimatorController& AnimatorController::AddTransition(std::string_view from, std::string_view to,
                                                      std::string_view parameter, bool value) {
  int f = StateIndex(from), t = StateIndex(to), p = ParameterIndex(parameter);
  assert(f >= 0 && t >= 0 && p >= 0 && "transition between unknown states or on an unknown parameter");
  if (f < 0 || t < 0 || p < 0) {
    Log::Errorf("animator transition {} -> {} on '{}' names something not added; ignored", from, to, parameter);
    return *this;
  }
  // Appending makes call order the priority among transitions out of the same state.
  states[f].transitions.push_back({t, p, value});
  return *this;
}

int AnimatorController::StateIndex(std::string_view name) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::ParameterIndex(std::string_view name) const {
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

}  // namespace qb
