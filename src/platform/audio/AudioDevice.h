#pragma once
// The sound output that the engine's audio sources play through.
//
// A voice is one audio source's channel: it plays one clip at a time, and a new Play on it cuts what it
// was playing. The engine creates a voice per audio source. Every call is made on the main thread;
// backends that mix on another thread keep that thread's state to themselves.
#include <memory>

#include "platform/audio/AudioClip.h"

namespace qb {

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  // A new idle voice at full volume. Ids are small non-negative integers; a destroyed voice's id is
  // handed out again.
  virtual int CreateVoice() = 0;
  // Stops the voice and frees its id.
  virtual void DestroyVoice(int voice) = 0;

  // Starts `clip` from its beginning on `voice`, cutting whatever the voice was playing. The device
  // keeps the clip alive for as long as the voice holds it. A null or empty clip only stops the voice.
  virtual void Play(int voice, std::shared_ptr<AudioClip> clip) = 0;
  // Silences the voice at once; nothing happens to an idle voice.
  virtual void Stop(int voice) = 0;
  // Whether the voice is still sounding its clip. Muting does not end playback.
  virtual bool IsPlaying(int voice) const = 0;

  // The voice's volume, 0 to 1 (clamped); kept across plays.
  virtual void SetVolume(int voice, float volume) = 0;
  // Master mute: every voice goes silent but plays on, so unmuting resumes mid-clip.
  virtual void SetMuted(bool muted) = 0;
  virtual bool Muted() const = 0;

  // Converts `clip` to the device's format now, so that its first play costs no work.
  virtual void Prepare(AudioClip& clip) {}
  // Called once a frame with real (unscaled) seconds; backends that mix on their own clock ignore it.
  virtual void Update(double realSeconds) {}
};

}  // namespace qb
