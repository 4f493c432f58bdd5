#pragma once
// Triangle geometry on the CPU: what primitives are generated into and what a Mesh uploads.
#include <cstdint>
#include <vector>

#include "platform/engine/Math.h"

namespace qb {

// Axis-aligned box around a mesh in its own space, and the sphere that encloses it.
struct MeshBounds {
  Vector3 center;
  Vector3 extents;   // half sizes
  float radius = 0;  // of the sphere around `center` that holds every vertex
};

// Vertices are parallel arrays (positions, normals, uvs all the same length); every three indices
// make a triangle whose front face is the one its vertex normals point out of.
// Texture v runs down the image: v = 0 is the top row of a texture.
struct MeshData {
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;
  std::vector<Vector2> uvs;
  std::vector<uint32_t> indices;

  size_t vertexCount() const { return positions.size(); }
  size_t triangleCount() const { return indices.size() / 3; }
  // Bounds of the positions; an empty mesh gives zero bounds.
  MeshBounds ComputeBounds() const;
  // Appends `other`, shifting its indices past the vertices already here.
  void Append(const MeshData& other);
};

}  // namespace qb
