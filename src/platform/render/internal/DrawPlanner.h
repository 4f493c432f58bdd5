#pragma once
// Renderer-internal: turns a frame's mesh draws into the few instanced calls a GPU should make.
// Culls against the camera (and, for shadow casters, the light's box), groups draws that share
// mesh, texture and render state, and lays out per-instance data (model matrix, colour, surface
// parameters) in one array to upload. Pure CPU work, shared by the GL and null renderers.
#include <cstdint>
#include <vector>

#include "platform/render/RenderFrame.h"
#include "platform/render/ShadowView.h"

namespace qb {

struct InstanceData {
  float model[16];
  float color[4];   // material colour times the draw's tint (as authored, sRGB)
  float params[4];  // specular strength, receives shadows (0/1), unused, unused
};

enum BatchFlag : uint8_t {
  kBatchUnlit = 1,
  kBatchTransparent = 2,
  kBatchDoubleSided = 4,
  kBatchHoleCut = 8,  // opened by the frame's hole cuts: its own program, with the per-pixel test
};

struct DrawBatch {
  const Mesh* mesh = nullptr;
  const Texture* texture = nullptr;
  uint8_t flags = 0;
  uint32_t firstInstance = 0;
  uint32_t instanceCount = 0;
};

struct FramePlan {
  Matrix4x4 view;
  Matrix4x4 projection;
  Matrix4x4 viewProjection;
  Vector3 cameraPosition;
  bool shadows = false;  // quality above 0 and some light to cast them
  ShadowView shadow;

  std::vector<InstanceData> instances;  // every batch's instances, batch after batch
  std::vector<DrawBatch> opaque;        // grouped by state, mesh and texture
  std::vector<DrawBatch> transparent;   // farthest first
  std::vector<DrawBatch> casters;       // shadow map pass, grouped by mesh
  bool holeCutDrawn = false;            // some batch above carries kBatchHoleCut
  int culled = 0;
  int visible = 0;
  int casterInstances = 0;
};

class DrawPlanner {
 public:
  // Fills `out` (reusing its memory). `shadowMapSize` sets the texel snapping of the light's box;
  // `casterReach` how far above the view casters are looked for (see FitShadowView).
  void Plan(const RenderFrame& frame, int shadowMapSize, FramePlan& out, float casterReach = 40.0f);

 private:
  struct Item {
    const Mesh* mesh;
    const Texture* texture;
    uint8_t flags;
    float depth;
    uint32_t draw;
  };
  std::vector<Item> opaque_;
  std::vector<Item> transparent_;
  std::vector<Item> casters_;
};

}  // namespace qb
