#pragma once
// A sound an audio source can play: named samples, plus copies in each device format asked for.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/AudioFormat.h"

namespace qb {

class AudioClip {
 public:
  // An empty clip: no frames, nothing to play.
  AudioClip() = default;
  AudioClip(AudioClip&&) = default;
  AudioClip& operator=(AudioClip&&) = default;
  // Copies would double every converted buffer without need; share clips through a shared_ptr instead.
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  // Decodes WAV bytes (see ParseWav). Malformed input is logged with the clip's name and gives an
  // empty clip that keeps the name.
  static AudioClip FromWav(std::string name, std::span<const std::uint8_t> wav);

  // Takes interleaved samples in [-1, 1] (values outside are clamped, NaN becomes silence).
  // `channels` is 1 or 2 and divides samples.size(); `sampleRate` is positive.
  static AudioClip FromSamples(std::string name, std::vector<float> samples, int sampleRate, int channels);

  const std::string& Name() const { return name_; }
  bool Empty() const { return samples_.empty(); }
  int SampleRate() const { return sampleRate_; }
  int Channels() const { return channels_; }
  std::size_t FrameCount() const { return channels_ > 0 ? samples_.size() / static_cast<std::size_t>(channels_) : 0; }
  double LengthSeconds() const { return sampleRate_ > 0 ? static_cast<double>(FrameCount()) / sampleRate_ : 0.0; }
  // The clip's own samples, interleaved, at its own rate.
  std::span<const float> Samples() const { return samples_; }

  // The clip encoded in `format` (resampled and remapped to its channels as needed). Converted on the
  // first call for a format and kept for the clip's lifetime at an address that never changes, so a
  // mixer thread may read the bytes while the clip lives, whatever other formats are asked for later.
  // Empty for an empty clip or when conversion fails (logged).
  std::span<const std::uint8_t> DeviceSamples(const AudioFormat& format);

  // The same sound `semitones` higher (lower when negative), and as much shorter (longer): the
  // samples told to play at a rate 2^(semitones/12) times the clip's, which the device's
  // conversion turns into pitch. Made on the first ask and kept with the clip; it has the clip's
  // name. Null for an empty clip or for 0, which is the clip itself.
  std::shared_ptr<AudioClip> Pitched(int semitones);
  // How far this clip is shifted from the one it was made from by Pitched; 0 for an original.
  int Semitones() const { return semitones_; }

 private:
  std::string name_;
  int sampleRate_ = 0;
  int channels_ = 0;
  std::vector<float> samples_;
  std::map<AudioFormat, std::vector<std::uint8_t>> converted_;
  int semitones_ = 0;
  std::map<int, std::shared_ptr<AudioClip>> pitched_;
};

}  // namespace qb
