#pragma once
// Spins its object about its own forward axis, `rotationVelocityZ` degrees per second of scaled
// time: a windmill standing across the track.
#include "platform/engine/Component.h"

namespace quembly {

class RotatorZ : public qb::Component {
 public:
  float rotationVelocityZ = 100;

  void Update() override;
  void Move();
};

}  // namespace quembly
