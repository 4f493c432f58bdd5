/*
 * Turns the back key and the menu buttons into calls on the current GameManager, stored settings
 * and the engine's time scale. Update picks one action by which panel is open; the button handlers
 * share small helpers for the click sound, the toggle pictures and the runner switch. The sound
 * and vibration settings live in the preferences, so both panels show the same values without
 * sharing state. Pausing means time scale 0 and a disabled BallController, and both ways of
 * resuming from the exit panel undo the two.
 */
#include "gameplay/MenuController.h"

#include "audio/SoundManager.h"
#include "common/Children.h"
#include "common/GameSettings.h"
#include "common/PreferenceKeys.h"
#include "common/Tags.h"
#include "gameplay/BallController.h"
#include "gameplay/GameManager.h"
#include "platform/device/Device.h"
#include "platform/engine/Application.h"
#include "platform/engine/Input.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/ui/EventSystem.h"

namespace quembly {

qb::Ref<MenuController> MenuController::Instance;

namespace {

constexpr int kVibrationMs = 100;
// Where the exit panel keeps its own toggles, under its child 0.
constexpr int kExitVibrationChild = 2;
constexpr int kExitSoundChild = 3;

// The manager is looked up at each click; without one the button still works, silently.
void Click() {
  if (SoundManager* sound = SoundManager::Instance.get()) sound->Play_Sound(0, sound->Btn_Click);
}

// Child 0 the "on" picture, child 1 the "off" picture.
void ShowToggle(qb::GameObject* toggle, bool on) {
  SetChildActive(toggle, 0, on);
  SetChildActive(toggle, 1, !on);
}

// The runner's per-frame movement: the BallController of the object tagged "Ball".
void SetRunnerEnabled(bool enabled) {
  // Searched by tag at each call, so whichever object carries the tag now is the one switched.
  qb::GameObject* ball = qb::GameObject::FindWithTag(tags::Ball);
  if (!ball) return;
  if (auto* runner = ball->GetComponent<BallController>()) runner->SetEnabled(enabled);
}

qb::GameObject* SelectedControl() {
  qb::EventSystem* events = qb::EventSystem::current();
  return events ? events->currentSelectedGameObject() : nullptr;
}

}  // namespace

void MenuController::Awake() { Instance = this; }

void MenuController::Start() { Check_Vibration_Sound_OnOff(VibrationBtn.get(), SoundBtn.get()); }

void MenuController::Update() {
  if (!qb::Input::GetKeyDown(qb::KeyCode::Escape)) return;
  GameManager* gm = GameManager::Instance.get();
  if (!gm) return;
  // One press does one thing: an open settings or skin panel is closed before the exit panel is
  // even considered.
  if (gm->Issettingpanelopen) {
    gm->SettingPancleClose();
  } else if (gm->Isskinpanelopen) {
    gm->SkinPanelClose();
  } else if (gm->Iswinpanelopen) {
    gm->LoadNextLevel();
  } else if (levelExitPanel && !levelExitPanel->activeSelf() &&
             ((gm->GameStarted && !gm->GameEnded) || gm->Isdiepanelopen)) {
    levelExitPanel->SetActive(true);
    qb::GameObject* box = ChildOf(levelExitPanel.get(), 0);
    // Refreshed at each opening, because the settings may have been changed on the other panel
    // since the last time.
    Check_Vibration_Sound_OnOff(ChildOf(box, kExitVibrationChild), ChildOf(box, kExitSoundChild));
    qb::Time::SetTimeScale(0);
    SetRunnerEnabled(false);
  } else if (levelExitPanel && levelExitPanel->activeSelf()) {
    levelExitPanel->SetActive(false);
    SetRunnerEnabled(true);
    qb::Time::SetTimeScale(1);
  }
}

void MenuController::Check_Vibration_Sound_OnOff(qb::GameObject* vibratebtn, qb::GameObject* soundbtn) {
  // The default of 1 shows both settings as on to a player who has stored nothing yet.
  ShowToggle(vibratebtn, qb::PlayerPrefs::GetInt(keys::Viberation, 1) == 1);
  ShowToggle(soundbtn, qb::PlayerPrefs::GetInt(keys::Sound, 1) == 1);
}

void MenuController::ViberationOnOff() {
  Click();
  qb::GameObject* toggle = SelectedControl();
  // The stored value decides which way to switch, not the picture shown; the picture is then set
  // to match.
  if (qb::PlayerPrefs::GetInt(keys::Viberation, 1) == 1) {
    ShowToggle(toggle, false);
    qb::PlayerPrefs::SetInt(keys::Viberation, 0);
  } else {
    ShowToggle(toggle, true);
    qb::PlayerPrefs::SetInt(keys::Viberation, 1);
    SoundManager::Vibrate(kVibrationMs);
  }
}

void MenuController::SoundOnOff() {
  qb::GameObject* toggle = SelectedControl();
  if (qb::PlayerPrefs::GetInt(keys::Sound, 1) == 1) {
    ShowToggle(toggle, false);
    qb::PlayerPrefs::SetInt(keys::Sound, 0);
  } else {
    ShowToggle(toggle, true);
    qb::PlayerPrefs::SetInt(keys::Sound, 1);
    Click();  // after the write, so this one is heard
  }
}

void MenuController::levelexitpanelclose() {
  Click();
  if (levelExitPanel) levelExitPanel->SetActive(false);
  SetRunnerEnabled(true);
  qb::Time::SetTimeScale(1);
}

void MenuController::levelexitpanelok() {
  Click();
  // Comes ahead of the null check, so time runs again even when there is no GameManager to restart
  // the level.
  qb::Time::SetTimeScale(1);
  GameManager* gm = GameManager::Instance.get();
  if (!gm) return;
  // Set before Retry, so the level already counts as over: ScoreCheck ignores arriving obstacles
  // from here on.
  gm->GameEnded = true;
  gm->Retry();
}

void MenuController::Open_PrivacyPolicy() {
  Click();
  qb::Device* device = qb::Device::Current();
  if (!device) {
    qb::Log::Error("privacy policy: no device to open the page with");
    return;
  }
  // The opener refuses (and logs) anything but an absolute http or https address.
  device->OpenAddress(GameSettings::Current().privacyPolicyUrl);
}

void MenuController::ExitGame_Yes() {
  // The device is optional here; the application is told to quit with or without one.
  if (qb::Device* device = qb::Device::Current()) device->Quit();
  qb::Application::Quit();
}

void MenuController::ExitGame_No() {
  Click();
  qb::Time::SetTimeScale(1);
}

}  // namespace quembly
