#pragma once
// Tweens: a transform's local scale driven to a target over a time, with loops.
//
// A tween advances by the scaled frame time once per frame (the Update stage, through a host
// object the module keeps alive across scene loads), starting in the frame after the one it
// was made in. So it stands still at a time scale of 0, and one made before N frames of d
// seconds has run N * d seconds. It dies silently with its target: once the target object is
// destroyed the tween is dropped and its OnComplete never runs.
#include <functional>
#include <memory>

#include "platform/anim/Ease.h"
#include "platform/engine/Math.h"

namespace qb {

class Transform;
struct TweenState;

// A weak handle on a tween; every call on a finished or killed tween does nothing.
class TweenHandle {
 public:
  TweenHandle() = default;

  // Easing of each leg; Ease::OutQuad unless set.
  TweenHandle& SetEase(Ease ease);
  // Runs once after the last loop, with the target already at its final value. A tween killed
  // or whose target is destroyed never completes; an endless one neither.
  TweenHandle& OnComplete(std::function<void()> callback);
  // Running: not completed, not killed, and its target still alive.
  bool IsActive() const;
  // Stops the tween where it stands; OnComplete does not run.
  void Kill();

 private:
  friend class Tween;
  explicit TweenHandle(std::weak_ptr<TweenState> state) : state_(std::move(state)) {}
  std::weak_ptr<TweenState> state_;
};

class Tween {
 public:
  // Scales `target` from its local scale at this call to `to` in `seconds`, `loops` times
  // (0 counts as 1, a negative count loops for ever). Without yoyo each loop starts again from
  // the first scale; with yoyo every second loop runs back, so 2 loops with yoyo go there and
  // back and end on the first scale. The last loop ends exactly on its end value. A tween
  // already driving `target` is killed first (without completing), so the new one starts from
  // wherever the old one had got to. A null target is logged and gives an inactive handle.
  static TweenHandle ScaleTo(Transform* target, Vector3 to, float seconds, int loops = 1, bool yoyo = false);

  // Kills every tween of `target` where it stands (no OnComplete); returns how many there were.
  static int Kill(Transform* target);
  static bool IsTweening(const Transform* target);
  // Tweens alive in the current engine, those of destroyed targets not yet dropped included.
  static int ActiveCount();
};

}  // namespace qb
