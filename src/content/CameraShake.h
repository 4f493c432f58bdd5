#pragma once
// A short shake of the view when the runner hits something. Only what is drawn moves: the shake
// goes into the camera's viewOffset, never into its transform, which the camera's push, the
// hole's window ahead of the camera and every projection the game makes for play go on reading
// unchanged. When the shake has died away the offset is exactly zero again.
#include "platform/engine/Component.h"

namespace quembly {

class CameraShake : public qb::Component {
 public:
  float frequency = 26;  // wobbles per second

  // Starts (or restarts, keeping the stronger) a shake of `amplitude` world units that dies
  // away over `seconds` of real time, so a paused game still settles.
  void Shake(float amplitude, float seconds);
  bool isShaking() const { return left_ > 0; }

  void LateUpdate() override;
  void OnDisable() override;

 private:
  float amplitude_ = 0, duration_ = 0, left_ = 0, phase_ = 0;
};

}  // namespace quembly
