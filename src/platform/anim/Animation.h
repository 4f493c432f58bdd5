#pragma once
// The animation player: a set of clips by name, one of which plays at a time on this object's
// tree. Playback advances in Update by the scaled frame time times `speed`, so a time scale of
// 0, a speed of 0 or a disabled component freezes the pose where it is.
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/ClipBinding.h"
#include "platform/engine/Component.h"

namespace qb {

class Animation : public Component {
 public:
  Animation() = default;
  // `defaultClip` becomes `clip` and is added to the set.
  explicit Animation(SharedClip defaultClip, bool autoPlay = true);

  SharedClip clip;                // the default clip, played by Play() and automatically
  bool playAutomatically = true;  // play `clip` at Start unless something already plays
  float speed = 1;                // playback speed multiplier

  // Adds a clip under its own name, or under `name`; a clip already held under that name is
  // replaced (a playing one goes on from the same time with the new data).
  void AddClip(SharedClip newClip);
  void AddClip(SharedClip newClip, std::string name);
  SharedClip GetClip(std::string_view name) const;  // nullptr if absent

  // Plays the clip called `name`. When that clip is already playing it goes on without
  // restarting; any other clip (or the same one after Stop or its end) starts from time 0 and
  // is posed at once. An unknown name is logged (once per name) and returns false.
  bool Play(std::string_view name);
  // Plays the default clip `clip` (added to the set when needed); false when there is none.
  bool Play();
  // Stops playback and rewinds; the pose stays as it was last sampled.
  void Stop();

  bool isPlaying() const { return playing_; }
  bool IsPlaying(std::string_view name) const;
  // Name of the clip playing, or of the last one played; empty before any.
  std::string_view playingClip() const;
  // Seconds of playback since the current clip started, not wrapped (0 once stopped).
  double time() const { return time_; }

  void Start() override;
  void Update() override;

 private:
  struct Entry {
    std::string name;
    SharedClip clip;
    ClipBinding binding;  // made on first play
  };
  Entry* Find(std::string_view name);
  const Entry* Find(std::string_view name) const;
  void Sample(Entry& e);

  std::vector<Entry> clips_;
  std::vector<std::string> reportedMissing_;
  int current_ = -1;
  bool playing_ = false;
  double time_ = 0;
};

}  // namespace qb
