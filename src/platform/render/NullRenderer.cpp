/*
 * Plans each frame without drawing it, then copies counts from the plan and the frame into the
 * stats. BeginFrame zeroes the stats first, so the fields Render leaves alone read 0.
 */
#include "platform/render/NullRenderer.h"

namespace qb {

void NullRenderer::BeginFrame() { stats_ = {}; }

void NullRenderer::Render(const RenderFrame& frame) {
  planner_.Plan(frame, 1024, plan_);
  stats_.meshDraws = static_cast<int>(frame.meshes.size());
  stats_.culled = plan_.culled;
  stats_.instances = plan_.visible;
  stats_.shadowCasters = plan_.casterInstances;
  stats_.sprites = static_cast<int>(frame.sprites.size());
  stats_.trails = static_cast<int>(frame.trails.size());
  stats_.particles = static_cast<int>(frame.particles.size());
  stats_.uiQuads = static_cast<int>(frame.ui.size());
  ++frames_;
}

}  // namespace qb
