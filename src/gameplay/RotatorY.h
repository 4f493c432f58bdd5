#pragma once
// Spins its object about its own up axis, `rotationVelocityY` degrees per second of scaled time.
#include "gameplay/MissedTime.h"
#include "platform/engine/Component.h"

namespace quembly {

class RotatorY : public qb::Component {
 public:
  float rotationVelocityY = 100;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void Move();

 private:
  MissedTime missed_;
};

}  // namespace quembly
