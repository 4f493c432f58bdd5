#pragma once
// Keeps only the stretch of track around the camera alive. Pieces far ahead or behind are
// deactivated (their obstacles leave the physics and their meshes the draw lists) and come back
// as the camera nears them, so a long level costs what a short one does. The pieces are the
// level builder's, in placement order; their positions stay put either way.
#include <cstddef>
#include <vector>

#include "platform/engine/Component.h"

namespace qb {
class GameObject;
}  // namespace qb

namespace quembly {

class TrackStreamer : public qb::Component {
 public:
  float behind = 12;  // world units behind the camera a piece may end and stay alive
  float ahead = 75;   // world units ahead of the camera a piece may begin and be alive

  void LateUpdate() override;

  // Whether a piece beginning at world z `start` lies beyond the live stretch now. The builder
  // lays such a piece switched off, as the next LateUpdate would switch it: it does not wake, go
  // into the physics for one step and out again. Everything else about it is left to LateUpdate.
  bool Beyond(float start) const;

 private:
  // Looks at every piece and reads where each begins: at the first frame, and whenever the pieces
  // are not the ones seen before or not in order along the track.
  void SweepAll(float z);

  // Where each piece begins, read once: pieces stay put, and reading a thousand transforms a
  // frame was most of a long level's frame.
  std::vector<float> starts_;
  std::vector<const qb::GameObject*> seen_;  // the piece each start was read from
  bool ordered_ = false;                     // starts_ never decrease, so the live pieces are one run
  std::size_t liveFrom_ = 0, liveTo_ = 0;    // that run, as of the last frame
};

}  // namespace quembly
