#include "content/Sounds.h"

#include "platform/audio/Synth.h"
#include "platform/audio/WavFile.h"
#include "platform/log/Log.h"

namespace quembly {
namespace {

using qb::Envelope;
using qb::NoteFrequency;
using qb::Partial;
using qb::Synth;
using qb::Tone;

constexpr int kRate = 44100;

// A soft pop: a quick downward pitch drop with a breath of filtered noise for the touch.
std::vector<float> BtnClick() {
  Synth s(kRate, 11);
  s.Add({.duration = 0.06,
         .frequency = 880,
         .endFrequency = 330,
         .gain = 1.0f,
         .partials = {{2.0, 0.25f, 0.015}},
         .envelope = {.attack = 0.002, .decay = 0.018, .sustain = 0.0f, .release = 0.02}});
  s.Add({.duration = 0.012,
         .frequency = 1000,
         .gain = 0.0f,
         .noise = 0.3f,
         .noiseCutoff = 3000,
         .envelope = {.attack = 0.001, .decay = 0.004, .sustain = 0.0f, .release = 0.004}});
  return s.Render(0.06, 0.45f);
}

// Something dropping into the hole: a soft low gulp under two bright notes a fifth apart, with a
// breath of air as it goes. It is short and fades fully, so back-to-back pick-ups stay clean; the
// run of swallows plays it climbing a scale.
std::vector<float> ObjGet() {
  Synth s(kRate, 12);
  s.Add({.duration = 0.07,
         .frequency = 240,
         .endFrequency = 110,
         .gain = 0.3f,
         .envelope = {.attack = 0.002, .decay = 0.03, .sustain = 0.0f, .release = 0.03}});
  s.Add({.duration = 0.03,
         .frequency = 1000,
         .gain = 0.0f,
         .noise = 0.12f,
         .noiseCutoff = 2500,
         .envelope = {.attack = 0.003, .decay = 0.01, .sustain = 0.0f, .release = 0.012}});
  s.Add({.start = 0.01,
         .duration = 0.05,
         .frequency = NoteFrequency(84),
         .endFrequency = NoteFrequency(84.8),
         .gain = 0.5f,
         .partials = {{2.0, 0.3f, 0.03}, {3.0, 0.12f, 0.02}},
         .envelope = {.attack = 0.003, .decay = 0.03, .sustain = 0.3f, .release = 0.015}});
  s.Add({.start = 0.045,
         .duration = 0.085,
         .frequency = NoteFrequency(91),
         .gain = 0.5f,
         .partials = {{2.0, 0.25f, 0.03}, {3.0, 0.1f, 0.02}},
         .envelope = {.attack = 0.003, .decay = 0.04, .sustain = 0.0f, .release = 0.03}});
  return s.Render(0.13, 0.55f);
}

// A major arpeggio climbing to a ringing chord with a little shimmer on top.
std::vector<float> Win() {
  Synth s(kRate, 13);
  const std::vector<Partial> pluck = {{2.0, 0.35f, 0.15}, {3.0, 0.15f, 0.1}, {4.0, 0.08f, 0.06}};
  const double steps[] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i)
    s.Add({.start = 0.1 * i,
           .duration = 0.4,
           .frequency = NoteFrequency(steps[i]),
           .gain = 0.4f,
           .partials = pluck,
           .envelope = {.attack = 0.004, .decay = 0.15, .sustain = 0.25f, .release = 0.12}});
  for (double note : {84.0, 88.0, 91.0})
    s.Add({.start = 0.42,
           .duration = 0.78,
           .frequency = NoteFrequency(note),
           .gain = 0.3f,
           .partials = {{2.0, 0.3f, 0.2}, {3.0, 0.1f, 0.1}},
           .vibratoRate = 5.5,
           .vibratoDepth = 12,
           .envelope = {.attack = 0.01, .decay = 0.35, .sustain = 0.2f, .release = 0.3}});
  s.Add({.start = 0.42,
         .duration = 0.4,
         .frequency = NoteFrequency(96),
         .gain = 0.1f,
         .envelope = {.attack = 0.005, .decay = 0.12, .sustain = 0.0f, .release = 0.1}});
  return s.Render(1.2, 0.7f);
}

// "Aww": two falling, reedy notes, the second sagging further with a wobble.
std::vector<float> Loose1() {
  Synth s(kRate, 14);
  const std::vector<Partial> reed = {{2.0, 0.5f, 0.0}, {3.0, 0.3f, 0.0}, {4.0, 0.15f, 0.0}, {5.0, 0.08f, 0.0}};
  s.Add({.duration = 0.32,
         .frequency = NoteFrequency(67),
         .endFrequency = NoteFrequency(66),
         .gain = 0.5f,
         .partials = reed,
         .envelope = {.attack = 0.02, .decay = 0.25, .sustain = 0.6f, .release = 0.06}});
  s.Add({.start = 0.3,
         .duration = 0.5,
         .frequency = NoteFrequency(64),
         .endFrequency = NoteFrequency(60),
         .gain = 0.5f,
         .partials = reed,
         .vibratoRate = 6,
         .vibratoDepth = 25,
         .envelope = {.attack = 0.02, .decay = 0.35, .sustain = 0.5f, .release = 0.2}});
  return s.Render(0.8, 0.6f);
}

// A run of small bells, high and quick, each left to ring out.
std::vector<float> Rate() {
  Synth s(kRate, 15);
  const std::vector<Partial> bell = {{2.0, 0.3f, 0.12}, {2.76, 0.25f, 0.08}, {5.4, 0.1f, 0.04}};
  const double notes[] = {88, 95, 100, 104};
  const float gains[] = {0.35f, 0.3f, 0.28f, 0.25f};
  for (int i = 0; i < 4; ++i) {
    const double start = 0.045 * i;
    s.Add({.start = start,
           .duration = 0.5 - start,
           .frequency = NoteFrequency(notes[i]),
           .gain = gains[i],
           .partials = bell,
           .envelope = {.attack = 0.002, .decay = 0.12, .sustain = 0.0f, .release = 0.08}});
  }
  return s.Render(0.5, 0.55f);
}

// The runner hitting a block: a crunch of noise, a heavy thud falling away under it and a short
// hollow clank on top, so it lands as a knock before the "aww".
std::vector<float> Hit() {
  Synth s(kRate, 16);
  s.Add({.duration = 0.1,
         .frequency = 1000,
         .gain = 0.0f,
         .noise = 0.5f,
         .noiseCutoff = 1800,
         .envelope = {.attack = 0.001, .decay = 0.03, .sustain = 0.0f, .release = 0.04}});
  s.Add({.duration = 0.28,
         .frequency = 130,
         .endFrequency = 45,
         .gain = 0.6f,
         .partials = {{2.0, 0.3f, 0.05}},
         .envelope = {.attack = 0.002, .decay = 0.09, .sustain = 0.0f, .release = 0.1}});
  s.Add({.start = 0.005,
         .duration = 0.16,
         .frequency = 310,
         .gain = 0.18f,
         .partials = {{2.76, 0.4f, 0.04}, {5.4, 0.2f, 0.02}},
         .envelope = {.attack = 0.001, .decay = 0.04, .sustain = 0.0f, .release = 0.06}});
  return s.Render(0.32, 0.7f);
}

// A combo word: a quick glittering run up a major triad to a held top note with a shimmer.
std::vector<float> Combo() {
  Synth s(kRate, 17);
  const std::vector<Partial> glass = {{2.0, 0.3f, 0.1}, {3.0, 0.15f, 0.06}, {4.2, 0.08f, 0.04}};
  const double notes[] = {79, 83, 86, 91};
  for (int i = 0; i < 4; ++i)
    s.Add({.start = 0.04 * i,
           .duration = i == 3 ? 0.3 : 0.12,
           .frequency = NoteFrequency(notes[i]),
           .gain = 0.35f,
           .partials = glass,
           .vibratoRate = i == 3 ? 7.0 : 0.0,
           .vibratoDepth = i == 3 ? 10.0 : 0.0,
           .envelope = {.attack = 0.003, .decay = 0.08, .sustain = 0.2f, .release = 0.08}});
  s.Add({.start = 0.12,
         .duration = 0.3,
         .frequency = 1000,
         .gain = 0.0f,
         .noise = 0.05f,
         .noiseCutoff = 9000,
         .envelope = {.attack = 0.02, .decay = 0.1, .sustain = 0.0f, .release = 0.1}});
  return s.Render(0.46, 0.6f);
}

// A rocket bursting over the finish: a dull pop, then a crackle of tiny sparks dying away.
std::vector<float> Firework() {
  Synth s(kRate, 18);
  s.Add({.duration = 0.09,
         .frequency = 160,
         .endFrequency = 70,
         .gain = 0.45f,
         .noise = 0.35f,
         .noiseCutoff = 1200,
         .envelope = {.attack = 0.002, .decay = 0.03, .sustain = 0.0f, .release = 0.04}});
  // The sparks at fixed, uneven times, so the crackle is the same on every run.
  const double sparks[] = {0.08, 0.11, 0.125, 0.16, 0.19, 0.205, 0.25, 0.29, 0.3, 0.35, 0.41, 0.47};
  float gain = 0.3f;
  for (double t : sparks) {
    s.Add({.start = t,
           .duration = 0.012,
           .frequency = 1000,
           .gain = 0.0f,
           .noise = gain,
           .noiseCutoff = 7000,
           .envelope = {.attack = 0.0005, .decay = 0.003, .sustain = 0.0f, .release = 0.004}});
    gain *= 0.9f;
  }
  return s.Render(0.52, 0.6f);
}

}  // namespace

std::vector<std::uint8_t> SoundWav(std::string_view name) {
  std::vector<float> samples;
  if (name == "Btn_Click")
    samples = BtnClick();
  else if (name == "Obj_Get")
    samples = ObjGet();
  else if (name == "Win")
    samples = Win();
  else if (name == "Loose1")
    samples = Loose1();
  else if (name == "Rate")
    samples = Rate();
  else if (name == "Hit")
    samples = Hit();
  else if (name == "Combo")
    samples = Combo();
  else if (name == "Firework")
    samples = Firework();
  else {
    qb::Log::Errorf("sounds: no sound is named '{}'", name);
    return {};
  }
  return qb::EncodeWav16(samples, kRate, 1);
}

std::vector<NamedSound> AllSoundWavs() {
  std::vector<NamedSound> all;
  for (std::string_view name : kSoundNames) all.push_back({std::string(name), SoundWav(name)});
  return all;
}

}  // namespace quembly
