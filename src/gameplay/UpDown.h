#pragma once
// A hazard that bobs up and down: its world y follows a sine between minY and maxY, the phase
// advancing `velocity` degrees per second of scaled time. The y is set absolutely every frame.
#include "gameplay/MissedTime.h"
#include "platform/engine/Component.h"

namespace quembly {

class UpDown : public qb::Component {
 public:
  // Fields in the game's declaration order.
  float minY = 0;
  float maxY = 5;
  float velocity = 100;
  float halrfAmp = 0;
  float center = 0;
  float alpha = 0;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  // The middle and half the reach of the swing, from its bounds.
  void Measure();

  MissedTime missed_;
  bool started_ = false;
};

}  // namespace quembly
