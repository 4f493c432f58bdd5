#pragma once
// What answers the end of a run, seen from outside the game controller: when the level ends lost
// (the runner hit an obstacle) the view shakes and a burst of bits flies off the runner; when it
// ends won, fireworks go up over the finish. It only watches the controller's flags and draws.
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace qb {
class AudioClip;
class AudioSource;
class GameObject;
class Transform;
}  // namespace qb

namespace quembly {

class RunEndFeedback : public qb::Component {
 public:
  qb::Ref<qb::Transform> finish;
  qb::Ref<qb::AudioSource> voice;  // the feedback's own source
  std::shared_ptr<qb::AudioClip> hitSound;
  std::shared_ptr<qb::AudioClip> fireworkSound;
  // Each rocket's pop a little higher or lower than the last, so a volley never sounds canned.
  std::vector<int> fireworkPitches{0, 3, -2, 5, 1};
  float shakeAmplitude = 0.22f;  // world units
  float shakeSeconds = 0.4f;
  int burstCount = 60;
  int fireworkCount = 5;  // rockets, one every fireworkEvery seconds
  float fireworkEvery = 0.22f;

  // What it has started, for those who check: the hit's burst and the finish's fireworks.
  bool hitShown() const { return hit_; }
  bool celebrationShown() const { return won_; }

  void Start() override;
  void LateUpdate() override;

 private:
  void Hit();
  void Celebrate();
  void Sound(const std::shared_ptr<qb::AudioClip>& clip, int semitones = 0);
  qb::Routine Fireworks();

  bool ended_ = false, hit_ = false, won_ = false;
};

}  // namespace quembly
