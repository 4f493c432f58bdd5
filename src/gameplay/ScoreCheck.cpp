/*
 * Counts the obstacles that enter a trigger volume and shows the total. Awake sets up the layers
 * that ObstacleController moves falling obstacles through; OnTriggerEnter then feeds CountScore,
 * which updates the label and pulses it. Score is static, so it outlives the component, and it
 * reaches the preferences through SaveScore.
 */
#include "gameplay/ScoreCheck.h"

#include <string>

#include "audio/SoundManager.h"
#include "common/Layers.h"
#include "common/PreferenceKeys.h"
#include "common/Tags.h"
#include "gameplay/GameManager.h"
#include "platform/anim/Tween.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/ui/Text.h"

namespace quembly {

int ScoreCheck::Score = 0;

namespace {
// CountScore passes this name to Invoke, so the two strings must stay the same.
const qb::InvokeTable<ScoreCheck> kInvokable{{"CanPlayAnim", &ScoreCheck::CanPlayAnim}};
}  // namespace

void ScoreCheck::Awake() {
  gameObject()->layer = layers::ScoreVolume;
  // True means ignore: of the 32 layers, the sunk one keeps contact with ScoreVolume alone.
  for (int layer = 0; layer < 32; ++layer)
    qb::Physics::IgnoreLayerCollision(layers::Sunk, layer, layer != layers::ScoreVolume);
  qb::Physics::IgnoreLayerCollision(layers::Falling, layers::Falling);
  qb::Physics::IgnoreLayerCollision(layers::Falling, layers::Track);
  // With nothing but this volume left to meet, a sunk obstacle needs no broadphase: the world
  // moves it and tests it against the volume itself.
  qb::Physics::SetFreeFallLayer(layers::Sunk);
}

void ScoreCheck::Start() {
  if (ScoreText) ScoreText->text = std::to_string(Score);
  if (BestScoreText) BestScoreText->text = "BEST: " + std::to_string(qb::PlayerPrefs::GetInt(keys::BestScore, 0));
}

void ScoreCheck::OnTriggerEnter(qb::Collider* other) {
  GameManager* gm = GameManager::Instance.get();
  // An obstacle that lands after the end neither scores nor gets removed here.
  if (!gm || gm->GameEnded || !other->gameObject()->CompareTag(tags::Obstacle)) return;
  CountScore(1);
  if (SoundManager* sound = SoundManager::Instance.get()) sound->Play_Sound(1, sound->Obj_Get);
  qb::Destroy(other->gameObject(), 0.5f);
}

void ScoreCheck::CountScore(int add) {
  Score += add;
  if (ScoreText) ScoreText->text = std::to_string(Score);
  // The number is already updated by now: a second point 0.1 s into a pulse shows at once but
  // starts no second tween.
  if (IsAnim) return;
  IsAnim = true;
  if (ScoreText) qb::Tween::ScaleTo(ScoreText->transform(), {ScoreTextScale.x, ScoreTextScale.y, 0}, 0.1f, 2, true);
  Invoke("CanPlayAnim", 0.21f);
}

void ScoreCheck::CanPlayAnim() { IsAnim = false; }

void ScoreCheck::SaveScore() {
  if (Score > qb::PlayerPrefs::GetInt(keys::BestScore)) qb::PlayerPrefs::SetInt(keys::BestScore, Score);
}

void ScoreCheck::DeleteScore() { Score = 0; }

}  // namespace quembly
