/*
 * Computes bounds for vertex data and merges one set of geometry into another.
 */
#include "platform/render/MeshData.h"

#include <cassert>

namespace qb {

MeshBounds MeshData::ComputeBounds() const {
  MeshBounds b;
  if (positions.empty()) return b;
  Vector3 lo = positions[0], hi = positions[0];
  for (const Vector3& p : positions) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  b.center = (lo + hi) * 0.5f;
  b.extents = (hi - lo) * 0.5f;
  // The radius reaches the farthest vertex, not the box corner: points one unit out along each
  // axis, both ways, give extents (1, 1, 1) but radius 1, not 1.73.
  float r2 = 0;
  for (const Vector3& p : positions) r2 = std::max(r2, (p - b.center).sqrMagnitude());
  b.radius = std::sqrt(r2);
  return b;
}

void MeshData::Append(const MeshData& other) {
  assert(other.normals.size() == other.positions.size() && other.uvs.size() == other.positions.size());
  // Taken before the insert, since the appended indices count from their own first vertex: with 4
  // vertices already here, an incoming index 2 becomes 6.
  uint32_t base = static_cast<uint32_t>(positions.size());
  positions.insert(positions.end(), other.positions.begin(), other.positions.end());
  normals.insert(normals.end(), other.normals.begin(), other.normals.end());
  uvs.insert(uvs.end(), other.uvs.begin(), other.uvs.end());
  indices.reserve(indices.size() + other.indices.size());
  for (uint32_t i : other.indices) indices.push_back(base + i);
}

}  // namespace qb
