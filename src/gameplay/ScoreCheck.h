#pragma once
// The score keeper, on the trigger volume where swallowed obstacles land. Each obstacle that
// arrives while the level is still going scores a point, plays the pick-up sound and is removed
// half a second later. The running score carries over scene reloads; a retry or giving up sets
// it back to 0. The best score is raised at a win when the running score beats it.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace qb {
class Text;
}

namespace quembly {

class ScoreCheck : public qb::Component {
 public:
  // Fields in the game's declaration order.
  static int Score;  // carried over
  qb::Ref<qb::Text> ScoreText;
  qb::Ref<qb::Text> BestScoreText;
  bool IsAnim = false;
  qb::Vector2 ScoreTextScale{1.3f, 1.3f};

  // Puts the volume on its own layer, the only one sunk obstacles still meet, and keeps falling
  // obstacles from meeting one another or the track's floor (common/Layers.h).
  void Awake() override;
  // Shows the running score and "BEST: " + the stored best score.
  void Start() override;
  // An obstacle arriving while the level is not over scores.
  void OnTriggerEnter(qb::Collider* other) override;

  // Adds `add` to the score and shows it; pulses the label unless a pulse began < 0.21 s ago.
  void CountScore(int add);
  // Clears the pulse guard; reached through the delayed call "CanPlayAnim".
  void CanPlayAnim();
  // Stores the running score as "BestScore" when it is strictly greater than the stored one.
  void SaveScore();
  // Sets the running score to 0; the labels show it from the next scene load.
  void DeleteScore();
};

}  // namespace quembly
