#pragma once
// A hazard that sways across the track: its world x follows a sine between minX and maxX, the
// phase advancing `velocity` degrees per second of scaled time. The x is set absolutely every
// frame, so it does not matter where the object was placed.
#include "gameplay/MissedTime.h"
#include "platform/engine/Component.h"

namespace quembly {

class LeftRightMove : public qb::Component {
 public:
  // Fields in the game's declaration order.
  float minX = 0;
  float maxX = 5;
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
