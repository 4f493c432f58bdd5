/*
 * Holds a sphere's unscaled radius, reports changes to it through ShapeChanged, and works out the
 * world box afresh from the transform at each call.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Transform.h"

namespace qb {

SphereCollider::SphereCollider(float radius, Vector3 center) : Collider(Shape::Sphere), radius_(radius) {
  SetCenter(center);
}

void SphereCollider::SetRadius(float radius) {
  // Setting the same radius again reports no shape change.
  if (radius == radius_) return;
  radius_ = radius;
  ShapeChanged();
}

Bounds SphereCollider::bounds() const {
  Vector3 s = transform()->lossyScale();
  // Magnitudes are compared so that a mirrored axis still counts: radius 0.5 at scale (1, -3, 2)
  // gives r = 1.5.
  float r = radius_ * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  return Bounds(transform()->TransformPoint(center()), Vector3{r, r, r} * 2.0f);
}

}  // namespace qb
