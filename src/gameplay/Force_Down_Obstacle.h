#pragma once
// A pull-down zone: every physics step an obstacle stays inside it, the obstacle is made a
// falling body and its velocity is set toward a point 10 units below the zone's centre, scaled
// by `force_value`. With `_is_trigger_ture` the obstacle's collider also becomes a trigger, so
// it drops through the track. Idle while the tutorial's first panel is up.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace qb {
class GameObject;
class Rigidbody;
}  // namespace qb

namespace quembly {

class Force_Down_Obstacle : public qb::Component {
 public:
  // Fields in the game's declaration order.
  qb::Ref<qb::GameObject> obj;
  qb::Ref<qb::Rigidbody> Rigid_Body;
  qb::Vector3 from{};
  qb::Vector3 force_direction{};
  float force_value = 0;
  bool _is_trigger_ture = false;

  void OnTriggerStay(qb::Collider* other) override;
};

}  // namespace quembly
