#pragma once
// The headless renderer: draws nothing, but plans every frame as the GL renderer would (culling,
// batching, shadow casters), so a headless run reports the same culled and instance counts.
// Draw calls and state changes stay 0.
#include "platform/render/Renderer.h"
#include "platform/render/internal/DrawPlanner.h"

namespace qb {

class NullRenderer final : public Renderer {
 public:
  void BeginFrame() override;
  void Render(const RenderFrame& frame) override;
  const RenderStats& Stats() const override { return stats_; }
  bool IsNull() const override { return true; }

  int framesRendered() const { return frames_; }

 private:
  RenderStats stats_;
  DrawPlanner planner_;
  FramePlan plan_;
  int frames_ = 0;
};

}  // namespace qb
