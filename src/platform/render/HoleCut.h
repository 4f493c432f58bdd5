#pragma once
// Opens the track under a hole: each frame its object's world x and z, with `radius`, become one
// of the frame's hole cuts, so surfaces whose material is cutByHole are not drawn (and cast no
// shadow) inside that disc. Up to RenderFrame::kMaxHoleCuts cuts show at once, the ones enabled
// first winning; what is seen through the opening (a well's inner wall, things falling into it)
// is the scene's to draw.
#include "platform/engine/Component.h"

namespace qb {

class HoleCut : public Component {
 public:
  HoleCut() = default;
  explicit HoleCut(float r) : radius(r) {}

  // In the object's units: scaled by the larger of its world x and z scales, as a sphere
  // collider's radius is, so the cut matches a trigger of the same radius on the same object.
  float radius = 0.5f;
  // Depth in world units below the object over which everything seen inside the opening fades to
  // black, so the opening reads as a pit; 0 leaves what is below the surface as lit as the rest.
  float darkenDepth = 0;

  // The radius in world units at the object's current scale.
  float worldRadius() const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace qb
