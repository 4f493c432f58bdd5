#pragma once
// Where the play camera sits and how wide it sees: the one place for the framing's numbers.
//
// The hole is kept 10 to 27 units ahead of the camera, so that band (and the mouth's 0.85 round
// it) is what the picture is for. From 11 units up, tilted 36 degrees down with a 56 degree view,
// a 9:16 screen has the band's far edge 26% of the way down, clear of the HUD strip (16%), and
// its near edge at 74%; the runner, 7.5 units ahead of the camera as it always was, touches the
// track at 84%, just behind the band. Among the heights, tilts and views that keep the band's far
// edge below 23%, the runner above 86% and the band's near corners on screen, this one gives the
// hole at the far end of its band about the largest picture (a tenth of the screen's width). The
// earlier 10 up, 45 degrees and 60 degrees put that far end 9% down, under the score.
//
// Screens taller than 9:16 keep the 9:16 width of view and see more above and below instead
// (66 degrees on a 1080x2340 phone: the band from 30% to 70%, the runner at 78%), so the track
// and the hole at its clamp (x = 3.2) stay in the picture.
// A camera shake is a passing offset on top of these values, not a change to them.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace quembly::content {

struct CameraFramingDef {
  float height = 11.0f;                  // above the track surface
  float behindRunner = 7.5f;             // how far the camera starts behind the runner's start
  float pitch = 36.0f;                   // degrees down from level
  float fieldOfView = 56.0f;             // vertical degrees on a screen of referenceAspect or wider
  float referenceAspect = 9.0f / 16.0f;  // width / height
};

inline constexpr CameraFramingDef kCameraFraming{};

// The camera's offset from the runner's start.
inline constexpr qb::Vector3 CameraOffset(const CameraFramingDef& f = kCameraFraming) {
  return {0, f.height, -f.behindRunner};
}

// The vertical field of view that keeps the framing's width of view on a screen of this aspect
// (width / height); screens at or wider than the reference keep the framing's own value.
float FieldOfViewFor(float aspect, const CameraFramingDef& f = kCameraFraming);

// On the play camera: sets its field of view from the screen's shape every frame (a window can
// be resized, and the validator measures on screens of any size).
class KeepFrameWidth : public qb::Component {
 public:
  void Awake() override { Apply(); }
  void LateUpdate() override { Apply(); }

 private:
  void Apply();
};

}  // namespace quembly::content
