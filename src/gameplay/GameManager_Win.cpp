// The win routine: the saved progress moves on at once, then the win panel fades in (or, on a
// few fixed levels until the game is rated, the rating prompt with its filling star).
#include <string>

#include "audio/SoundManager.h"
#include "common/PreferenceKeys.h"
#include "gameplay/GameManager.h"
#include "gameplay/LevelProgress.h"
#include "gameplay/ScoreCheck.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace quembly {

namespace {

void SetTextAt(qb::GameObject* root, const char* path, const std::string& text) {
  if (!root) return;
  qb::Transform* t = root->transform()->Find(path);
  if (!t) return;
  if (auto* label = t->gameObject()->GetComponent<qb::Text>()) label->text = text;
}

bool IsRatingLevel(int level) { return level == 6 || level == 14 || level == 27 || level == 40 || level == 55; }

// The active object named `panelName` that has an active child "starfill": the star's holder.
qb::GameObject* FindStarFill(const std::string& panelName) {
  for (qb::GameObject* go : qb::World::Current().Objects()) {
    if (go->destroyed() || go->name != panelName || !go->activeInHierarchy()) continue;
    qb::Transform* star = go->transform()->Find("starfill");
    if (star && star->gameObject()->activeInHierarchy()) return star->gameObject();
  }
  return nullptr;
}

}  // namespace

qb::Routine GameManager::Win() {
  if (SoundManager* sound = SoundManager::Instance.get()) sound->Play_Sound(1, sound->Win);
  if (UI_text) UI_text->text = "Level " + std::to_string(level_no);
  SetTextAt(winPanel.get(), "Tip/BestTip", "BEST: " + std::to_string(qb::PlayerPrefs::GetInt(keys::BestScore)));
  SetTextAt(winPanel.get(), "Tip/ScoreTip", "Your Score " + std::to_string(ScoreCheck::Score));
  qb::PlayerPrefs::DeleteKey(keys::incomplete_level);
  AdvanceSavedLevel();

  if (qb::PlayerPrefs::GetInt(keys::RateDone, 0) == 0 && IsRatingLevel(level_no)) {
    co_await qb::WaitForSeconds(1);
    if (SoundManager* sound = SoundManager::Instance.get()) sound->Play_Sound(0, sound->Rate);
    StartCoroutine(Fade_In(RatePanel));
    StartCoroutine(RateStar_Fill());
    co_return;
  }
  co_await qb::WaitForSeconds(2);
  StartCoroutine(Fade_In(winPanel));
}

qb::Routine GameManager::RateStar_Fill() {
  if (!RatePanel) co_return;
  qb::GameObject* holder = FindStarFill(RatePanel->name);
  if (!holder || holder->transform()->childCount() == 0) co_return;
  qb::Ref<qb::Image> star = holder->transform()->GetChild(0)->gameObject()->GetComponent<qb::Image>();
  if (!star) co_return;
  float a = 0;
  do {
    a = a + 0.01f;
    if (!star) co_return;
    star->fillAmount = a;
    co_await qb::NextFrame();
  } while (a < 1);
  StartCoroutine(RateStar_Fill());
}

}  // namespace quembly
