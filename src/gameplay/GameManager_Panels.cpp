// Panel fades, and the settings and skin panels opened from their buttons.
#include "audio/SoundManager.h"
#include "gameplay/GameManager.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/CanvasGroup.h"

namespace quembly {

namespace {
void SetAlpha(qb::GameObject* panel, float alpha) {
  if (auto* group = panel->GetComponent<qb::CanvasGroup>()) group->alpha = alpha;
}

void Click() {
  if (SoundManager* sound = SoundManager::Instance.get()) sound->Play_Sound(0, sound->Btn_Click);
}
}  // namespace

// Frames, not seconds: a fade takes eleven frames whatever the frame time or the time scale.
// The sums are single precision on purpose: ten additions of 0.1 end just above 1.
qb::Routine GameManager::Fade_In(qb::Ref<qb::GameObject> obj) {
  if (!obj) co_return;
  obj->SetActive(true);
  if (obj == winPanel) Iswinpanelopen = true;
  float a = 0;
  for (;;) {
    if (!obj) co_return;
    if (a < 1) {
      SetAlpha(obj.get(), a);
      a = a + 0.1f;
      co_await qb::NextFrame();
    } else {
      SetAlpha(obj.get(), 1);
      co_return;
    }
  }
}

qb::Routine GameManager::Fade_Out(qb::Ref<qb::GameObject> obj) {
  float a = 1;
  for (;;) {
    if (!obj) co_return;
    if (a > 0) {
      SetAlpha(obj.get(), a);
      a = a - 0.1f;
      co_await qb::NextFrame();
    } else {
      SetAlpha(obj.get(), 0);
      obj->SetActive(false);
      co_return;
    }
  }
}

void GameManager::SettingBtn() {
  Click();
  StartCoroutine(Fade_In(settingPanel));
  Issettingpanelopen = true;
}

void GameManager::SettingPancleClose() {
  Click();
  StartCoroutine(Fade_Out(settingPanel));
  Issettingpanelopen = false;
}

void GameManager::sKinPanelOpen() {
  Click();
  StartCoroutine(Fade_In(skinPanel));
  Isskinpanelopen = true;
}

void GameManager::SkinPanelClose() {
  Click();
  StartCoroutine(Fade_Out(skinPanel));
  Isskinpanelopen = false;
}

}  // namespace quembly
