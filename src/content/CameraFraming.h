#pragma once
// Where the play camera sits and how wide it sees: the one place for the framing's numbers.
//
// The hole is kept 10 to 27 units ahead of the camera, so that band (and the mouth's 0.85 either
// side of it) is what the picture is for. From 9 units up, tilted 30 degrees down with a 65 degree
// view on a 9:16 screen, the band's far edge lands at about a third of the way down, below the
// HUD strip, and its near edge at about 70%; the runner, 7.5 units ahead of the camera as it
// always was, sits at about 76%, just behind the band, with the track it has passed below it.
// The tilt leaves a little sky at the top, under the HUD.
//
// Screens taller than 9:16 keep the 9:16 width of view and see more above and below instead,
// so the track and the hole at its clamp (x = 3.2) stay in the picture on a 1080x2340 phone.
// A camera shake is a passing offset on top of these values, not a change to them.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace quembly::content {

struct CameraFramingDef {
  float height = 11.0f;          // above the track surface
  float behindRunner = 7.5f;     // how far the camera starts behind the runner's start
  float pitch = 36.0f;           // degrees down from level
  float fieldOfView = 56.0f;     // vertical degrees on a screen of referenceAspect or wider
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
