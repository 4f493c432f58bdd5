#include "platform/physics/BoxCollider.h"

#include <cmath>

#include "platform/engine/Transform.h"

namespace qb {

BoxCollider::BoxCollider(Vector3 size, Vector3 center) : Collider(Shape::Box), size_(size) { SetCenter(center); }

void BoxCollider::SetSize(Vector3 size) {
  if (size == size_) return;
  size_ = size;
  ShapeChanged();
}

Bounds BoxCollider::bounds() const {
  // The box's centre taken to the world, and along each world axis the reach of its three turned
  // and scaled half sides: the same box as around its eight corners, in a fraction of the work
  // (every falling obstacle asks for it every step).
  const Matrix4x4& m = transform()->localToWorldMatrix();
  const Vector3 h = size_ * 0.5f;
  Bounds b;
  b.center = m.MultiplyPoint3x4(center());
  b.extents = {std::abs(m.at(0, 0)) * h.x + std::abs(m.at(0, 1)) * h.y + std::abs(m.at(0, 2)) * h.z,
               std::abs(m.at(1, 0)) * h.x + std::abs(m.at(1, 1)) * h.y + std::abs(m.at(1, 2)) * h.z,
               std::abs(m.at(2, 0)) * h.x + std::abs(m.at(2, 1)) * h.y + std::abs(m.at(2, 2)) * h.z};
  return b;
}

}  // namespace qb
