// The death panel: shown a second after a loss, with a ten-second countdown that replays the
// level and a no-thanks button that appears after three seconds. The second chance through an
// advertisement (continue or skip) joins this file with the ad manager.
#include <string>

#include "audio/SoundManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/ScoreCheck.h"
#include "level/PrefabSpawner.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace quembly {

void GameManager::Die() {
  if (diePanel) diePanel->SetActive(true);
  Continue_Count = Continue_Count + 1;
  // From the third loss of the same level on, the panel shows its extra child.
  if (Continue_Count > 2 && diePanel && diePanel->transform()->childCount() > 3)
    diePanel->transform()->GetChild(3)->gameObject()->SetActive(true);
  if (UI_text2) UI_text2->text = "Level " + std::to_string(level_no);
  StartCoroutine("TimeGoBack_Text", TimeGoBack_Text());
  Invoke("ShowNoThanksButton", 3);
}

qb::Routine GameManager::TimeGoBack_Text() {
  co_await qb::WaitForSeconds(0.2f);
  float t = 10;
  for (;;) {
    if (TimeGoBackNumber) TimeGoBackNumber->text = std::to_string(static_cast<int>(t));
    // 0.95 at the start: the ring is never drawn quite full.
    if (RoundFillImage) RoundFillImage->fillAmount = t / 10 - 0.05f;
    co_await qb::WaitForEndOfFrame();
    t = t - qb::Time::deltaTime();
    if (t <= 0) {
      Retry();
      co_return;
    }
  }
}

void GameManager::ShowNoThanksButton() {
  if (NoThanksButton) NoThanksButton->SetActive(true);
}

void GameManager::NoThanksButtonClick() {
  if (SoundManager* sound = SoundManager::Instance.get()) sound->Play_Sound(0, sound->Btn_Click);
  _is_incomplete_level = false;
  if (scoreCheck) scoreCheck->DeleteScore();
  PrefabSpawner::starting_platform = 0;
  qb::SceneManager::LoadScene(qb::SceneManager::GetActiveScene().name);
}

}  // namespace quembly
