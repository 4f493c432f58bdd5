#pragma once
// A component that plays clips on its own voice of the audio device. A new Play restarts the
// clip on this source and cuts what it was playing; the sources of an object are found in
// component order with GetComponents<AudioSource>().
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"

namespace qb {

class AudioSource : public Component {
 public:
  std::shared_ptr<AudioClip> clip;
  float volume = 1.0f;
  bool playOnAwake = false;

  void Play();
  void PlayClip(std::shared_ptr<AudioClip> c) {
    clip = std::move(c);
    Play();
  }
  void Stop();
  bool isPlaying() const;
  // From now on this source sounds `c` `semitones` higher (AudioClip::Pitched) whenever it plays
  // it, and every other clip as it is: one source can carry a sound that climbs along a run and
  // others that must not. 0 plays `c` as it is again; a later call for another clip replaces this.
  void SetClipPitch(std::shared_ptr<AudioClip> c, int semitones);
  // The shift this source gives `c`: 0 unless it is the clip of the last SetClipPitch.
  int ClipPitch(const AudioClip* c) const { return c && c == pitchedClip_.get() ? pitchSemitones_ : 0; }
  // The voice on the device, or -1 before the source has one.
  int voice() const { return voice_; }

  void Awake() override;
  void OnDestroy() override;

 private:
  int voice_ = -1;
  AudioDevice* device_ = nullptr;
  std::shared_ptr<AudioClip> pitchedClip_;
  int pitchSemitones_ = 0;
};

// Hooks an audio device into the frame (its clock) and makes it the device audio sources use.
class AudioSystem : public EngineSystem {
 public:
  AudioSystem(Engine& engine, AudioDevice& device);
  ~AudioSystem() override;
  void AfterLateUpdate() override;
  // The device of the AudioSystem most recently made and still alive (the rule of
  // ServiceSlot.h), or nullptr (sources then stay silent).
  static AudioDevice* Device();

 private:
  Engine& engine_;
  AudioDevice& device_;
};

}  // namespace qb
