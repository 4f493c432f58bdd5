/*
 * Runs the rating and sharing buttons, mostly as coroutines on this component. The probe's outcome
 * is kept in _ratebtn_click, which OnApplicationFocus reads when the player returns, to swap the
 * rating prompt for the win panel. Sharing hands the text to the device and then shows the notice
 * it may have left. The panels and the fade routines belong to GameManager.
 */
#include "gameplay/ShareAndRate.h"

#include <memory>
#include <optional>

#include "audio/SoundManager.h"
#include "common/GameSettings.h"
#include "common/PreferenceKeys.h"
#include "gameplay/GameManager.h"
#include "platform/device/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/net/HttpSystem.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/ui/Text.h"

namespace quembly {

namespace {

void Click() {
  if (SoundManager* sound = SoundManager::Instance.get()) sound->Play_Sound(0, sound->Btn_Click);
}

void OpenStorePage() {
  qb::Device* device = qb::Device::Current();
  if (!device) {
    qb::Log::Error("rate: no device to open the store page with");
    return;
  }
  device->OpenAddress(GameSettings::Current().storeUrl);
}

}  // namespace

ShareAndRate::ShareAndRate() : body(GameSettings::Current().storeUrl) {}

void ShareAndRate::RateUs() { StartCoroutine(CheckInternet()); }

qb::Routine ShareAndRate::CheckInternet() {
  Click();
  bool answered = false;
  // Without an HTTP system `answered` stays false: nothing is recorded, but the store page still
  // opens.
  if (qb::HttpSystem::Available()) {
    std::shared_ptr<qb::HttpRequest> probe = qb::HttpSystem::Client().Get(GameSettings::Current().probeUrl);
    co_await qb::WaitForRequest(probe);
    answered = probe->result().IsOk();
    if (!answered)
      qb::Log::Infof("rate: the connectivity probe failed ({}); the rating is not recorded", probe->result().error);
  }
  // Must come before the store page opens: that can take the focus away, and the return is when
  // the flag is read.
  if (answered) {
    _ratebtn_click = true;
    qb::PlayerPrefs::SetInt(keys::RateDone, 1);
  }
  OpenStorePage();
}

void ShareAndRate::Skip() {
  Click();
  GameManager* gm = GameManager::Instance.get();
  if (!gm) return;
  // Neither fade is awaited, so the two run side by side.
  StartCoroutine(gm->Fade_Out(gm->RatePanel));
  StartCoroutine(gm->Fade_In(gm->winPanel));
}

void ShareAndRate::OnApplicationFocus(bool focused) {
  if (!focused || !_ratebtn_click) return;
  GameManager* gm = GameManager::Instance.get();
  // The flag stays set once true, so this check is what makes later returns do nothing after the
  // prompt has gone.
  if (!gm || !gm->RatePanel || !gm->RatePanel->activeInHierarchy()) return;
  StartCoroutine(gm->Fade_Out(gm->RatePanel));
  StartCoroutine(gm->Fade_In(gm->winPanel));
}

void ShareAndRate::OnAndroidTextSharingClick() {
  Click();
  StartCoroutine(ShareAndroidText());
}

// On Android the device builds an ACTION_SEND intent of type "text/plain" with EXTRA_SUBJECT =
// subject and EXTRA_TEXT = body, wraps it in a chooser titled "Share Via" and starts the chooser
// from the current activity. The desktop device puts the text on the clipboard instead.
qb::Routine ShareAndRate::ShareAndroidText() {
  co_await qb::WaitForEndOfFrame();
  qb::Device* device = qb::Device::Current();
  if (!device) {
    qb::Log::Error("share: no device to share with");
    co_return;
  }
  device->Share(subject, body);
  if (std::optional<std::string> notice = device->TakeNotice(); notice && shareNotice) {
    // A second share restarts the two seconds; otherwise the first routine would hide the toast
    // while the newer notice is showing.
    StopCoroutine("ShowNotice");
    StartCoroutine("ShowNotice", ShowNotice(*notice));
  }
}

// The text is taken by value because the caller's string is gone before the routine's wait is
// over.
qb::Routine ShareAndRate::ShowNotice(std::string text) {
  if (!shareNotice) co_return;
  if (auto* label = shareNotice->GetComponentInChildren<qb::Text>(true)) label->text = text;
  shareNotice->SetActive(true);
  co_await qb::WaitForSeconds(2);
  // Checked again, since the toast may have been destroyed during the wait.
  if (shareNotice) shareNotice->SetActive(false);
}

}  // namespace quembly
