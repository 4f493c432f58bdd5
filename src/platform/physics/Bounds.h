#pragma once
// An axis-aligned box in world space, as colliders report their extent.
#include "platform/engine/Math.h"

namespace qb {

struct Bounds {
  Vector3 center;
  Vector3 extents;  // half the size along each axis

  Bounds() = default;
  Bounds(Vector3 center_, Vector3 size) : center(center_), extents(size * 0.5f) {}
  static Bounds FromMinMax(Vector3 min, Vector3 max) { return Bounds((min + max) * 0.5f, max - min); }

  Vector3 size() const { return extents * 2.0f; }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }

  // Points on the faces count as inside.
  bool Contains(Vector3 p) const;
  // Boxes that only touch count as intersecting.
  bool Intersects(const Bounds& other) const;
  // Grows the box so that it holds `p`.
  void Encapsulate(Vector3 p);
};

}  // namespace qb
