#include "content/SwallowFeedback.h"

#include <algorithm>
#include <string>

#include "audio/SoundManager.h"
#include "common/PreferenceKeys.h"
#include "content/FloatingText.h"
#include "content/UiKit.h"
#include "gameplay/ScoreCheck.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace quembly {

namespace {
// The sound player's own guard on the pick-up: one within this of the last is not heard.
constexpr double kPickupGuard = 0.05;
constexpr qb::Color kPlusColour = qb::Color::Hex(0xffffff);
constexpr qb::Color kWordColour = qb::Color::Hex(0xffd23f);
}  // namespace

void SwallowFeedback::Start() {
  seenScore_ = ScoreCheck::Score;
  // The pitched pick-ups are made now, a few kilobytes each, rather than in the middle of a run.
  if (SoundManager* sound = SoundManager::Instance.get(); sound && sound->Obj_Get)
    for (int semitones : pickupScale) sound->Obj_Get->Pitched(semitones);
  SetPickupPitch();
}

void SwallowFeedback::Update() {
  const double now = qb::Time::time();
  // The score moves in the physics step, before this runs, and the pick-up sounds there too. So
  // a run is ended here as soon as the next frame would fall past the gap: the first pick-up of
  // the next run then sounds at the root, not at the top of the old run.
  if (combo_ > 0 && now + qb::Time::deltaTime() - lastSwallow_ > comboGap) {
    combo_ = 0;
    step_ = 0;
    SetPickupPitch();
  }
  int score = ScoreCheck::Score;
  if (score > seenScore_) Swallowed(score - seenScore_);
  seenScore_ = score;  // a reset to 0 (a retry) starts counting from there
}

void SwallowFeedback::Swallowed(int count) {
  const double now = qb::Time::time();
  int before = combo_;
  combo_ += count;
  lastSwallow_ = now;
  // This frame's pick-up (if heard) sounded at the step set before; the next one goes a step up.
  if (now - lastStep_ >= kPickupGuard) {
    step_ = std::min(step_ + 1, static_cast<int>(pickupScale.size()) - 1);
    lastStep_ = now;
  }
  SetPickupPitch();

  plusCount_ = now - plusBorn_ <= mergeWindow && plus_ ? plusCount_ + count : count;
  ShowPlus();

  std::string word;
  for (const ComboWord& w : words)
    if (before < w.swallows && combo_ >= w.swallows) word = w.word;
  if (word.empty() && !words.empty() && repeatEvery > 0 && combo_ > words.back().swallows) {
    int past = words.back().swallows;
    if ((before - past) / repeatEvery < (combo_ - past) / repeatEvery) word = words.back().word;
  }
  if (!word.empty()) ShowWord(word);
}

void SwallowFeedback::SetPickupPitch() {
  SoundManager* sound = SoundManager::Instance.get();
  if (!sound || sound->Audio_Sources.size() < 2 || !sound->Audio_Sources[1] || pickupScale.empty()) return;
  sound->Audio_Sources[1]->SetClipPitch(sound->Obj_Get, pickupScale[static_cast<std::size_t>(step_)]);
}

qb::Vector2 SwallowFeedback::HoleOnCanvas() const {
  qb::Camera* camera = qb::Camera::main();
  auto* canvas = layer ? layer->GetComponentInParent<qb::Canvas>() : nullptr;
  if (!camera || !hole || !canvas) return {};
  qb::Vector3 s = camera->WorldToScreenPoint(hole->position());
  float k = canvas->scaleFactor();
  return {s.x / k, s.y / k};
}

void SwallowFeedback::ShowPlus() {
  if (!layer) return;
  qb::Vector2 at = HoleOnCanvas();
  at.y += 40;  // from the mouth's far lip, not over the well
  std::string text = "+" + std::to_string(plusCount_);
  if (plus_ && qb::Time::time() - plusBorn_ <= mergeWindow) {
    plus_->text = text;
    plus_->GetComponent<qb::RectTransform>()->anchoredPosition = at;
    plus_->GetComponent<FloatingText>()->Restart();
  } else {
    qb::GameObject* go = uikit::Node(layer.get(), "Plus", uikit::anchor::BottomLeft, at, {420, 130});
    plus_ = uikit::Label(go, text, 92, kPlusColour, qb::TextAnchor::MiddleCenter, true, true);
    plus_->outlineColor = qb::Color::Hex(0x2b2d42);
    plus_->outlineWidth = 6;
    go->AddComponent<FloatingText>();
  }
  plusBorn_ = qb::Time::time();
}

void SwallowFeedback::ShowWord(const std::string& word) {
  lastWord_ = word;
  // Behind the same setting as every other sound of the game.
  if (voice && comboSound && qb::PlayerPrefs::GetInt(keys::Sound, 1) == 1) voice->PlayClip(comboSound);
  if (!layer) return;
  // Any earlier word gives way at once: two words on top of each other read as neither.
  if (qb::Transform* old = layer->transform()->Find("ComboWord")) qb::Destroy(old->gameObject());
  qb::Vector2 at = HoleOnCanvas();
  at.y += 230;
  qb::GameObject* go = uikit::Node(layer.get(), "ComboWord", uikit::anchor::BottomLeft, at, {900, 160});
  qb::Text* label = uikit::Label(go, word, 120, kWordColour, qb::TextAnchor::MiddleCenter, true, true);
  label->outlineColor = qb::Color::Hex(0x7b2d12);
  label->outlineWidth = 8;
  auto* floating = go->AddComponent<FloatingText>();
  floating->life = 1.1f;
  floating->rise = 90;
  floating->popScale = 1.8f;
}

}  // namespace quembly
