#pragma once
// The hole the player steers. While the finger is up it glides forward on its own; while the
// finger is down it follows the drag and creeps forward when the finger holds still. After every
// frame it is kept on the track and inside a window ahead of the camera. Obstacles that enter its
// trigger become falling bodies and, unless a boundary already flagged them, get a sideways and a
// forward push so they drop away in front of the runner instead of blocking it.
//
// The drag maps raw pointer pixels through the smoothed frame time, so the hole's speed under
// the finger depends on the screen's pixel count: on a 540 px wide screen a full-width drag asks
// for about 16 units of travel, which the track clamp cuts to its 6.4.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace qb {
class Camera;
class GameObject;
class Rigidbody;
}  // namespace qb

namespace quembly {

class HoleController : public qb::Component {
 public:
  // A plane as a normal and a distance from the origin along it.
  struct Plane {
    qb::Vector3 normal{0, 1, 0};
    float distance = 0;
  };

  // Fields in the game's declaration order.
  static qb::Ref<HoleController> Instance;
  float holeSpeed = 0;  // forward glide with the finger up, units per second; 2 from Start on
  qb::Ref<qb::Camera> MainCamera;
  bool _is_mouse_down = false;
  qb::Vector3 FirstPos{};             // kept for the scene's sake; nothing reads it
  qb::Vector3 LastPos{};              // kept for the scene's sake; nothing reads it
  qb::Vector3 _a{};                   // pointer at the press, then at the previous physics step
  qb::Vector3 _b{};                   // pointer at the current physics step
  Plane plane;                        // kept for the scene's sake; nothing reads it
  qb::Ref<qb::GameObject> obj;        // the obstacle that last entered the trigger
  qb::Ref<qb::Rigidbody> Rigid_Body;  // its rigid body

  // Registers as Instance.
  void Awake() override;
  // holeSpeed = 2; MainCamera = the scene's main camera.
  void Start() override;
  // Pointer step: records a press (and where) and a release of the primary pointer, unless the
  // level has ended or the tutorial holds play. A press before play starts is recorded.
  void Update() override;
  // Motion step, only while the run is under way and no tutorial step holds it: with the finger
  // down, follows the drag since the last step (pixels x smoothed frame time x 1.5, screen x to
  // world x and screen y to world z), or creeps forward at 2.6 units/s when the drag is 0.1 px or
  // less; with the finger up, glides forward at holeSpeed.
  void FixedUpdate() override;
  // Clamp, every frame the controller is enabled: x to [-3.2, 3.2], z to 10..27 units ahead of
  // the main camera; y untouched.
  void LateUpdate() override;
  // Obstacle release: an "Obstacle" entering the trigger, while the tutorial panel is not shown,
  // becomes dynamic with gravity and mass 20; unless its ObstacleController is flagged
  // _is_collision it also gets, once, a force of 800 toward the far side of the track and 6000
  // forward. Runs on a disabled controller too, and whatever the state of the level.
  void OnTriggerEnter(qb::Collider* other) override;
};

}  // namespace quembly
