/*
 * Turns WAV bytes or raw floats into a clip, and the clip into the bytes a sound device consumes.
 * Samples are cleaned once on entry and kept as interleaved floats at their own rate.
 * DeviceSamples resamples them if the rates differ, then maps channels and encodes frame by frame,
 * caching the result per format. Pitched builds on the same path: it relabels the samples with
 * another rate and leaves the pitch change to that later resampling.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include <SDL2/SDL_audio.h>
#include <SDL2/SDL_error.h>

#include "platform/audio/WavFile.h"
#include "platform/log/Log.h"

namespace qb {
namespace {

// NaN is tested first because std::clamp would hand it back unchanged, all its comparisons being
// false.
float Sanitise(float s) { return std::isnan(s) ? 0.0f : std::clamp(s, -1.0f, 1.0f); }

// Sample-rate change through SDL's resampler, channels kept. Empty on failure (logged).
std::vector<float> Resample(const std::string& name, const std::vector<float>& in, int channels, int fromRate,
                            int toRate) {
  SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(channels), fromRate, AUDIO_F32SYS,
                                               static_cast<Uint8>(channels), toRate);
  if (!stream) {
    Log::Errorf("audio: cannot resample clip '{}' from {} Hz to {} Hz: {}", name, fromRate, toRate, SDL_GetError());
    return {};
  }
  // Even after a flush SDL's stream holds back the last stretch of its filter's input, which would cut
  // the clip's tail off mid-fade. Trailing silence pushes all of the clip through; it is trimmed after.
  const std::size_t frames = in.size() / static_cast<std::size_t>(channels);
  // A tenth of a second at the source rate, but at least 4096 frames: 44100 Hz gives 4410, 22050
  // Hz gives 4096.
  const std::size_t padFrames = static_cast<std::size_t>(std::max(fromRate / 10, 4096));
  std::vector<float> padded(in);
  padded.resize((frames + padFrames) * static_cast<std::size_t>(channels), 0.0f);
  // The clip's own length at the new rate, without the padding: 22050 frames going from 44100 to
  // 48000 Hz become 24000. Rounding up keeps a fractional last frame.
  const auto wantFrames = static_cast<std::size_t>(std::ceil(static_cast<double>(frames) * toRate / fromRate));

  std::vector<float> out;
  if (SDL_AudioStreamPut(stream, padded.data(), static_cast<int>(padded.size() * sizeof(float))) == 0 &&
      SDL_AudioStreamFlush(stream) == 0) {
    const int available = SDL_AudioStreamAvailable(stream);
    out.resize(static_cast<std::size_t>(available) / sizeof(float));
    const int got = SDL_AudioStreamGet(stream, out.data(), static_cast<int>(out.size() * sizeof(float)));
    out.resize(got > 0 ? static_cast<std::size_t>(got) / sizeof(float) : 0);
    // Cuts off the resampled padding, or fills with silence if the stream gave fewer frames than
    // expected.
    out.resize(wantFrames * static_cast<std::size_t>(channels), 0.0f);
  } else {
    Log::Errorf("audio: resampling clip '{}' failed: {}", name, SDL_GetError());
  }
  SDL_FreeAudioStream(stream);
  return out;
}

// Value for output channel `c` of a frame: mono feeds the first two outputs, stereo feeds them in
// order or is averaged into a mono output; surround outputs beyond the front pair stay silent.
float ChannelValue(const float* frame, int fromChannels, int toChannels, int c) {
  if (fromChannels == 1) return c < 2 ? frame[0] : 0.0f;
  if (toChannels == 1) return 0.5f * (frame[0] + frame[1]);
  return c < 2 ? frame[c] : 0.0f;
}

template <typename T>
void Store(std::uint8_t* out, T value) {
  // Copied bytewise because `out` points into a byte buffer, which must not be written through a T
  // pointer.
  std::memcpy(out, &value, sizeof(T));
}

void EncodeSample(float s, SampleFormat format, std::uint8_t* out) {
  switch (format) {
    case SampleFormat::U8:
      // Unsigned 8-bit is centred on 128: -1 gives 0, 0 gives 128, and 1 would give 256, so it is
      // clamped to 255.
      Store(out, static_cast<std::uint8_t>(std::clamp(std::nearbyint(s * 128.0f) + 128.0f, 0.0f, 255.0f)));
      break;
    case SampleFormat::S8:
      Store(out, static_cast<std::int8_t>(std::clamp(std::nearbyint(s * 128.0f), -128.0f, 127.0f)));
      break;
    case SampleFormat::S16:
      // The positive end has one step less than the negative: 1.0 scales to 32768 and is clamped
      // to 32767, while -1.0 fits exactly.
      Store(out, static_cast<std::int16_t>(std::clamp(std::nearbyint(s * 32768.0f), -32768.0f, 32767.0f)));
      break;
    case SampleFormat::S32:
      // Worked in double because float cannot hold 2147483647; it would round up to 2147483648 and
      // overflow the cast.
      Store(out, static_cast<std::int32_t>(
                     std::clamp(std::nearbyint(static_cast<double>(s) * 2147483648.0), -2147483648.0, 2147483647.0)));
      break;
    case SampleFormat::F32:
      Store(out, s);
      break;
  }
}

}  // namespace

AudioClip AudioClip::FromWav(std::string name, std::span<const std::uint8_t> wav) {
  std::string why;
  std::optional<WavData> data = ParseWav(wav, &why);
  if (!data) {
    Log::Errorf("audio: clip '{}' is not a usable WAV file: {}", name, why);
    AudioClip empty;
    empty.name_ = std::move(name);
    return empty;
  }
  return FromSamples(std::move(name), std::move(data->samples), data->sampleRate, data->channels);
}

AudioClip AudioClip::FromSamples(std::string name, std::vector<float> samples, int sampleRate, int channels) {
  assert(channels == 1 || channels == 2);
  assert(sampleRate > 0);
  assert(samples.size() % static_cast<std::size_t>(channels) == 0);
  AudioClip clip;
  clip.name_ = std::move(name);
  clip.sampleRate_ = sampleRate;
  clip.channels_ = channels;
  for (float& s : samples) s = Sanitise(s);
  clip.samples_ = std::move(samples);
  return clip;
}

std::span<const std::uint8_t> AudioClip::DeviceSamples(const AudioFormat& format) {
  assert(format.sampleRate > 0 && format.channels > 0);
  if (Empty()) return {};
  // Map nodes do not move when other formats are added, so spans returned earlier keep pointing at
  // the same bytes.
  if (auto it = converted_.find(format); it != converted_.end()) return it->second;

  std::vector<float> resampled;
  // Points at the clip's own samples unless the rate differs, which saves a copy.
  const std::vector<float>* source = &samples_;
  if (format.sampleRate != sampleRate_) {
    resampled = Resample(name_, samples_, channels_, sampleRate_, format.sampleRate);
    if (resampled.empty()) return {};  // not kept: a later call may try again
    source = &resampled;
  }
  const std::size_t frames = source->size() / static_cast<std::size_t>(channels_);
  const int sampleBytes = BytesPerSample(format.sampleFormat);
  std::vector<std::uint8_t> bytes(frames * static_cast<std::size_t>(format.BytesPerFrame()));
  std::uint8_t* out = bytes.data();
  for (std::size_t f = 0; f < frames; ++f) {
    const float* frame = source->data() + f * static_cast<std::size_t>(channels_);
    // Cleaned again because resampling can overshoot the -1..1 range, and the F32 encoding does no
    // clamping of its own.
    for (int c = 0; c < format.channels; ++c, out += sampleBytes)
      EncodeSample(Sanitise(ChannelValue(frame, channels_, format.channels, c)), format.sampleFormat, out);
  }
  return converted_.emplace(format, std::move(bytes)).first->second;
}

std::shared_ptr<AudioClip> AudioClip::Pitched(int semitones) {
  if (semitones == 0 || Empty()) return nullptr;
  // The first ask for a shift creates a null slot here, which is filled below; later asks share
  // the same clip.
  auto& slot = pitched_[semitones];
  if (!slot) {
    // Twelve semitones up give a ratio of 2, so a 44100 Hz clip is labelled 88200 Hz. Converted
    // for a 44100 Hz device it has half as many frames and sounds an octave higher.
    const double ratio = std::pow(2.0, semitones / 12.0);
    const int rate = std::max(1, static_cast<int>(std::lround(sampleRate_ * ratio)));
    slot = std::make_shared<AudioClip>(FromSamples(name_, samples_, rate, channels_));
    // Added to this clip's own shift so that chained calls add up: Pitched(3) on a clip already at
    // 2 reports 5.
    slot->semitones_ = semitones_ + semitones;
  }
  return slot;
}

}  // namespace qb
