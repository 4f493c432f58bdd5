#pragma once
// An obstacle that reacts to the hole by itself: when the hole reaches it, it leaves its parent
// (a spinning arm, a moving rail) and drops toward a point 10 units under the hole. Beyond
// |x| > 10 its collider turns into a trigger, so one flung off the track falls through all.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace qb {
class Rigidbody;
}

namespace quembly {

class ObstacleController_Demo : public qb::Component {
 public:
  // Fields in the game's declaration order.
  qb::Ref<qb::Rigidbody> rb;

  void Awake() override;
  void Update() override;
  void OnTriggerEnter(qb::Collider* other) override;
  void OnTriggerStay(qb::Collider* other) override;
};

}  // namespace quembly
