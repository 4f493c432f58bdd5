#pragma once
// Spins its object about its own forward axis, `rotationVelocityZ` degrees per second of scaled
// time: a windmill standing across the track.
#include "gameplay/MissedTime.h"
#include "platform/engine/Component.h"

namespace quembly {

class RotatorZ : public qb::Component {
 public:
  float rotationVelocityZ = 100;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void Move();

 private:
  MissedTime missed_;
};

}  // namespace quembly
