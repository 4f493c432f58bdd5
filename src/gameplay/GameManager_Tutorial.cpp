// The tutorial of the first two plays: a typed hint and a practice drag, a short free run, then
// a second panel while the first two pieces of the track pulse. 50 moves of one drag end a step.
#include <string>

#include "gameplay/GameManager.h"
#include "gameplay/HoleController.h"
#include "gameplay/HoleController_Tutorial.h"
#include "level/PrefabSpawner.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"

namespace quembly {

namespace {

constexpr const char* kHint = "Drag your finger here to move hole";
constexpr int kMovesPerStep = 50;

// The practice steering lives on the hole next to its normal steering; it is switched on the
// object of the active HoleController.
void SetTutorialSteering(bool enabled) {
  HoleController* hole = qb::FindObjectOfType<HoleController>();
  if (!hole) return;
  if (auto* practice = hole->GetComponent<HoleController_Tutorial>()) practice->SetEnabled(enabled);
}

void SetTutorialDragging(bool dragging) {
  if (HoleController_Tutorial* practice = HoleController_Tutorial::Instance.get()) practice->_is_mouse_down = dragging;
}

qb::Vector3 Lerp(qb::Vector3 from, qb::Vector3 to) { return from + (to - from) * 0.1f; }

}  // namespace

qb::Routine GameManager::Show_Tutorial() {
  co_await qb::WaitForSeconds(1);
  Istutorialstart = true;
  SetTutorialSteering(true);
  StartCoroutine(Fade_In(TutorialPanel));
  co_await qb::WaitForSeconds(0.2f);
  qb::Ref<qb::Text> hint;
  if (TutorialPanel && TutorialPanel->transform()->childCount() > 1) {
    qb::Transform* box = TutorialPanel->transform()->GetChild(1);
    if (box->childCount() > 0) hint = box->GetChild(0)->gameObject()->GetComponent<qb::Text>();
  }
  std::string typed;
  for (const char* c = kHint; *c; ++c) {
    co_await qb::WaitForSeconds(0.02f);
    typed += *c;
    if (hint) hint->text = typed;
  }
}

void GameManager::FingerDragStart_Tutorial() {
  t = 0;
  SetTutorialDragging(true);
}

void GameManager::FingerDrag_Tutorial() {
  t = t + 1;
  if (t != kMovesPerStep) return;
  SetTutorialSteering(false);
  Istutorialstart = false;
  if (TutorialPanel && TutorialPanel->activeInHierarchy()) {
    StartCoroutine(Fade_Out(TutorialPanel));
    StartCoroutine("ScaleLevel_ForTutorial_Anim", ScaleLevel_ForTutorial_Anim());
  } else {
    StopCoroutine("ScaleLevel_ForTutorial_Anim");
    StartCoroutine(Fade_Out(TutorialPanel1));
  }
}

void GameManager::FingerDragFinish_Tutorial() { SetTutorialDragging(false); }

qb::Routine GameManager::ScaleLevel_ForTutorial_Anim() {
  co_await qb::WaitForSeconds(1.5f);
  StartCoroutine(Fade_In(TutorialPanel1));
  Istutorialstart = true;
  SetTutorialSteering(true);
  SetTutorialDragging(false);
  qb::Ref<qb::GameObject> a, b;
  if (PrefabSpawner* builder = PrefabSpawner::Instance.get()) {
    const auto& placed = builder->Generated_Platform_1;
    if (placed.size() > 0) a = placed[0];
    if (placed.size() > 1) b = placed[1];
  }
  // A continued level may restart at its last piece: then only that one pulses.
  if (!a) co_return;
  const qb::Vector3 big{1.1f, 1.1f, 1.1f};
  const qb::Vector3 normal{1, 1, 1};
  bool grew = true;  // the set-up counts as a grow step
  for (;;) {
    float x = a->transform()->localScale().x;
    bool grow = grew ? x < 1.09f : !(x > 1.01f);
    co_await qb::NextFrame();
    if (!a) co_return;
    qb::Vector3 to = grow ? big : normal;
    a->transform()->SetLocalScale(Lerp(a->transform()->localScale(), to));
    if (b) b->transform()->SetLocalScale(Lerp(b->transform()->localScale(), to));
    grew = grow;
  }
}

void GameManager::Skip_Tutorial() {
  StopCoroutine("ScaleLevel_ForTutorial_Anim");
  SetTutorialSteering(false);
  Istutorialstart = false;
  if (TutorialPanel) TutorialPanel->SetActive(false);
  if (TutorialPanel1) TutorialPanel1->SetActive(false);
}

}  // namespace quembly
