#pragma once
// Every obstacle: holds it still on the track (a kinematic body without gravity) until the hole,
// a pull-down zone or its own variant releases it, and remembers whether it has bumped into a
// boundary, after which the hole lets it fall without a push.
#include <limits>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace qb {
class Collider;
class Rigidbody;
}  // namespace qb

namespace quembly {

class ObstacleController : public qb::Component {
 public:
  // Fields in the game's declaration order.
  qb::Ref<qb::Rigidbody> Rigid_Body;
  bool _is_collision = false;

  // Takes (or adds) the rigid body, makes it kinematic without gravity, and turns off shadow
  // receiving on the object's mesh renderer.
  void Start() override;
  // Once let go of and made a trigger, puts the obstacle on the falling layer, and once wholly
  // below the track on the sunk one, where the score volume is all it still meets (common/Layers.h);
  // back on the falling one should it ever be put back above that line.
  void FixedUpdate() override;

 private:
  qb::Ref<qb::Collider> collider_;  // its own, looked up once at set-up
  // How far from its origin its collider reached when it last sank.
  float sunkReach_ = std::numeric_limits<float>::infinity();
};

}  // namespace quembly
