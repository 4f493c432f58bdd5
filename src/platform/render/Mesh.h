#pragma once
// A shared piece of geometry. Created on the CPU from MeshData (no GL context needed, so headless
// runs hold the same meshes); a GL renderer uploads it once, on its first draw, and reuses it.
// Let the last reference go on the main thread (it hands GL names back to the renderer).
#include <memory>

#include "platform/render/MeshData.h"
#include "platform/render/internal/GpuResource.h"

namespace qb {

enum class PrimitiveShape { Box, Sphere, Cylinder, Capsule, Plane, Quad, RoundedBox };

class Mesh {
 public:
  explicit Mesh(MeshData data);
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  static std::shared_ptr<Mesh> Create(MeshData data) { return std::make_shared<Mesh>(std::move(data)); }
  // One mesh per shape at its default size (see Primitives.h), made on first use and shared by
  // every caller, so all the cubes of a level draw as one batch.
  static const std::shared_ptr<Mesh>& Shared(PrimitiveShape shape);

  const MeshData& data() const { return data_; }
  const MeshBounds& bounds() const { return bounds_; }
  size_t triangleCount() const { return data_.triangleCount(); }

  // Renderer-internal state; see GpuResource.h.
  GpuBinding& gpu() const { return gpu_; }

 private:
  MeshData data_;
  MeshBounds bounds_;
  mutable GpuBinding gpu_;
};

}  // namespace qb
