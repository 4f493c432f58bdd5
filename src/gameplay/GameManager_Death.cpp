// The death panel: shown a second after a loss, with a ten-second countdown that replays the
// level and a no-thanks button that appears after three seconds; and the second chance bought
// with an advertisement: continue from the piece the runner reached, or skip the level.
//
// Continue and skip hand an ad to the ad manager and park their finishing handler in
// call_back_delegate. The ad manager hands the closed ad back on the main thread (see
// GoogleMobileAdsDemoScript::HandRewardToPendingAction): _isRewardfinish first, then the handler.
#include <string>

#include "audio/SoundManager.h"
#include "common/PreferenceKeys.h"
#include "common/Tags.h"
#include "gameplay/GameManager.h"
#include "gameplay/LevelProgress.h"
#include "gameplay/ScoreCheck.h"
#include "level/PrefabSpawner.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/GoogleMobileAdsDemoScript.h"

namespace quembly {

namespace {

void ClickSound() {
  if (SoundManager* sound = SoundManager::Instance.get()) sound->Play_Sound(0, sound->Btn_Click);
}

void ReloadActiveScene() { qb::SceneManager::LoadScene(qb::SceneManager::GetActiveScene().name); }

// The level counts as passed: the next one is built at the reload. The running score and a
// generated level's stored layout stay, so a generated next level reuses the skipped layout.
void SkipTheLevel() {
  AdvanceSavedLevel();
  GameManager::_is_incomplete_level = false;
  GameManager::Continue_Count = 0;
  PrefabSpawner::starting_platform = 0;
  ReloadActiveScene();
}

// Continue and skip differ only in the handlers they leave waiting for the ad.
void SpendAnAd(GameManager& gm, void (GameManager::*afterRewarded)(), void (GameManager::*afterInterstitial)()) {
  if (gm._is_ads_showing) return;  // one ad per death screen: later presses do nothing at all
  ClickSound();
  GoogleMobileAdsDemoScript* ads = GoogleMobileAdsDemoScript::Instance.get();
  if (ads && ads->_is_rewarded_loaded) {
    gm._isRewardfinish = false;
    gm._is_ads_showing = true;
    GameManager::call_back_delegate = Call_Back_Delegate(&gm, afterRewarded);
    ads->ShowRewardedAd();
    return;
  }
  if (ads && ads->_is_interstitial_loaded) {
    gm._is_ads_showing = true;
    GameManager::call_back_delegate = Call_Back_Delegate(&gm, afterInterstitial);
    ads->ShowInterstitial();
    return;
  }
  // Nothing to show: every press renews the notice for a full 2 s...
  if (gm.NoInetenet) gm.NoInetenet->SetActive(false);
  gm.StopCoroutine("Set_False_NoInternet");
  gm.StartCoroutine("Set_False_NoInternet", gm.Set_False_NoInternet());
  // ...but the ad network is asked at most once every 3 s.
  if (gm._is_Adsrequested) return;
  gm._is_Adsrequested = true;
  gm.StartCoroutine("Set_False_Request", gm.Set_False_Request());
  if (!ads) {
    qb::Log::Error("death panel: no ad manager is running; nothing to request an ad from");
    return;
  }
  ads->RequestRewardedVideoAds();
  ads->RequestInterstitial();
}

}  // namespace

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
  ClickSound();
  _is_incomplete_level = false;
  if (scoreCheck) scoreCheck->DeleteScore();
  PrefabSpawner::starting_platform = 0;
  ReloadActiveScene();
}

void GameManager::Continue_Game() {
  SpendAnAd(*this, &GameManager::HandleRewardBasedVideoClosed_For_Continue,
            &GameManager::HandleOnAdClosed_For_Continue);
}

void GameManager::SkipLevel() {
  SpendAnAd(*this, &GameManager::HandleRewardBasedVideoClosed_For_Skip, &GameManager::HandleOnAdClosed_For_Skip);
}

qb::Routine GameManager::Set_False_NoInternet() {
  if (NoInetenet) NoInetenet->SetActive(true);
  co_await qb::WaitForSeconds(2);
  if (NoInetenet) NoInetenet->SetActive(false);
}

qb::Routine GameManager::Set_False_Request() {
  co_await qb::WaitForSeconds(3);
  _is_Adsrequested = false;
}

void GameManager::HandleRewardBasedVideoClosed_For_Continue() {
  call_back_delegate.Clear();
  if (_isRewardfinish) RestartGame();
}

void GameManager::HandleOnAdClosed_For_Continue() {
  call_back_delegate.Clear();
  RestartGame();
}

void GameManager::HandleRewardBasedVideoClosed_For_Skip() {
  call_back_delegate.Clear();
  if (_isRewardfinish) SkipTheLevel();
}

void GameManager::HandleOnAdClosed_For_Skip() {
  call_back_delegate.Clear();
  SkipTheLevel();
}

void GameManager::RestartGame() {
  _is_incomplete_level = true;
  // The placed pieces begin at layout entry starting_platform, so the index of the piece reached
  // is added to it: the sum counts from the start of the level's layout.
  PrefabSpawner* spawner = PrefabSpawner::Instance.get();
  qb::GameObject* runner = qb::GameObject::FindWithTag(tags::Ball);
  if (spawner && runner) {
    float z = runner->transform()->position().z;
    const auto& pieces = spawner->Generated_Platform_1;
    for (int i = static_cast<int>(pieces.size()) - 1; i >= 0; --i) {
      const qb::GameObject* piece = pieces[static_cast<std::size_t>(i)].get();
      if (piece && z >= piece->transform()->position().z) {
        PrefabSpawner::starting_platform += i;
        break;
      }
    }
  } else {
    qb::Log::Errorf("continue: no {}; the level goes on from layout entry {}", spawner ? "runner" : "level builder",
                    PrefabSpawner::starting_platform);
  }
  ReloadActiveScene();
}

}  // namespace quembly
