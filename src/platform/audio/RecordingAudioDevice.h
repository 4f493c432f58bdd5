#pragma once
// The null audio backend: plays nothing, remembers everything. Tests and headless runs use it to
// see which clip each voice was asked to play, and when.
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioDevice.h"

namespace qb {

enum class AudioEventKind {
  Play,  // a clip started on a voice
  Stop,  // Stop() silenced a playing voice
  Cut,   // a new Play on a playing voice ended its clip
  End,   // the clip ran to its end (seen by Update)
};

struct AudioEvent {
  AudioEventKind kind = AudioEventKind::Play;
  int voice = -1;
  std::string clip;    // the clip that started or ended
  int play = 0;        // which Play this belongs to: 1 for the device's first, 2 for the next...
  bool muted = false;  // Play only: the device was muted when it started
  int semitones = 0;   // how far the clip was pitched (AudioClip::Semitones)

  bool operator==(const AudioEvent&) const = default;
};

class RecordingAudioDevice final : public AudioDevice {
 public:
  int CreateVoice() override;
  void DestroyVoice(int voice) override;
  void Play(int voice, std::shared_ptr<AudioClip> clip) override;
  void Stop(int voice) override;
  // True from Play until Stop, a cut, or Update having run past the clip's length.
  bool IsPlaying(int voice) const override;
  void SetVolume(int voice, float volume) override;
  void SetMuted(bool muted) override { muted_ = muted; }
  bool Muted() const override { return muted_; }
  // Moves every playing voice on by `realSeconds`; clips that reach their end record an End.
  void Update(double realSeconds) override;

  // Every event in order since construction or the last ClearEvents.
  const std::vector<AudioEvent>& Events() const { return events_; }
  void ClearEvents() { events_.clear(); }
  // Plays recorded since construction (never cleared), and those of clips named `clip`.
  int PlayCount() const { return plays_; }
  int PlayCount(std::string_view clip) const;
  // Name of the clip the voice is sounding; empty when idle.
  std::string CurrentClip(int voice) const;
  float Volume(int voice) const;

 private:
  struct Voice {
    bool alive = false;
    std::shared_ptr<AudioClip> clip;  // set while playing
    int play = 0;
    double position = 0.0;
    float volume = 1.0f;
  };
  bool Valid(int voice) const;
  void End(Voice& v, int id, AudioEventKind kind);

  std::vector<Voice> voices_;
  std::vector<AudioEvent> events_;
  std::vector<std::string> playedClips_;  // one name per Play, for PlayCount
  int plays_ = 0;
  bool muted_ = false;
};

}  // namespace qb
