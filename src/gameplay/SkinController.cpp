/*
 * Unlocks hole and runner skins, marks the ones in use and puts a chosen one into play. Enabling
 * the object runs Sync, which walks both level ladders, announces new unlocks and refreshes both
 * grids. A tap goes through Select, either to Apply for an unlocked skin or to a rewarded video,
 * whose outcome comes back through HandleRewardBasedVideoClosed. The preferences hold what is
 * unlocked and in use, while `index` and `name` carry the pending choice from the tap to the end
 * of the video.
 */
#include "gameplay/SkinController.h"

#include <charconv>
#include <string>

#include "audio/SoundManager.h"
#include "common/Children.h"
#include "common/PreferenceKeys.h"
#include "gameplay/GameManager.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/GoogleMobileAdsDemoScript.h"

namespace quembly {

qb::Ref<SkinController> SkinController::Instance;

namespace {

// The kind is part of the stored key, so changing the text of kHole or kBall would lose the
// unlocks players already have.
std::string UnlockKey(const std::string& kind, int i) { return "Unlock_" + kind + "_" + std::to_string(i); }

bool Unlocked(const std::string& kind, int i) { return qb::PlayerPrefs::GetInt(UnlockKey(kind, i), 0) == 1; }

// Takes a pointer to member, so the clip is read only once a manager is known to exist.
void Play(const std::shared_ptr<qb::AudioClip> SoundManager::*clip) {
  if (SoundManager* sound = SoundManager::Instance.get()) sound->Play_Sound(0, sound->*clip);
}

// The button of a control, with what the scene or an earlier announcement bound at run time
// taken off.
qb::Button* ReboundButton(qb::GameObject* control) {
  qb::Button* button = control ? control->GetComponent<qb::Button>() : nullptr;
  // Listeners add up: without this, one press would also run the choice bound by an earlier
  // announcement.
  if (button) button->onClick.RemoveAllListeners();
  return button;
}

// The runner previews that the unlock panel shows larger: the small figures and the striped ball.
bool PreviewLarge(int i) { return i == 1 || i == 2 || i == 4 || i == 6; }

}  // namespace

// Level first, then skin. Rungs must stay in rising level order, because Unlock_Hole stops at the
// first one out of reach. At level 45 the rungs 10, 30 and 40 are passed, which opens skins 1, 3
// and 4. Skins 2 and 6 have no rung, so no level opens them.
const std::vector<SkinController::Rung>& SkinController::HoleLadder() {
  static const std::vector<Rung> ladder{{10, 1}, {30, 3}, {40, 4}, {50, 5}, {80, 7}, {100, 8}};
  return ladder;
}

// Same layout and order rule as the hole ladder. At level 60 the rungs 15 and 55 are passed, which
// opens skins 1 and 4; skins 2, 3 and 7 have no rung.
const std::vector<SkinController::Rung>& SkinController::BallLadder() {
  static const std::vector<Rung> ladder{{15, 1}, {55, 4}, {70, 5}, {90, 6}, {120, 8}};
  return ladder;
}

void SkinController::Awake() { Instance = this; }

void SkinController::OnEnable() { Sync(); }

// Skin 0 of each kind is written as unlocked directly, so it is never announced as new. The writes
// come first because the two calls after them also redraw the grids, where entry 0 would otherwise
// still show its lock.
void SkinController::Sync() {
  qb::PlayerPrefs::SetInt(UnlockKey(kHole, 0), 1);
  qb::PlayerPrefs::SetInt(UnlockKey(kBall, 0), 1);
  Unlock_Hole();
  Unlock_Ball();
}

void SkinController::OnDisable() {
  // The notice's routine stops with this object; the notice must not stay up without it.
  if (noticeShown_) {
    // noticeShown_ is still true only when the routine was cut off during its wait, so the hiding
    // it would have done is done here.
    GameManager* gm = GameManager::Instance.get();
    if (gm && gm->NoInetenet) gm->NoInetenet->SetActive(false);
    noticeShown_ = false;
  }
}

void SkinController::Unlock_Hole() {
  int level = qb::PlayerPrefs::GetInt(keys::Current_Level, 1);
  for (const Rung& r : HoleLadder()) {
    if (level < r.level) break;
    // Skins announced before return early inside. When several rungs are new at once, each is
    // stored as unlocked, but they share one panel, which ends up set for the last.
    Open_UnlockPanel(r.skin, kHole);
  }
  // After the loop, so that skins opened just now already show without their lock.
  Hole_Status();
}

void SkinController::Unlock_Ball() {
  int level = qb::PlayerPrefs::GetInt(keys::Current_Level, 1);
  for (const Rung& r : BallLadder()) {
    if (level < r.level) break;
    Open_UnlockPanel(r.skin, kBall);
  }
  Ball_Status();
}

// An entry's position in the grid is its skin index, so the order of the children matters. Child 0
// of an entry is the label and child 1 the lock. The label of a locked entry is left as it is.
void SkinController::Status(qb::GameObject* grid, const char* kind, const char* currentKey) {
  if (!grid) return;
  int current = qb::PlayerPrefs::GetInt(currentKey, 0);
  for (int k = 0; k < grid->transform()->childCount(); ++k) {
    qb::GameObject* entry = ChildOf(grid, k);
    qb::GameObject* label = ChildOf(entry, 0);
    qb::GameObject* lock = ChildOf(entry, 1);
    if (Unlocked(kind, k)) {
      if (lock) lock->SetActive(false);
      if (qb::Text* text = label ? label->GetComponent<qb::Text>() : nullptr) text->text = k == current ? "Using" : "";
    } else if (lock) {
      lock->SetActive(true);
    }
  }
}

void SkinController::Hole_Status() { Status(Hole_Panel.get(), kHole, keys::Current_Hole); }

void SkinController::Ball_Status() { Status(Ball_Panel.get(), kBall, keys::Current_Ball); }

void SkinController::Open_UnlockPanel(int i, std::string kind) {
  std::string key = UnlockKey(kind, i);
  if (qb::PlayerPrefs::GetInt(key, 0) == 1) return;  // announced before
  Play(&SoundManager::Rate);
  // Stored before the panel is looked for, so the unlock holds even in a scene that cannot
  // announce it.
  qb::PlayerPrefs::SetInt(key, 1);
  qb::GameObject* panel = UnlockPanel.get();
  if (!panel) {
    qb::Log::Errorf("skins: {} skin {} unlocked, but the scene has no unlock panel to announce it", kind, i);
    return;
  }
  FadeUnlockPanel(true);
  const bool hole = kind == kHole;
  SetChildActive(panel, 2, hole);
  SetChildActive(panel, 3, !hole);
  const auto& previews = hole ? Holes : Players;
  // An index outside the preview list gives an empty picture. The sign is tested before the cast,
  // which would turn -1 into a huge number.
  std::shared_ptr<qb::Sprite> picture =
      i >= 0 && static_cast<std::size_t>(i) < previews.size() ? previews[static_cast<std::size_t>(i)] : nullptr;
  if (hole) {
    if (qb::GameObject* image = ChildOf(ChildOf(panel, 2), 0))
      if (auto* img = image->GetComponent<qb::Image>()) img->sprite = picture;
  } else if (qb::GameObject* preview = ChildOf(panel, 3)) {
    if (auto* img = preview->GetComponent<qb::Image>()) img->sprite = picture;
    // Set for both sizes, because the preview object is reused and would keep 1.5 from an earlier
    // announcement.
    float s = PreviewLarge(i) ? 1.5f : 1.0f;
    preview->transform()->SetLocalScale({s, s, 1});
  }
  // The listeners run long after this call returns, so they hold a Ref and check it at the press
  // instead of relying on `this`; `i` and `kind` are copied for the same reason.
  qb::Ref<SkinController> self(this);
  if (qb::Button* use = ReboundButton(ChildOf(panel, 5))) {
    use->onClick.AddListener([self, i, kind] {
      if (SkinController* c = self.get()) c->Use(i, kind);
    });
  }
  if (qb::Button* close = ReboundButton(ChildOf(panel, 6))) {
    close->onClick.AddListener([self] {
      SkinController* c = self.get();
      if (!c) return;
      Play(&SoundManager::Btn_Click);
      c->FadeUnlockPanel(false);
    });
  }
}

void SkinController::ApplyHole() {
  GameManager* gm = GameManager::Instance.get();
  if (!gm || !gm->HoleSpriteRender) return;
  int k = qb::PlayerPrefs::GetInt(keys::Current_Hole, 0);
  // A stored index without a picture is logged, and the hole keeps the sprite it has.
  if (k < 0 || static_cast<std::size_t>(k) >= gm->All_Hole_Sprites.size()) {
    qb::Log::Errorf("skins: hole skin {} has no picture (there are {})", k, gm->All_Hole_Sprites.size());
    return;
  }
  gm->HoleSpriteRender->sprite = gm->All_Hole_Sprites[static_cast<std::size_t>(k)];
}

void SkinController::FadeUnlockPanel(bool in) {
  GameManager* gm = GameManager::Instance.get();
  if (!gm) {
    if (in && UnlockPanel) UnlockPanel->SetActive(true);
    return;
  }
  // Started on the GameManager, so the fade does not stop when this object is switched off.
  // Without a manager, fading in just shows the panel and fading out does nothing.
  gm->StartCoroutine(in ? gm->Fade_In(UnlockPanel) : gm->Fade_Out(UnlockPanel));
}

// The choice is stored first because ApplyHole and the status refresh read it back from the
// preferences instead of taking it as an argument.
void SkinController::Apply(int i, const std::string& kind, bool runnerAtEndOfFrame) {
  if (kind == kHole) {
    qb::PlayerPrefs::SetInt(keys::Current_Hole, i);
    ApplyHole();
    Hole_Status();
    return;
  }
  qb::PlayerPrefs::SetInt(keys::Current_Ball, i);
  if (runnerAtEndOfFrame) {
    StartCoroutine("asd", asd());
  } else if (GameManager* gm = GameManager::Instance.get()) {
    gm->Generate_player();
  }
  Ball_Status();
}

void SkinController::Use(int i, std::string kind) {
  Play(&SoundManager::Btn_Click);
  // False makes the new runner at once, without waiting for the end of the frame.
  Apply(i, kind, false);
  FadeUnlockPanel(false);
}

void SkinController::Enable_HolePanel() {
  Play(&SoundManager::Btn_Click);
  if (Hole_Panel) Hole_Panel->SetActive(true);
  if (Ball_Panel) Ball_Panel->SetActive(false);
  if (HoleBtn_Image) HoleBtn_Image->SetEnabled(true);
  if (BallBtn_Image) BallBtn_Image->SetEnabled(false);
}

// Mirror of Enable_HolePanel: the four switches leave one grid and its button image on, the other
// pair off.
void SkinController::Enable_BallPanel() {
  Play(&SoundManager::Btn_Click);
  if (Ball_Panel) Ball_Panel->SetActive(true);
  if (Hole_Panel) Hole_Panel->SetActive(false);
  if (BallBtn_Image) BallBtn_Image->SetEnabled(true);
  if (HoleBtn_Image) HoleBtn_Image->SetEnabled(false);
}

void SkinController::Select(const char* kind) {
  Play(&SoundManager::Btn_Click);
  qb::EventSystem* events = qb::EventSystem::current();
  qb::GameObject* selected = events ? events->currentSelectedGameObject() : nullptr;
  if (!selected) {
    qb::Log::Errorf("skins: a {} entry was tapped, but no control is selected", kind);
    return;
  }
  int i = 0;
  const std::string& text = selected->name;
  // The whole name must be a number: "4" gives skin 4, "4a" stops before the end and an empty name
  // sets the error code, so both are refused.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), i);
  if (error != std::errc() || end != text.data() + text.size()) {
    qb::Log::Errorf("skins: the selected control \"{}\" is not named with a skin index", text);
    return;
  }
  const bool hole = std::string(kind) == kHole;
  if (Unlocked(kind, i)) {
    qb::Log::Info(std::string(hole ? "Use Hole == " : "Use Ball == ") + std::to_string(i));
    Apply(i, kind, false);
    return;
  }
  if (hole ? IsVideoHole(i) : IsVideoBall(i)) {
    // Kept in members because the video ends after this call has returned;
    // HandleRewardBasedVideoClosed reads them then.
    index = i;
    name = kind;
    Watch_Video_For_Unlock();
  }
  // Otherwise only a level unlocks it: the tap just clicks.
}

void SkinController::Select_Hole() { Select(kHole); }

void SkinController::Select_Ball() { Select(kBall); }

void SkinController::Watch_Video_For_Unlock() {
  GoogleMobileAdsDemoScript* ads = GoogleMobileAdsDemoScript::Instance.get();
  GameManager* gm = GameManager::Instance.get();
  if (!ads || !ads->_is_rewarded_loaded) {
    if (ads) {
      // Asks for a video now, so that a later tap may find one loaded; this tap only gets the
      // notice.
      ads->RequestRewardedVideoAds();
    } else {
      qb::Log::Error("skins: no ad manager is running; a video unlock cannot be offered");
    }
    if (gm && gm->NoInetenet) gm->NoInetenet->SetActive(false);
    // The earlier routine is stopped first, or its timer would hide the new notice before its two
    // seconds are up.
    StopCoroutine("Set_False_NoInternet");
    StartCoroutine("Set_False_NoInternet", Set_False_NoInternet());
    return;
  }
  if (!gm) return;
  // Cleared before the video starts, so a reward from an earlier one cannot count for this skin.
  gm->_isRewardfinish = false;
  // Bound before the ad is shown, so the handler is in place by the time it closes.
  GameManager::call_back_delegate = Call_Back_Delegate(this, &SkinController::HandleRewardBasedVideoClosed);
  ads->ShowRewardedAd();
}

void SkinController::HandleRewardBasedVideoClosed() {
  GameManager* gm = GameManager::Instance.get();
  if (!gm || !gm->_isRewardfinish) return;  // closed early: the skin stays locked
  const std::string kind = name == kHole ? kHole : kBall;
  // Written before Apply, whose grid refresh reads this key to decide whether the lock is shown.
  qb::PlayerPrefs::SetInt(UnlockKey(kind, index), 1);
  // The end-of-frame path needs a coroutine on this object, so it is chosen only while the object
  // is active; otherwise the runner is made at once.
  Apply(index, kind, kind == kBall && gameObject()->activeInHierarchy());
  GameManager::call_back_delegate.Clear();
}

qb::Routine SkinController::Set_False_NoInternet() {
  GameManager* gm = GameManager::Instance.get();
  // Holds its own reference to the notice, so hiding it after the wait does not go through a
  // manager that may be gone by then.
  qb::Ref<qb::GameObject> notice = gm ? gm->NoInetenet : qb::Ref<qb::GameObject>();
  if (notice) notice->SetActive(true);
  noticeShown_ = true;
  co_await qb::WaitForSeconds(2);
  if (notice) notice->SetActive(false);
  noticeShown_ = false;
}

// Puts off making the runner until the frame in which the video's handler ran has ended.
qb::Routine SkinController::asd() {
  co_await qb::WaitForEndOfFrame();
  if (GameManager* gm = GameManager::Instance.get()) gm->Generate_player();
}

}  // namespace quembly
