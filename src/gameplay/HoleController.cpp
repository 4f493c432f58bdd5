#include "gameplay/HoleController.h"

#include "common/Tags.h"
#include "gameplay/GameManager.h"
#include "gameplay/ObstacleController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"

namespace quembly {

qb::Ref<HoleController> HoleController::Instance;

namespace {

constexpr float kHoleSpeed = 2.0f;
// A finger held this still (pixels between two physics steps) creeps instead of steering.
constexpr float kStillDrag = 0.1f;
constexpr float kCreepSpeed = 2.6f;
constexpr float kDragGain = 1.5f;
constexpr float kTrackHalfWidth = 3.2f;
constexpr float kNearestAhead = 10.0f;
constexpr float kFarthestAhead = 27.0f;
constexpr float kReleasedMass = 20.0f;
constexpr float kSidePush = 800.0f;
constexpr float kForwardPush = 6000.0f;

}  // namespace

void HoleController::Awake() { Instance = this; }

void HoleController::Start() {
  holeSpeed = kHoleSpeed;
  MainCamera = qb::Camera::main();
}

void HoleController::Update() {
  GameManager* gm = GameManager::Instance.get();
  if (!gm || gm->GameEnded || gm->Istutorialstart) return;
  if (qb::Input::GetMouseButtonDown(0)) {
    _is_mouse_down = true;
    _a = qb::Input::mousePosition();
  }
  if (qb::Input::GetMouseButtonUp(0)) _is_mouse_down = false;
}

void HoleController::FixedUpdate() {
  GameManager* gm = GameManager::Instance.get();
  if (!gm || !gm->GameStarted || gm->GameEnded || gm->Istutorialstart) return;
  const float dt = qb::Time::deltaTime();  // the fixed step, in here
  qb::Transform* t = transform();
  if (!_is_mouse_down) {
    t->Translate(qb::Vector3::forward() * (dt * holeSpeed), qb::Space::World);
    return;
  }
  _b = qb::Input::mousePosition();
  qb::Vector3 d = _b - _a;
  qb::Vector3 v{d.x, 0, d.y};
  // Squared, so a drag of exactly 0.1 px along one axis compares equal rather than a rounding
  // of the square root either side of it.
  if (v.sqrMagnitude() <= kStillDrag * kStillDrag) {
    t->Translate(qb::Vector3::forward() * (dt * kCreepSpeed), qb::Space::World);
  } else {
    // The frame time, not the step: the finger moved over a frame.
    t->Translate(v * (qb::Time::smoothDeltaTime() * kDragGain), qb::Space::World);
  }
  _a = _b;
}

void HoleController::LateUpdate() {
  qb::Transform* t = transform();
  qb::Vector3 p = t->position();
  p.x = qb::Mathf::Clamp(p.x, -kTrackHalfWidth, kTrackHalfWidth);
  if (qb::Camera* cam = MainCamera.get()) {
    float c = cam->transform()->position().z;
    p.z = qb::Mathf::Clamp(p.z, c + kNearestAhead, c + kFarthestAhead);
  }
  t->SetPosition(p);
}

void HoleController::OnTriggerEnter(qb::Collider* other) {
  if (!other->CompareTag(tags::Obstacle)) return;
  GameManager* gm = GameManager::Instance.get();
  if (gm && gm->TutorialPanel && gm->TutorialPanel->activeInHierarchy()) return;
  obj = other->gameObject();
  qb::Rigidbody* rb = obj->GetComponent<qb::Rigidbody>();
  if (!rb) rb = other->attachedRigidbody();  // a collider on a child of the body
  Rigid_Body = rb;
  if (!rb) return;  // an obstacle without a body has nothing to release
  rb->SetKinematic(false);
  rb->SetUseGravity(true);
  rb->SetMass(kReleasedMass);
  auto* oc = obj->GetComponent<ObstacleController>();
  if (oc && oc->_is_collision) return;
  // From the hole's side of the track toward the other; a hole on the centre line counts as right.
  float side = transform()->position().x < 0 ? 1.0f : -1.0f;
  rb->AddForce(qb::Vector3{side * kSidePush, 0, 0}, qb::ForceMode::Force);
  rb->AddForce(qb::Vector3{0, 0, kForwardPush}, qb::ForceMode::Force);
}

}  // namespace quembly
