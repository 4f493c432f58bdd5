/*
 * Builds mono sound effects by summing tones into a float buffer. Add only queues a tone; Render
 * walks the queue, has RenderTone add each one into the shared buffer under its envelope, then
 * fades the end and scales the mix once. Render changes no member, so rendering the same queue
 * again gives the same samples.
 */
#include "platform/audio/Synth.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace qb {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kEndFadeSeconds = 0.003;

// xorshift32: tiny, fast and the same everywhere.
struct Noise {
  std::uint32_t state;
  // A zero state would stay zero for ever under xorshift, so seed 0 is replaced.
  explicit Noise(std::uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
  float Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Dividing by 2^31 maps a state of 2147483648 to 0 and keeps the range at about -1 to 1.
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
  }
};

}  // namespace

double NoteFrequency(double midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69.0) / 12.0); }

double EnvelopeLevel(const Envelope& e, double duration, double t) {
  if (duration <= 0.0 || t <= 0.0 || t >= duration) return 0.0;
  double attack = std::max(0.0, e.attack);
  double release = std::max(0.0, e.release);
  // With attack 0.1, release 0.3 and duration 0.2 the scale is 0.5, giving 0.05 and 0.15, which
  // just fill the tone.
  if (attack + release > duration) {
    const double scale = duration / (attack + release);
    attack *= scale;
    release *= scale;
  }
  double level = 1.0;
  if (t < attack) level *= 0.5 - 0.5 * std::cos(std::numbers::pi * t / attack);
  if (e.decay > 0.0 && t > attack) level *= e.sustain + (1.0 - e.sustain) * std::exp(-(t - attack) / e.decay);
  const double releaseStart = duration - release;
  if (t > releaseStart && release > 0.0) level *= 0.5 + 0.5 * std::cos(std::numbers::pi * (t - releaseStart) / release);
  return level;
}

Synth::Synth(int sampleRate, std::uint32_t seed) : sampleRate_(sampleRate), seed_(seed) { assert(sampleRate > 0); }

void Synth::Add(const Tone& tone) {
  assert(tone.duration > 0.0 && tone.frequency > 0.0 && tone.endFrequency >= 0.0);
  tones_.push_back(tone);
}

void Synth::RenderTone(const Tone& tone, std::uint32_t seed, std::vector<float>& out) const {
  const double rate = sampleRate_;
  const double nyquist = rate / 2.0;
  const double endFrequency = tone.endFrequency > 0.0 ? tone.endFrequency : tone.frequency;
  // The highest pitch the tone can reach, vibrato included; testing partials against it means that
  // none crosses the Nyquist frequency midway.
  const double highest = std::max(tone.frequency, endFrequency) * std::pow(2.0, tone.vibratoDepth / 1200.0);

  // Every partial keeps its own phase: a shared one, wrapped, would jump for ratios that are not whole.
  struct Voice {
    double ratio;
    double amplitude;
    double decay;
    double phase = 0.0;  // in cycles
  };
  std::vector<Voice> voices;
  voices.push_back({1.0, 1.0, 0.0});
  for (const Partial& p : tone.partials)
    if (p.ratio > 0.0 && highest * p.ratio < nyquist) voices.push_back({p.ratio, p.amplitude, p.decay});
  // The fundamental was pushed first, so it is the front entry.
  if (highest >= nyquist) voices.erase(voices.begin());

  const auto first = static_cast<std::size_t>(std::max(0.0, std::ceil(tone.start * rate)));
  // Clipped to the buffer; a tone that starts past the end gives first >= last and adds nothing.
  const auto last = std::min(out.size(), static_cast<std::size_t>(std::ceil((tone.start + tone.duration) * rate)));
  // One-pole low-pass coefficient for the noise.
  const double noiseAlpha = tone.noiseCutoff > 0.0 ? 1.0 - std::exp(-kTwoPi * tone.noiseCutoff / rate) : 1.0;
  Noise noise(seed);
  double noiseState = 0.0;
  // Interpolating the logarithm makes the glide even in pitch: from 440 to 880 Hz the midpoint is
  // about 622 Hz, not 660.
  const double glide = std::log(endFrequency / tone.frequency);
  for (std::size_t i = first; i < last; ++i) {
    const double t = i / rate - tone.start;
    const double level = EnvelopeLevel(tone.envelope, tone.duration, t);
    double frequency = tone.frequency * std::exp(glide * std::clamp(t / tone.duration, 0.0, 1.0));
    if (tone.vibratoRate > 0.0 && tone.vibratoDepth > 0.0)
      frequency *= std::pow(2.0, tone.vibratoDepth / 1200.0 * std::sin(kTwoPi * tone.vibratoRate * t));
    double value = 0.0;
    for (Voice& v : voices) {
      double a = v.amplitude;
      if (v.decay > 0.0) a *= std::exp(-t / v.decay);
      value += a * std::sin(kTwoPi * v.phase);
      v.phase += frequency * v.ratio / rate;
      v.phase -= std::floor(v.phase);
    }
    value *= tone.gain;
    if (tone.noise > 0.0f) {
      noiseState += noiseAlpha * (noise.Next() - noiseState);
      value += tone.noise * noiseState;
    }
    out[i] += static_cast<float>(value * level);
  }
}

std::vector<float> Synth::Render(double seconds, float peak) const {
  assert(seconds >= 0.0);
  std::vector<float> out(static_cast<std::size_t>(std::llround(seconds * sampleRate_)), 0.0f);
  // Each tone's seed is offset by its index, so two noisy tones do not share one noise sequence.
  for (std::size_t i = 0; i < tones_.size(); ++i)
    RenderTone(tones_[i], seed_ + static_cast<std::uint32_t>(i) * 0x9E3779B9u, out);

  // At 44100 Hz this is 132 samples, and the very last one is multiplied by 0.
  const auto fade = std::min(out.size(), static_cast<std::size_t>(kEndFadeSeconds * sampleRate_));
  for (std::size_t k = 0; k < fade; ++k) out[out.size() - 1 - k] *= static_cast<float>(k) / static_cast<float>(fade);

  // Measured after the fade, so the peak is that of the samples returned. A largest value of 2
  // with peak 0.5 gives a scale of 0.25; a silent mix is left alone.
  float largest = 0.0f;
  for (float s : out) largest = std::max(largest, std::abs(s));
  float scale = 1.0f;
  if (peak > 0.0f && largest > 0.0f)
    scale = peak / largest;
  else if (largest > 1.0f)
    scale = 1.0f / largest;
  if (scale != 1.0f)
    for (float& s : out) s *= scale;
  return out;
}

}  // namespace qb
