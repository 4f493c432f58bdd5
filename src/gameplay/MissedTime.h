#pragma once
// The scaled time a hazard missed while its object was switched off. The track streamer
// switches off pieces far ahead of the camera, but a swing or a spin runs from its first frame
// whether anyone sees it or not: a hazard that comes back on catches up by what it missed, so it
// stands where it would have been had it never stopped. A piece laid far ahead is made switched
// off, so a hazard counts as off from when it was made until it is first switched on.
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"

namespace quembly {

class MissedTime {
 public:
  MissedTime() : offAt_(qb::Engine::CurrentOrNull() ? qb::Time::time() : -1) {}
  // From OnDisable.
  void SwitchedOff() { offAt_ = qb::Time::time(); }
  // From OnEnable: the seconds of scaled time since SwitchedOff, or since it was made the first
  // time on (0 for a hazard made switched on, whose first OnEnable comes in the frame it is made).
  float SwitchedOn() {
    if (offAt_ < 0) return 0;
    const double missed = qb::Time::time() - offAt_;
    offAt_ = -1;
    return missed > 0 ? static_cast<float>(missed) : 0.0f;
  }

 private:
  double offAt_ = -1;
};

}  // namespace quembly
