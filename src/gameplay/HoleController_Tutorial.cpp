/*
 * Moves the hole by pointer differences: Update handles press and release per frame, FixedUpdate
 * applies the change since its last step, and _is_mouse_down, which GameManager also sets, links
 * them.
 */
#include "gameplay/HoleController_Tutorial.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Time.h"
#include "platform/render/Camera.h"

namespace quembly {

qb::Ref<HoleController_Tutorial> HoleController_Tutorial::Instance;

namespace {
constexpr float kHoleSpeed = 2.1f;
constexpr float kStillDrag = 0.1f;
constexpr float kDragGain = 1.5f;
}  // namespace

void HoleController_Tutorial::Awake() { Instance = this; }

void HoleController_Tutorial::Start() {
  holeSpeed = kHoleSpeed;
  MainCamera = qb::Camera::main();
}

void HoleController_Tutorial::Update() {
  if (qb::Input::GetMouseButtonDown(0) && _is_mouse_down) _a = qb::Input::mousePosition();
  if (qb::Input::GetMouseButtonUp(0)) _is_mouse_down = false;
}

void HoleController_Tutorial::FixedUpdate() {
  if (!_is_mouse_down) return;
  _b = qb::Input::mousePosition();
  qb::Vector3 d = _b - _a;
  // Height stays 0; a 10 px move at a smoothed frame time of 0.02 s shifts the hole 10 x 0.02 x
  // 1.5 = 0.3 units.
  qb::Vector3 v{d.x, 0, d.y};
  // Squared, as in the normal steering, so a move of exactly 0.1 px compares equal.
  if (v.sqrMagnitude() > kStillDrag * kStillDrag)
    transform()->Translate(v * (qb::Time::smoothDeltaTime() * kDragGain), qb::Space::World);
  // The anchor advances even after an ignored move, so slow drift never adds up: ten steps of 0.05
  // px move nothing.
  _a = _b;
}

}  // namespace quembly
