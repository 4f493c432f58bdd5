#pragma once
// The data of an animator: boolean parameters, states that each play a clip, and transitions
// between states on a parameter being true or false. Controllers are shared data, built once
// (usually in code next to the template that uses them) and handed to every Animator as a
// shared_ptr; the values of the parameters live in each Animator.
//
//   auto c = std::make_shared<AnimatorController>();
//   c->AddBool("run").AddState("Idle", idle).AddState("Run", run)
//     .AddTransition("Idle", "Run", "run", true).AddTransition("Run", "Idle", "run", false);
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"

namespace qb {

struct AnimatorParameter {
  std::string name;
  bool defaultValue = false;
};

struct AnimatorTransition {
  int to = -1;         // index of the target state
  int parameter = -1;  // index of the boolean parameter tested
  bool value = true;   // taken when the parameter equals this
};

struct AnimatorState {
  std::string name;
  SharedClip clip;                              // nullptr: the state poses nothing
  float speed = 1;                              // this state's own playback multiplier (times the animator's speed)
  std::vector<AnimatorTransition> transitions;  // tested in order; the first that holds is taken
};

class AnimatorController {
 public:
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;  // the first state added is the entry state

  AnimatorController& AddBool(std::string name, bool defaultValue = false);
  AnimatorController& AddState(std::string name, SharedClip clip, float speed = 1);
  // From state `from` to state `to` when `parameter` equals `value`. The states and the
  // parameter must have been added before; naming one that was not is a programming error
  // (asserts; logged and ignored in release builds).
  AnimatorController& AddTransition(std::string_view from, std::string_view to, std::string_view parameter,
                                    bool value = true);

  int StateIndex(std::string_view name) const;      // -1 if absent
  int ParameterIndex(std::string_view name) const;  // -1 if absent
};

using SharedController = std::shared_ptr<const AnimatorController>;

}  // namespace qb
