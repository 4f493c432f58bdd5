#pragma once
// What answers a swallow, on top of the score keeper's own point: a "+N" rising from the hole
// (swallows close together add to the same one), a combo word for a quick run of swallows, and
// the pick-up sound climbing a scale along the run. It only watches the running score and draws;
// it never touches the score, the timing or the flow of a level.
//
// A run is a string of swallows each at most `comboGap` after the one before. The pick-up climbs
// one step of a major scale per pick-up that can be heard (the sound player drops one within
// 0.05 s of the last), from the root up to an octave, and drops back to the root when the run
// ends.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace qb {
class AudioClip;
class AudioSource;
class GameObject;
class Text;
class Transform;
}  // namespace qb

namespace quembly {

struct ComboWord {
  int swallows = 0;  // shown when a run reaches this many
  std::string word;
};

class SwallowFeedback : public qb::Component {
 public:
  qb::Ref<qb::GameObject> layer;  // a full-screen UI object the labels go on
  qb::Ref<qb::Transform> hole;
  qb::Ref<qb::AudioSource> voice;  // the feedback's own source, for the combo's sound
  std::shared_ptr<qb::AudioClip> comboSound;
  float comboGap = 0.8f;     // seconds
  float mergeWindow = 0.3f;  // swallows this close add to the last "+N"
  std::vector<ComboWord> words{{6, "Nice!"}, {12, "Great!"}, {20, "Awesome!"}, {30, "Amazing!"}};
  int repeatEvery = 15;  // past the last word, it comes again every this many swallows
  std::vector<int> pickupScale{0, 2, 4, 5, 7, 9, 11, 12};  // semitones

  // The run so far (0 when none), the step of the scale the next pick-up sounds at, and the last
  // combo word shown (empty before the first).
  int combo() const { return combo_; }
  int pickupStep() const { return step_; }
  const std::string& lastWord() const { return lastWord_; }

  void Start() override;
  void Update() override;

 private:
  void Swallowed(int count);
  void ShowPlus();
  void ShowWord(const std::string& word);
  void SetPickupPitch();
  qb::Vector2 HoleOnCanvas() const;

  int seenScore_ = 0;
  int combo_ = 0;
  int step_ = 0;
  double lastSwallow_ = -1e9, lastStep_ = -1e9;
  int plusCount_ = 0;
  qb::Ref<qb::Text> plus_;
  double plusBorn_ = -1e9;
  std::string lastWord_;
};

}  // namespace quembly
