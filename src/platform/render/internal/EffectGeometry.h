#pragma once
// Renderer-internal: builds the blended world-space geometry of a frame (sprites, trail ribbons,
// particles) into one vertex stream, split into runs that share texture, blend and depth test.
// Pure CPU work.
#include <cstdint>
#include <vector>

#include "platform/render/RenderFrame.h"

namespace qb {

struct EffectVertex {
  float position[3];
  float uv[2];
  uint8_t color[4];  // premultiplied RGBA8
};

struct EffectRun {
  const Texture* texture = nullptr;  // none: the renderer picks white, or its soft dot for particles
  bool particles = false;
  bool additive = false;
  bool depthTest = true;
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

class EffectGeometry {
 public:
  // `view` is the camera's view matrix: ribbons and particles are turned to face it.
  void Build(const RenderFrame& frame, const Matrix4x4& view);

  const std::vector<EffectVertex>& vertices() const { return vertices_; }
  const std::vector<uint32_t>& indices() const { return indices_; }
  const std::vector<EffectRun>& runs() const { return runs_; }

 private:
  void AddQuad(const Vector3 corners[4], const float uvs[4][2], const uint8_t color[4]);
  void OpenRun(const Texture* texture, bool particles, bool additive, bool depthTest);
  void CloseRun();

  std::vector<EffectVertex> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<EffectRun> runs_;
  std::vector<uint32_t> order_;
};

// Premultiplied RGBA8 of a straight-alpha colour, each channel clamped to 0..1.
void PremultipliedBytes(const Color& c, uint8_t out[4]);

}  // namespace qb
