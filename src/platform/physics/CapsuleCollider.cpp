/*
 * Holds a capsule's dimensions and derives its scaled size and world box. A setter given a new
 * value reports it through ShapeChanged; an equal value does nothing.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Transform.h"

namespace qb {
namespace {
float Axis(Vector3 v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
}  // namespace

CapsuleCollider::CapsuleCollider(float radius, float height, Direction direction, Vector3 center)
    : Collider(Shape::Capsule), radius_(radius), height_(height), direction_(direction) {
  SetCenter(center);
}

void CapsuleCollider::SetRadius(float radius) {
  if (radius == radius_) return;
  radius_ = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  if (height == height_) return;
  height_ = height;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(Direction direction) {
  if (direction == direction_) return;
  direction_ = direction;
  ShapeChanged();
}

float CapsuleCollider::ScaledRadius(Vector3 s) const {
  int d = static_cast<int>(direction_);
  // The remainders pick the two axes across the capsule: for Y (1) they are z (2) and x (0).
  // Absolute values keep a mirrored scale from giving a negative radius.
  float across = std::max(std::fabs(Axis(s, (d + 1) % 3)), std::fabs(Axis(s, (d + 2) % 3)));
  return radius_ * across;
}

float CapsuleCollider::ScaledHeight(Vector3 s) const {
  return height_ * std::fabs(Axis(s, static_cast<int>(direction_)));
}

Bounds CapsuleCollider::bounds() const {
  Vector3 s = transform()->lossyScale();
  float r = ScaledRadius(s);
  // Distance from the middle to each cap's centre, held at 0 for short capsules. Radius 0.5 and
  // height 2 at scale 1 give 0.5, so the box reaches 0.5 + 0.5 = 1 along the axis.
  float half = std::max(0.0f, ScaledHeight(s) * 0.5f - r);
  Vector3 axis = direction_ == Direction::X   ? Vector3::right()
                 : direction_ == Direction::Y ? Vector3::up()
                                              : Vector3::forward();
  Vector3 c = transform()->TransformPoint(center());
  Vector3 a = transform()->rotation() * axis * half;
  // Starts as a single point at one cap's centre, then grows to the other.
  Bounds b = Bounds::FromMinMax(c - a, c - a);
  b.Encapsulate(c + a);
  b.extents += Vector3{r, r, r};
  return b;
}

}  // namespace qb
