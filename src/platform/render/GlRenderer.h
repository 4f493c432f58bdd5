#pragma once
// The OpenGL ES 3.0 renderer. Per frame: a shadow-map pass from the light (when the frame's shadow
// quality asks for one), the opaque meshes as instanced batches, blended meshes back to front,
// sprites, trails and particles, then the overlay in screen pixels. Lighting is lambert with a soft
// ambient and a gentle highlight, computed in linear light and shown through a gamma curve.
#include <memory>
#include <string>

#include "platform/render/Renderer.h"

namespace qb {

struct GlRendererDef {
  // Texels on each side of the depth map. 1024 keeps an obstacle of half a unit a dozen texels
  // across over the 40 units of shadowed track, at half the frame time of 2048 on a software
  // rasteriser (the shadow pass is paid per texel).
  int shadowMapSize = 1024;
  float shadowCasterReach = 40.0f;  // world units above the view that casters are looked for
  // A file that keeps the draw states a run's frames met, for the next start to draw ahead while
  // the loader shows (the software driver compiles a shader variant for each at its first draw);
  // empty: none kept, and the fixed list of a play frame's states is drawn ahead.
  std::string drawStatesFile;
  // Drawing ahead stops in a frame once the main thread has spent this much CPU time on it since
  // the last frame was drawn (one state is drawn ahead in any frame that has not). Low, because a
  // state the driver finds in its disk cache still takes 6 to 14 ms to load, and that one comes
  // on top of what the frame has spent.
  double aheadBudgetMs = 4.0;
  // When the renderer goes: the CPU time it may spend drawing the states planned ahead that no
  // frame reached, for the next start to find compiled. 0: none drawn.
  double closingAheadBudgetMs = 0;
  // The states planned ahead drawn first by a worker thread with a GL context of its own (on a
  // hidden window like the current one), so that the software driver's compiles of them are paid
  // there and this thread's own draws of them read its disk cache. Off, or where no second context
  // can be made: this thread draws them ahead alone.
  bool aheadOnWorker = false;
};

class GlRenderer final : public Renderer {
 public:
  // Needs a current GL ES 3.0 context (a Window's) and must be destroyed before it. Null (logged)
  // when there is none or a program does not build.
  static std::unique_ptr<GlRenderer> Create(const GlRendererDef& def = {});
  ~GlRenderer() override;

  void BeginFrame() override;
  void Render(const RenderFrame& frame) override;
  const RenderStats& Stats() const override;
  bool IsNull() const override { return false; }
  const std::vector<FirstDraw>& FirstDraws() const override;

 private:
  struct Impl;
  explicit GlRenderer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace qb
