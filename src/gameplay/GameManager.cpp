/*
 * Runs a level from scene load to result: it creates the chosen runner, fills the opening panels,
 * starts play and settles a win or a loss once. Awake must come first, as it publishes Instance
 * and makes the runner. GameStarted and GameEnded steer the runner, which reports back through
 * Game_Over. A new attempt reloads the scene, so what must outlive it sits in statics or in the
 * stored preferences, and each way out resets the statics it does not want carried over.
 */
#include "gameplay/GameManager.h"

#include "services/GoogleMobileAdsDemoScript.h"

#include <string>

#include "audio/SoundManager.h"
#include "common/Children.h"
#include "common/GameSettings.h"
#include "common/PreferenceKeys.h"
#include "common/Tags.h"
#include "gameplay/BallController.h"
#include "gameplay/ScoreCheck.h"
#include "gameplay/SkinController.h"
#include "gameplay/TemplatePose.h"
#include "level/PrefabSpawner.h"
#include "platform/device/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Text.h"

namespace quembly {

qb::Ref<GameManager> GameManager::Instance;
bool GameManager::_is_incomplete_level = false;
int GameManager::Continue_Count = 0;
Call_Back_Delegate GameManager::call_back_delegate;

namespace {

// The keys must match the strings given to Invoke, such as "Die" in Game_Over.
const qb::InvokeTable<GameManager> kInvokable{
    {"Die", &GameManager::Die},
    {"ShowNoThanksButton", &GameManager::ShowNoThanksButton},
};

// A stored skin index outside its list falls back to skin 0 rather than stopping the set-up.
template <typename List>
std::size_t SkinIndex(const List& list, const char* key) {
  int k = qb::PlayerPrefs::GetInt(key, 0);
  if (k >= 0 && static_cast<std::size_t>(k) < list.size()) return static_cast<std::size_t>(k);
  qb::Log::Errorf("stored {} = {} names no skin (there are {}); using skin 0", key, k, list.size());
  // An empty list also ends here, where 0 is no valid index, so callers check for emptiness first.
  return 0;
}

}  // namespace

void GameManager::Awake() {
  Instance = this;
  // A static function is handed over, so it stays valid across reloads and finds the current
  // manager when it is called.
  GoogleMobileAdsDemoScript::pendingRewardHandOver = &GameManager::TakeClosedAd;
  qb::Time::SetTimeScale(1);
  Generate_player();
}

void GameManager::TakeClosedAd(bool rewardEarned) {
  GameManager* gm = Instance.get();
  if (!gm) return;
  // Stored before the callback runs, so a handler can read whether the reward was earned.
  gm->_isRewardfinish = rewardEarned;
  if (!call_back_delegate.bound()) {
    // Nothing waits, or what waited went with a scene reload: let it go.
    call_back_delegate.Clear();
    return;
  }
  // A copy runs: the handler clears the stored one while it runs.
  Call_Back_Delegate callback = call_back_delegate;
  callback.Invoke();
}

void GameManager::Generate_player() {
  if (player) qb::Destroy(player.get());
  if (All_Players.empty()) {
    qb::Log::Error("GameManager: the scene gives no runner templates");
    return;
  }
  player = InstantiateAtOwnPose(All_Players[SkinIndex(All_Players, keys::Current_Ball)]);
}

void GameManager::Start() {
  GoogleMobileAdsDemoScript* ads = GoogleMobileAdsDemoScript::Instance.get();
  if (qb::PlayerPrefs::GetInt(keys::fromStarting, 1) == 1 && ads && ads->_is_interstitial_loaded) {
    // Cleared before the ad is shown, so later scene loads skip this branch until the key is set
    // to 1 again.
    qb::PlayerPrefs::SetInt(keys::fromStarting, 0);
    ads->ShowInterstitial();
  }
  qb::Time::SetTargetFrameRate(50);
  if (qb::GameObject* finish = qb::GameObject::FindWithTag(tags::FinishLine)) Finishline = finish->transform();
  if (HoleSpriteRender && !All_Hole_Sprites.empty())
    HoleSpriteRender->sprite = All_Hole_Sprites[SkinIndex(All_Hole_Sprites, keys::Current_Hole)];
  level_no = qb::PlayerPrefs::GetInt(keys::Current_Level, 1);
  if (To) To->text = std::to_string(level_no);
  // In 64 bits: a corrupted store may hold the largest int, and the label must not overflow.
  if (From) From->text = std::to_string(static_cast<long long>(level_no) + 1);
  // The same flag drives both panels in opposite directions, so exactly one of them is open.
  if (ContinuePanel) ContinuePanel->SetActive(_is_incomplete_level);
  if (StartPanel) StartPanel->SetActive(!_is_incomplete_level);
  // With no device the memory counts as 0, which switches the extras off.
  int memory = qb::Device::Current() ? qb::Device::Current()->SystemMemoryMB() : 0;
  bool extras = memory >= kLowMemoryMB;
  if (qb::Camera* cam = qb::Camera::main()) SetChildActive(cam->gameObject(), 0, extras);
  SetChildActive(qb::GameObject::FindWithTag(tags::Hole), 2, extras);
  if (ads) ads->RequestBanner();
  // A skin the level has reached is announced now, not only once the shop is opened.
  if (SkinController* skins = skinPanel ? skinPanel->GetComponent<SkinController>() : nullptr) skins->Sync();
}

void GameManager::GamePlay() {
  // The start panel takes eleven frames to fade and answers presses all the while: one level
  // starts once, however often it is tapped.
  if (GameStarted || GameEnded) return;
  // Picks by the same flag as Start, so the panel that fades is the one on show.
  StartCoroutine(Fade_Out(_is_incomplete_level ? ContinuePanel : StartPanel));
  StartCoroutine(Fade_In(PlayPanel));
  // From here on the runner's Update moves it, unless the tutorial holds it.
  GameStarted = true;
  if (BallController* runner = BallController::Instance.get()) {
    if (runner->Protect) runner->Protect->SetActive(false);
  }
  int tutorial = qb::PlayerPrefs::GetInt(keys::tutorial, 1);
  // The stored count starts at 1. The first start shows the tutorial and stores 2, the second adds
  // the skip buttons and stores 3, and from the third on this returns.
  if (tutorial > 2) return;
  if (tutorial == 2) {
    if (skipbtn) skipbtn->SetActive(true);
    if (skipbtn1) skipbtn1->SetActive(true);
  }
  qb::PlayerPrefs::SetInt(keys::tutorial, qb::PlayerPrefs::GetInt(keys::tutorial, 1) + 1);
  StartCoroutine("Show_Tutorial", Show_Tutorial());
}

void GameManager::Game_Over(bool win) {
  // The first result stands; an obstacle or finish contact after it changes nothing.
  if (GameEnded) return;
  GameEnded = true;
  if (win) {
    if (Finishline) {
      SetChildActive(Finishline->gameObject(), 2, true);
      SetChildActive(Finishline->gameObject(), 3, true);
    }
    if (scoreCheck) scoreCheck->SaveScore();
    // GameStarted is left set on a win, so the runner keeps rolling past the line.
    StartCoroutine("Win", Win());
    return;
  }
  Isdiepanelopen = true;
  GameStarted = false;
  if (qb::PlayerPrefs::GetInt(keys::Viberation, 1) == 1) SoundManager::Vibrate(100);
  if (SoundManager* sound = SoundManager::Instance.get()) sound->Play_Sound(1, sound->Loose1);
  // One second leaves room for the runner's blink, which ends after 0.2 + 0.3 + 0.4 = 0.9 s.
  Invoke("Die", 1);
}

namespace {
void ReloadActiveScene() { qb::SceneManager::LoadScene(qb::SceneManager::GetActiveScene().name); }
}  // namespace

void GameManager::Retry() {
  _is_incomplete_level = false;
  if (scoreCheck) scoreCheck->DeleteScore();
  // A static survives the reload, so it has to be reset before the scene is loaded again.
  PrefabSpawner::starting_platform = 0;
  ReloadActiveScene();
}

void GameManager::LoadNextLevel() {
  if (SoundManager* sound = SoundManager::Instance.get()) sound->Play_Sound(0, sound->Btn_Click);
  _is_incomplete_level = false;
  Continue_Count = 0;
  PrefabSpawner::starting_platform = 0;
  // Read again from the store, since the value taken in Start may be out of date by now.
  level_no = qb::PlayerPrefs::GetInt(keys::Current_Level, 1);
  GoogleMobileAdsDemoScript* ads = GoogleMobileAdsDemoScript::Instance.get();
  if (ads && ads->_is_interstitial_loaded) ads->ShowInterstitial();
  ReloadActiveScene();
}

// Returns the statics that outlive a scene to their initial values, here and in the spawner, score
// and runner classes. It loads no scene, so objects already set up keep what they have read. A new
// static that is carried between scenes belongs in this list.
void GameManager::ResetCarriedOver() {
  _is_incomplete_level = false;
  Continue_Count = 0;
  call_back_delegate.Clear();
  PrefabSpawner::starting_platform = 0;
  ScoreCheck::Score = 0;
  BallController::OriginalTarget_z = 0;
}

}  // namespace quembly
