#pragma once
// Runs an AnimatorController on this object's tree: one state at a time plays its clip. Each
// Update first takes the first transition of the current state whose boolean parameter has the
// wanted value (at most one per frame, never one back into the same state), then advances the
// state's clip by the scaled frame time times `speed` times the state's own speed. A speed of
// 0 freezes the pose; transitions are still taken, and the new state then holds its first pose.
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/anim/ClipBinding.h"
#include "platform/engine/Component.h"

namespace qb {

class Animator : public Component {
 public:
  Animator() = default;
  explicit Animator(SharedController c) : controller(std::move(c)) {}

  // Assigning another controller starts it afresh: parameters at their defaults, entry state.
  SharedController controller;
  float speed = 1;  // playback speed multiplier; 0 freezes

  // Parameters. An unknown name is logged once per name; GetBool then reads false.
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  bool HasParameter(std::string_view name) const;

  // Name of the current state; empty without a controller or states.
  std::string_view currentState() const;
  bool IsInState(std::string_view name) const { return !name.empty() && currentState() == name; }
  // Seconds of playback in the current state (speeds applied, not wrapped).
  double stateTime() const { return time_; }
  // Jumps to `state` from time 0 and poses it; an unknown name is logged and ignored.
  void Play(std::string_view state);

  void Update() override;

 private:
  // Takes up `controller` when it differs from the one in use. Until then the const queries
  // answer from the controller's defaults and entry state.
  void Bind();
  bool Current() const { return bound_ == controller; }
  void Enter(int state);
  void Sample();
  void ReportUnknown(std::string_view what, std::string_view name) const;

  SharedController bound_;
  std::vector<bool> values_;
  std::vector<ClipBinding> bindings_;  // per state, made on first entry
  int state_ = -1;
  double time_ = 0;
  mutable std::vector<std::string> reported_;  // unknown names already logged
};

}  // namespace qb
