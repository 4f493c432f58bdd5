/*
 * Steps through a controller's states and poses the object from the current state's clip. Update,
 * SetBool and Play call Bind first, which resets everything derived from the controller when
 * another one has been assigned. The const queries cannot bind, so they check Current() before
 * using values_ or state_, which may still belong to the previous controller.
 */
#include "platform/anim/Animator.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"

namespace qb {

void Animator::Bind() {
  if (Current()) return;
  bound_ = controller;
  values_.clear();
  bindings_.clear();
  state_ = -1;
  time_ = 0;
  if (!bound_) return;
  for (const auto& p : bound_->parameters) values_.push_back(p.defaultValue);
  bindings_.resize(bound_->states.size());
  // State 0 is the entry state. values_ and bindings_ must be filled before this, as Enter samples
  // at once.
  if (!bound_->states.empty()) Enter(0);
}

void Animator::Enter(int state) {
  state_ = state;
  time_ = 0;
  Sample();
}

void Animator::Sample() {
  if (state_ < 0) return;
  const AnimatorState& s = bound_->states[state_];
  if (!s.clip) return;
  ClipBinding& b = bindings_[state_];
  if (!b.bound()) b = ClipBinding(s.clip, transform());
  b.Sample(s.clip->WrapTime(time_));
}

void Animator::ReportUnknown(std::string_view what, std::string_view name) const {
  // The kind is part of the key, so a parameter and a state of the same name are each logged once.
  std::string key = std::string(what) + ":" + std::string(name);
  if (std::find(reported_.begin(), reported_.end(), key) != reported_.end()) return;
  reported_.push_back(std::move(key));
  Log::Errorf("Animator on '{}': no {} named '{}'", gameObject()->name, what, name);
}

void Animator::SetBool(std::string_view name, bool value) {
  Bind();
  int i = bound_ ? bound_->ParameterIndex(name) : -1;
  if (i < 0) {
    ReportUnknown("parameter", name);
    return;
  }
  values_[i] = value;
}

bool Animator::GetBool(std::string_view name) const {
  int i = controller ? controller->ParameterIndex(name) : -1;
  if (i < 0) {
    ReportUnknown("parameter", name);
    return false;
  }
  return Current() ? static_cast<bool>(values_[i]) : controller->parameters[i].defaultValue;
}

bool Animator::HasParameter(std::string_view name) const { return controller && controller->ParameterIndex(name) >= 0; }

std::string_view Animator::currentState() const {
  if (!controller || controller->states.empty()) return {};
  int s = Current() ? state_ : 0;
  return s >= 0 ? std::string_view(controller->states[s].name) : std::string_view();
}

void Animator::Play(std::string_view state) {
  Bind();
  int i = bound_ ? bound_->StateIndex(state) : -1;
  if (i < 0) {
    ReportUnknown("state", state);
    return;
  }
  // Restarts from time 0 even when this state is already the current one.
  Enter(i);
}

void Animator::Update() {
  Bind();
  if (state_ < 0) return;
  for (const AnimatorTransition& t : bound_->states[state_].transitions) {
    // Skipping transitions into the current state keeps a parameter that stays set from restarting
    // its clip each frame.
    if (t.to != state_ && values_[t.parameter] == t.value) {
      Enter(t.to);
      break;
    }
  }
  // Looked up again because Enter may have changed state_. A state entered in this frame therefore
  // also advances by this frame's time, at its own speed.
  const AnimatorState& s = bound_->states[state_];
  time_ += static_cast<double>(Time::deltaTime()) * speed * s.speed;
  Sample();
}

}  // namespace qb
