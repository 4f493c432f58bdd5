/*
 * Extracts six inward-facing planes from a view-projection matrix and tests bounding spheres
 * against them. TransformBoundingSphere brings a mesh's local sphere into the world space that
 * IntersectsSphere expects.
 */
#include "platform/render/Frustum.h"

namespace qb {

Frustum Frustum::FromViewProjection(const Matrix4x4& m) {
  // Each plane is the bottom row of the matrix plus or minus one of the others.
  auto row = [&](int r) { return Vector4{m.at(r, 0), m.at(r, 1), m.at(r, 2), m.at(r, 3)}; };
  // A point is inside when -w <= x <= w, so w + x >= 0 and w - x >= 0 are two planes; y and z
  // likewise.
  Vector4 w = row(3);
  Frustum f;
  for (int axis = 0; axis < 3; ++axis) {
    Vector4 a = row(axis);
    f.planes_[axis * 2] = {w.x + a.x, w.y + a.y, w.z + a.z, w.w + a.w};
    f.planes_[axis * 2 + 1] = {w.x - a.x, w.y - a.y, w.z - a.z, w.w - a.w};
  }
  for (Vector4& p : f.planes_) {
    float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    // Scaling all four terms makes the plane equation a true distance, which can be compared with
    // a radius.
    if (len > 1e-12f) p = {p.x / len, p.y / len, p.z / len, p.w / len};
  }
  return f;
}

bool Frustum::IntersectsSphere(Vector3 c, float radius) const {
  for (const Vector4& p : planes_)
    if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -radius) return false;
  return true;
}

void TransformBoundingSphere(const Matrix4x4& model, Vector3 localCenter, float localRadius, Vector3& worldCenter,
                             float& worldRadius) {
  worldCenter = model.MultiplyPoint3x4(localCenter);
  const float* m = model.m;
  float sx = m[0] * m[0] + m[1] * m[1] + m[2] * m[2];
  float sy = m[4] * m[4] + m[5] * m[5] + m[6] * m[6];
  float sz = m[8] * m[8] + m[9] * m[9] + m[10] * m[10];
  // The largest axis scale keeps the whole mesh covered: scales 1, 2, 3 triple the radius.
  worldRadius = localRadius * std::sqrt(std::max({sx, sy, sz}));
}

}  // namespace qb
