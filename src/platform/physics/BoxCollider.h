#pragma once
// A box collider: `size` is the full edge length along each local axis.
#include "platform/physics/Collider.h"

namespace qb {

class BoxCollider : public Collider {
 public:
  explicit BoxCollider(Vector3 size = {1, 1, 1}, Vector3 center = {});

  Vector3 size() const { return size_; }
  void SetSize(Vector3 size);

  Bounds bounds() const override;

 private:
  Vector3 size_;
};

}  // namespace qb
