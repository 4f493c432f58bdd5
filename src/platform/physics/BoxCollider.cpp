#include "platform/physics/BoxCollider.h"

#include <algorithm>

#include "platform/engine/Transform.h"

namespace qb {

BoxCollider::BoxCollider(Vector3 size, Vector3 center) : Collider(Shape::Box), size_(size) { SetCenter(center); }

void BoxCollider::SetSize(Vector3 size) {
  if (size == size_) return;
  size_ = size;
  ShapeChanged();
}

Bounds BoxCollider::bounds() const {
  const Matrix4x4& m = transform()->localToWorldMatrix();
  Vector3 h = size_ * 0.5f;
  Vector3 first = m.MultiplyPoint3x4(center() - h);
  Bounds b(first, {});
  for (int i = 1; i < 8; ++i) {
    Vector3 corner{i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z};
    b.Encapsulate(m.MultiplyPoint3x4(center() + corner));
  }
  return b;
}

}  // namespace qb
