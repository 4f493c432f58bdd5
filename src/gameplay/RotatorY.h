#pragma once
// Spins its object about its own up axis, `rotationVelocityY` degrees per second of scaled time.
#include "platform/engine/Component.h"

namespace quembly {

class RotatorY : public qb::Component {
 public:
  float rotationVelocityY = 100;

  void Update() override;
  void Move();
};

}  // namespace quembly
