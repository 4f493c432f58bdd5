/*
 * Builds a Bullet collision shape, owned by the caller, from a collider and a scale, and reports
 * its volume; it also converts a Transform into a Bullet pose. The scale is baked into the
 * dimensions, which are clamped to a small positive minimum, while the pose carries rotation and
 * position only.
 */
#include <algorithm>
#include <cmath>

#include "platform/engine/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/internal/PhysicsInternal.h"

namespace qb::physics_detail {
namespace {

// Bullet keeps a collision margin inside box faces; a margin larger than the box would
// turn it inside out, so small boxes get a thinner one.
constexpr float kBoxMargin = 0.04f;
constexpr float kSmallest = 1e-4f;

Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

}  // namespace

std::unique_ptr<btCollisionShape> MakeShape(const Collider& c, Vector3 lossyScale, float& volume) {
  switch (c.shape()) {
    case Collider::Shape::Box: {
      const auto& box = static_cast<const BoxCollider&>(c);
      Vector3 half = Abs(Vector3::Scale(box.size(), lossyScale)) * 0.5f;
      half = {std::max(half.x, kSmallest), std::max(half.y, kSmallest), std::max(half.z, kSmallest)};
      auto shape = std::make_unique<btBoxShape>(ToBt(half));
      float smallest = std::min({half.x, half.y, half.z});
      // Thin boxes use a quarter of their smallest half extent: 0.1 gives 0.025, while from 0.16
      // up the fixed margin applies.
      shape->setMargin(std::min(kBoxMargin, smallest * 0.25f));
      volume = 8.0f * half.x * half.y * half.z;
      return shape;
    }
    case Collider::Shape::Sphere: {
      const auto& sphere = static_cast<const SphereCollider&>(c);
      Vector3 s = Abs(lossyScale);
      // A sphere cannot stretch, so the largest axis decides: radius 0.5 under scale (1, 2, 3)
      // becomes 1.5.
      float r = std::max(sphere.radius() * std::max({s.x, s.y, s.z}), kSmallest);
      volume = 4.0f / 3.0f * kPi * r * r * r;
      return std::make_unique<btSphereShape>(r);
    }
    case Collider::Shape::Capsule: {
      const auto& capsule = static_cast<const CapsuleCollider&>(c);
      float r = std::max(capsule.ScaledRadius(lossyScale), kSmallest);
      // Bullet's capsule height leaves out the caps: height 2 with radius 0.5 gives 1. A height
      // below the diameter gives 0, a plain sphere.
      float cylinder = std::max(0.0f, capsule.ScaledHeight(lossyScale) - 2.0f * r);
      volume = kPi * r * r * cylinder + 4.0f / 3.0f * kPi * r * r * r;
      switch (capsule.direction()) {
        case CapsuleCollider::Direction::X:
          return std::make_unique<btCapsuleShapeX>(r, cylinder);
        case CapsuleCollider::Direction::Y:
          return std::make_unique<btCapsuleShape>(r, cylinder);
        case CapsuleCollider::Direction::Z:
          return std::make_unique<btCapsuleShapeZ>(r, cylinder);
      }
      break;
    }
  }
  // Reached when the shape or direction matches no case; the caller still gets a non-null shape.
  volume = 0;
  return std::make_unique<btSphereShape>(kSmallest);
}

btTransform PoseOf(const Transform& t) { return btTransform(ToBt(t.rotation()), ToBt(t.position())); }

}  // namespace qb::physics_detail
