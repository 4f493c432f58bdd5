#pragma once
// The six planes of a view volume, for culling bounding spheres.
#include "platform/engine/Math.h"

namespace qb {

class Frustum {
 public:
  Frustum() = default;
  // From a GL-style view-projection matrix (clip space -w..w on every axis).
  static Frustum FromViewProjection(const Matrix4x4& viewProj);

  // False only when the sphere lies wholly outside one of the planes (so a few spheres near a corner
  // pass though outside: cheap and never drops something visible).
  bool IntersectsSphere(Vector3 center, float radius) const;

 private:
  Vector4 planes_[6];  // normalised; inside where dot(n, p) + d >= 0
};

// World-space bounding sphere of a mesh drawn with `model` (a translate-rotate-scale matrix).
void TransformBoundingSphere(const Matrix4x4& model, Vector3 localCenter, float localRadius, Vector3& worldCenter,
                             float& worldRadius);

}  // namespace qb
