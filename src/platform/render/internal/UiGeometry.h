#pragma once
// Renderer-internal: builds the overlay's quads into one vertex stream, in list order, split into
// runs that share texture and clip rectangle. Horizontal and vertical fills are cut on the CPU;
// radial fills and rounded corners are resolved per pixel by the overlay shader from the values
// carried in each vertex. Pure CPU work.
#include <cstdint>
#include <vector>

#include "platform/render/RenderFrame.h"

namespace qb {

struct UiVertex {
  float position[2];  // screen pixels, y down
  float uv[2];
  uint8_t color[4];  // premultiplied RGBA8
  float local[2];    // pixels from the centre of the whole (unfilled) rect, y up
  float shape[4];    // half width, half height, corner radius, 0
  float fill[4];     // radial on (0/1), swept angle (radians), origin (0..3), +1 clockwise / -1
};

struct UiRun {
  const Texture* texture = nullptr;  // none: the renderer binds white
  bool clipped = false;
  Rect2D clip;
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

class UiGeometry {
 public:
  void Build(const std::vector<UiQuad>& quads);

  const std::vector<UiVertex>& vertices() const { return vertices_; }
  const std::vector<uint32_t>& indices() const { return indices_; }
  const std::vector<UiRun>& runs() const { return runs_; }

 private:
  std::vector<UiVertex> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<UiRun> runs_;
};

}  // namespace qb
