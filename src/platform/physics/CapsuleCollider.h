#pragma once
// A capsule collider: a cylinder with half-sphere caps along one local axis.
// `height` is the whole length, caps included (a height below twice the radius makes a
// sphere). The radius scales with the larger of the two other axes, the height with
// the capsule's own axis.
#include "platform/physics/Collider.h"

namespace qb {

class CapsuleCollider : public Collider {
 public:
  enum class Direction { X = 0, Y = 1, Z = 2 };

  explicit CapsuleCollider(float radius = 0.5f, float height = 2.0f, Direction direction = Direction::Y,
                           Vector3 center = {});

  float radius() const { return radius_; }
  void SetRadius(float radius);
  float height() const { return height_; }
  void SetHeight(float height);
  Direction direction() const { return direction_; }
  void SetDirection(Direction direction);

  // Radius and whole height once the object's lossy scale is applied.
  float ScaledRadius(Vector3 lossyScale) const;
  float ScaledHeight(Vector3 lossyScale) const;

  Bounds bounds() const override;

 private:
  float radius_;
  float height_;
  Direction direction_;
};

}  // namespace qb
