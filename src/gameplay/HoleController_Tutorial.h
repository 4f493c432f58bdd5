#pragma once
// The hole's practice steering during the tutorial. It sits on the hole next to HoleController and
// is enabled only while a tutorial step holds play. It moves the hole with the finger and nothing
// else: no forward creep while the finger holds still and no glide while it is up. Only the
// tutorial's drag-start handler sets _is_mouse_down, so a press elsewhere never starts a drag.
// HoleController keeps clamping the hole to the track after every frame, during the tutorial too.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace qb {
class Camera;
}

namespace quembly {

class HoleController_Tutorial : public qb::Component {
 public:
  // A plane as a normal and a distance from the origin along it.
  struct Plane {
    qb::Vector3 normal{0, 1, 0};
    float distance = 0;
  };

  // Fields in the game's declaration order.
  static qb::Ref<HoleController_Tutorial> Instance;
  float holeSpeed = 0;             // 2.1 from Start on; kept for the scene's sake, nothing reads it
  qb::Ref<qb::Camera> MainCamera;  // kept for the scene's sake; nothing reads it
  bool _is_mouse_down = false;     // a tutorial drag is in progress
  qb::Vector3 _a{};                // pointer at the previous physics step of the drag
  qb::Vector3 _b{};                // pointer at the current physics step
  Plane plane;                     // kept for the scene's sake; nothing reads it

  // Registers as Instance (also while the component is disabled).
  void Awake() override;
  // holeSpeed = 2.1; MainCamera = the scene's main camera.
  void Start() override;
  // Pointer step: a press in a frame where a drag is already on sets the anchor _a; a release
  // ends the drag. Never starts one.
  void Update() override;
  // Motion step, only while _is_mouse_down: follows the pointer's move since the last step
  // (screen x to world x, screen y to world z) by pixels x smoothed frame time x 1.5, when the
  // move is longer than 0.1 px; a shorter one moves nothing.
  void FixedUpdate() override;
};

}  // namespace quembly
