/*
 * Drives the runner through a level and turns its trigger contacts into results for the game
 * manager. Start gathers what the scene offers, then raises the flag the progress routine waits
 * for; that routine fixes the distances the bar is computed from. Each Update reads the manager's
 * flags to decide whether to move, freeze the animation or do nothing. A lost level zeroes both
 * speeds here, while the manager clears the started flag.
 */
#include "gameplay/BallController.h"

#include "gameplay/HoleController.h"

#include "common/Tags.h"
#include "gameplay/GameManager.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"

namespace quembly {

qb::Ref<BallController> BallController::Instance;
float BallController::OriginalTarget_z = 0;

void BallController::Awake() { Instance = this; }

void BallController::Start() {
  MainCamera = qb::Camera::main();
  hole = qb::GameObject::FindWithTag(tags::Hole);
  if (qb::GameObject* finish = qb::GameObject::FindWithTag(tags::FinishLine)) FinishLine = finish->transform();
  if (GameManager* gm = GameManager::Instance.get()) {
    DistenceTipFill = gm->DistenceTipFill;
    Trail = gm->Trail;
  }
  if (transform()->childCount() > 0) child_0 = transform()->GetChild(0)->gameObject();
  playerSpeed = 2.6f;
  cameraSpeed = 2.6f;
  // The trail belongs to a rolling ball; a character runs without one.
  if (Trail) Trail->SetActive(!animation && !animator);
  // Set last: the progress routine reads the finish line and the bar found above.
  _can_calculate = true;
}

void BallController::Update() {
  GameManager* gm = GameManager::Instance.get();
  if (!gm) return;
  float dt = qb::Time::deltaTime();
  if (gm->GameStarted && !gm->Istutorialstart) {
    transform()->Translate(qb::Vector3::forward() * (dt * playerSpeed));
    if (animation) {
      animation->Play("Run");  // goes on without restarting while it plays
    } else if (animator) {
      // Undoes the zero speed the tutorial pause leaves behind.
      animator->speed = 1;
      animator->SetBool("run", true);
    } else {
      if (Trail) Trail->transform()->SetPosition(transform()->position());
      // 200 degrees per unit travelled, so at speed 2.6 the ball turns 520 degrees a second.
      if (child_0) child_0->transform()->Rotate(dt * playerSpeed * 200.0f, 0, 0);
    }
    CountDistence();
    // After a win the started flag stays set, so the runner goes on while the camera stays put.
    if (!gm->GameEnded) CameraMovement();
  } else if (gm->Istutorialstart) {
    if (animation) {
      animation->Stop();
    } else if (animator) {
      animator->speed = 0;
    }
  }
}

void BallController::CameraMovement() {
  if (!MainCamera) return;
  qb::Transform* cam = MainCamera->transform();
  cam->SetPosition(cam->position() + qb::Vector3(0, 0, qb::Time::deltaTime() * cameraSpeed));
}

void BallController::CountDistence() {
  if (!FinishLine || !DistenceTipFill) return;
  // No distance yet: the progress routine has not run for this runner (the track is still being
  // laid, or this runner replaced the one it ran for). The bar keeps what it shows.
  if (Original_Distance == 0) return;
  float z = transform()->position().z;
  float f = FinishLine->position().z;
  // Continued level, say: old target 100, start at 0, new finish at 60. Add_Amount is 0.4, so the
  // bar starts at 0.4 and at z = 60 reads 0.4 + (1 - 40 / 100) = 1.
  if (f >= z) DistenceTipFill->fillAmount = Add_Amount + (1 - (OriginalTarget_z - z) / Original_Distance);
}

qb::Routine BallController::Calculate_Fill_Amount() {
  // The routine runs on another object, so this runner can vanish during a wait; no member may be
  // read before this reference is checked.
  qb::Ref<BallController> self(this);
  while (!_can_calculate) {
    co_await qb::WaitForEndOfFrame();
    if (!self) co_return;
  }
  if (!FinishLine) co_return;
  float f = FinishLine->position().z;
  float z = transform()->position().z;
  // A continued level keeps the target of the earlier attempt, so its bar measures against the
  // full track.
  if (!GameManager::_is_incomplete_level) OriginalTarget_z = f;
  Original_Distance = OriginalTarget_z - z;
  Current_Distance = f - z;
  // On a fresh level both distances are equal and this is 0.
  Add_Amount = 1 - Current_Distance / Original_Distance;
  if (DistenceTipFill) DistenceTipFill->fillAmount = Add_Amount;
}

void BallController::OnTriggerEnter(qb::Collider* other) {
  GameManager* gm = GameManager::Instance.get();
  if (!gm || gm->GameEnded) return;
  qb::GameObject* go = other->gameObject();
  if (go->CompareTag(tags::Obstacle) && !_speedup) {
    playerSpeed = 0;
    cameraSpeed = 0;
    if (animation) {
      animation->SetEnabled(false);
    } else if (animator) {
      animator->SetEnabled(false);
    }
    // The hole stops following the finger; its trigger still releases obstacles.
    if (hole)
      if (auto* steering = hole->GetComponent<HoleController>()) steering->SetEnabled(false);
    // Sets GameEnded, so later contacts return at the top and cannot turn the loss into a win.
    gm->Game_Over(false);
    if (render) render->SetActive(false);
    StartCoroutine("WaitForFadePlayer", WaitForFadePlayer());
  }
  if (go->CompareTag(tags::SpeedUp)) {
    _speedup = true;
    // The runner now outpaces the camera 10 to 0.2 and pulls away from it.
    playerSpeed = 10;
    cameraSpeed = 0.2f;
  }
  if (go->CompareTag(tags::FinishLine)) gm->Game_Over(true);
}

qb::Routine BallController::WaitForFadePlayer() {
  co_await qb::WaitForSeconds(0.2f);
  // Checked anew after each wait, as the object may be gone by then.
  if (render) render->SetActive(true);
  co_await qb::WaitForSeconds(0.3f);
  if (render) render->SetActive(false);
  co_await qb::WaitForSeconds(0.4f);
  if (render) render->SetActive(true);
}

}  // namespace quembly
