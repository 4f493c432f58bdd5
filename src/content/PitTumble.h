#pragma once
// Blocks going into the pit tip over its lip and tumble as they drop, instead of sinking
// upright. Sits beside the throat's pull: once a taken block is falling and its collider has been
// made a trigger (so it meets nothing solid any more), it is given a spin that tips it toward the
// hole's middle, with a little twist that differs from block to block. Nothing else about its fall
// changes.
#include "platform/engine/Component.h"

namespace quembly {

class PitTumble : public qb::Component {
 public:
  float tipSpeed = 5.5f;    // radians per second about the lip
  float twistSpeed = 2.0f;  // at most, about the upright

  void OnTriggerStay(qb::Collider* other) override;
};

}  // namespace quembly
