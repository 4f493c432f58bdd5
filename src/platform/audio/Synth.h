#pragma once
// A small additive synthesiser for making sound effects in code: tones with harmonic or bell-like
// partials, pitch glides, vibrato and filtered noise, each under a click-free envelope.
#include <cstdint>
#include <vector>

namespace qb {

// Frequency in Hz of a MIDI note number (69 is A4 at 440 Hz, 60 is middle C).
double NoteFrequency(double midiNote);

// Loudness over one tone's life: a raised-cosine rise from silence, an exponential fall towards the
// sustain level, and a raised-cosine fade that reaches silence exactly at the tone's end. Starting and
// ending at zero with no corner is what keeps a tone from clicking. When attack and release do not fit
// in the tone they shrink in proportion.
struct Envelope {
  double attack = 0.005;  // seconds from silence to the peak
  double decay = 0.1;     // seconds for the fall from the peak to cover 63% of the way to `sustain`; 0 holds the peak
  float sustain = 0.0f;   // level the fall settles at, relative to the peak
  double release = 0.03;  // seconds of the final fade
};

// An overtone of a tone, at `ratio` times its pitch (2, 3... for harmonics; other ratios ring like a bell).
struct Partial {
  double ratio = 2.0;
  float amplitude = 0.5f;  // relative to the fundamental
  double decay = 0.0;      // extra exponential fade in seconds, so upper partials die first; 0 for none
};

struct Tone {
  double start = 0.0;         // seconds from the start of the sound
  double duration = 0.1;      // seconds, release included
  double frequency = 440.0;   // Hz at the start
  double endFrequency = 0.0;  // Hz reached at the end by an even glide in pitch; 0 keeps `frequency`
  float gain = 0.5f;          // peak amplitude of the fundamental
  std::vector<Partial> partials{};
  double vibratoRate = 0.0;   // Hz
  double vibratoDepth = 0.0;  // cents either side
  float noise = 0.0f;         // amplitude of white noise under the same envelope
  double noiseCutoff = 0.0;   // Hz of a gentle low-pass on the noise; 0 leaves it white
  Envelope envelope{};
};

class Synth {
 public:
  // `seed` fixes the noise, so a sound comes out identical on every run.
  explicit Synth(int sampleRate = 44100, std::uint32_t seed = 1);

  void Add(const Tone& tone);

  // Mixes every tone into `seconds` of mono samples. Partials at or above the Nyquist frequency are left
  // out rather than folded back as harsh aliases. The last 3 ms fade out, so a tone cut by the end
  // cannot click. With `peak` > 0 the mix is scaled so its largest magnitude is exactly `peak`;
  // otherwise it is only limited to [-1, 1].
  std::vector<float> Render(double seconds, float peak = 0.0f) const;

  int SampleRate() const { return sampleRate_; }

 private:
  void RenderTone(const Tone& tone, std::uint32_t seed, std::vector<float>& out) const;

  int sampleRate_;
  std::uint32_t seed_;
  std::vector<Tone> tones_;
};

// Level of `envelope` at `t` seconds into a tone of `duration` seconds: 0 at both ends, 1 at most.
double EnvelopeLevel(const Envelope& envelope, double duration, double t);

}  // namespace qb
