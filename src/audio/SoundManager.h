#pragma once
// The sound player of the play scene: every sound effect of the game is asked for here, and
// plays only while the "Sound" setting is on. Source 0 carries controls and prompts, source 1
// the sounds of play. Pick-ups can pour in many times a second, so one within 0.05 s of the
// last one that played is dropped.
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace quembly {

class SoundManager : public qb::Component {
 public:
  // Fields in the game's declaration order.
  static qb::Ref<SoundManager> Instance;
  std::vector<qb::Ref<qb::AudioSource>> Audio_Sources;
  std::shared_ptr<qb::AudioClip> Btn_Click;
  std::shared_ptr<qb::AudioClip> Obj_Get;
  std::shared_ptr<qb::AudioClip> Win;
  std::shared_ptr<qb::AudioClip> Loose1;
  std::shared_ptr<qb::AudioClip> Rate;
  bool _sound_running = false;

  // Registers as Instance and takes the audio sources of this object, in component order.
  void Awake() override;

  // Plays `clip` from its start on source `i` (cutting what that source played), if sound is on.
  // The pick-up clip `Obj_Get` is dropped while an earlier pick-up is less than 0.05 s old.
  // `i` must index Audio_Sources.
  void Play_Sound(int i, const std::shared_ptr<qb::AudioClip>& clip);
  // Ends the pick-up guard; reached through the delayed call "setfalse".
  void setfalse();

  // The device vibration, for `milliseconds`; the callers decide whether the setting allows it.
  static void Vibrate(int milliseconds = 100);
};

}  // namespace quembly
