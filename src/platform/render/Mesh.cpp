/*
 * Holds geometry with its bounds, hands GL names back for release, and builds the shared primitive
 * meshes on demand.
 */
#include "platform/render/Mesh.h"

#include <array>
#include <cassert>

#include "platform/render/Primitives.h"

namespace qb {

// bounds_ is computed from data_ after the move, so data_ must stay declared before bounds_.
Mesh::Mesh(MeshData data) : data_(std::move(data)), bounds_(data_.ComputeBounds()) {
  assert(data_.normals.size() == data_.positions.size() && "a normal per vertex");
  assert(data_.uvs.size() == data_.positions.size() && "a uv per vertex");
  assert(data_.indices.size() % 3 == 0 && "whole triangles");
#ifndef NDEBUG
  for (uint32_t i : data_.indices) assert(i < data_.positions.size() && "index past the vertices");
#endif
}

Mesh::~Mesh() {
  // The names are only queued here, not deleted, so no GL call is made. If the queue's owner is
  // already gone, or a name is 0, there is nothing to hand back.
  if (auto queue = gpu_.owner.lock()) {
    if (gpu_.vertexArray) queue->vertexArrays.push_back(gpu_.vertexArray);
    if (gpu_.vertexBuffer) queue->buffers.push_back(gpu_.vertexBuffer);
    if (gpu_.indexBuffer) queue->buffers.push_back(gpu_.indexBuffer);
  }
}

const std::shared_ptr<Mesh>& Mesh::Shared(PrimitiveShape shape) {
  // Indexed by the enum's value, so a new shape needs a larger array as well as its own case
  // below; without the case its slot would stay null.
  static std::array<std::shared_ptr<Mesh>, 7> shared;
  std::shared_ptr<Mesh>& slot = shared[static_cast<size_t>(shape)];
  if (!slot) {
    switch (shape) {
      case PrimitiveShape::Box:
        slot = Create(Primitives::Box());
        break;
      case PrimitiveShape::Sphere:
        slot = Create(Primitives::Sphere());
        break;
      case PrimitiveShape::Cylinder:
        slot = Create(Primitives::Cylinder());
        break;
      case PrimitiveShape::Capsule:
        slot = Create(Primitives::Capsule());
        break;
      case PrimitiveShape::Plane:
        slot = Create(Primitives::Plane());
        break;
      case PrimitiveShape::Quad:
        slot = Create(Primitives::Quad());
        break;
      case PrimitiveShape::RoundedBox:
        slot = Create(Primitives::RoundedBox());
        break;
    }
  }
  return slot;
}

}  // namespace qb
