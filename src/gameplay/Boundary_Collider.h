#pragma once
// A boundary of the track. Obstacles that touch its trigger lose their solid collision (they
// fall through everything from then on); obstacles that collide with its solid collider are
// flagged, so the hole lets them drop without pushing them again.
#include "platform/engine/Component.h"

namespace quembly {

class Boundary_Collider : public qb::Component {
 public:
  void OnTriggerEnter(qb::Collider* other) override;
  void OnCollisionEnter(const qb::Collision& collision) override;
};

}  // namespace quembly
