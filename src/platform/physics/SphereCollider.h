#pragma once
// A sphere collider. Under a non-uniform scale the radius follows the largest axis.
#include "platform/physics/Collider.h"

namespace qb {

class SphereCollider : public Collider {
 public:
  explicit SphereCollider(float radius = 0.5f, Vector3 center = {});

  float radius() const { return radius_; }
  void SetRadius(float radius);

  Bounds bounds() const override;

 private:
  float radius_;
};

}  // namespace qb
