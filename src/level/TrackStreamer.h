#pragma once
// Keeps only the stretch of track around the camera alive. Pieces far ahead or behind are
// deactivated (their obstacles leave the physics and their meshes the draw lists) and come back
// as the camera nears them, so a long level costs what a short one does. The pieces are the
// level builder's, in placement order; their positions stay put either way.
#include "platform/engine/Component.h"

namespace quembly {

class TrackStreamer : public qb::Component {
 public:
  float behind = 12;  // world units behind the camera a piece may end and stay alive
  float ahead = 75;   // world units ahead of the camera a piece may begin and be alive

  void LateUpdate() override;
};

}  // namespace quembly
