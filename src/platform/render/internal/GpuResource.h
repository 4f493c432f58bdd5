#pragma once
// Renderer-internal: ties GL object names held by a Mesh or Texture to the renderer that made them.
// A resource that outlives its renderer (or its GL context) must never delete a name that may by now
// belong to something else, so names are only handed back while that renderer is alive, and a new
// renderer uploads the resource again. Main thread only, like every GL call.
#include <cstdint>
#include <memory>
#include <vector>

namespace qb {

// Names given back by resources that died; the renderer deletes them at its next frame.
struct GpuReleaseQueue {
  std::vector<uint32_t> buffers;
  std::vector<uint32_t> vertexArrays;
  std::vector<uint32_t> textures;
};

struct GpuBinding {
  uint32_t vertexArray = 0;
  uint32_t vertexBuffer = 0;
  uint32_t indexBuffer = 0;
  uint32_t texture = 0;
  uint64_t uploadedVersion = 0;
  std::weak_ptr<GpuReleaseQueue> owner;

  // Whether the names were made by the renderer that owns `queue`.
  bool OwnedBy(const std::shared_ptr<GpuReleaseQueue>& queue) const {
    return !owner.expired() && owner.lock() == queue;
  }
};

}  // namespace qb
