/*
 * Renders tones through Synth and measures the samples that come out: pitch by zero crossings,
 * level by peak, and clicks by the largest step between neighbouring samples. Most tests add
 * tones, render a number of seconds and compare the result with a value worked out from the tone's
 * own settings. Note frequencies and envelope levels are checked on their own, without rendering.
 */
#include "platform/audio/Synth.h"

#include <numbers>

#include <gtest/gtest.h>

#include "platform/audio/AudioTestSignals.h"

namespace qb {
namespace {

constexpr int kRate = 44100;

// Note 69 is 440 Hz, and twelve notes up doubles it. Notes 72 and 67 lie five apart, a ratio of
// 2^(5/12), about 1.335.
TEST(Synth, NoteFrequenciesFollowEqualTemperament) {
  EXPECT_DOUBLE_EQ(NoteFrequency(69), 440.0);
  EXPECT_DOUBLE_EQ(NoteFrequency(81), 880.0);
  EXPECT_NEAR(NoteFrequency(60), 261.6256, 1e-4);
  EXPECT_NEAR(NoteFrequency(72) / NoteFrequency(67), std::pow(2.0, 5.0 / 12.0), 1e-12);
}

// Times are in seconds from the start of the tone, and t may lie beyond duration, where the level
// must be 0.
struct EnvelopeCase {
  const char* name;
  Envelope envelope;
  double duration;
  double t;
  double level;
};

class EnvelopeLevels : public ::testing::TestWithParam<EnvelopeCase> {};

TEST_P(EnvelopeLevels, Match) {
  const EnvelopeCase& c = GetParam();
  EXPECT_NEAR(EnvelopeLevel(c.envelope, c.duration, c.t), c.level, 1e-9);
}

// A decay of 0 means no fall at all, so the sustain of 0 is not used and the level holds at 1. In
// a 1 s tone the release begins at 0.8 s, which puts 0.9 s half way down.
constexpr Envelope kHold{.attack = 0.1, .decay = 0.0, .sustain = 0.0f, .release = 0.2};
// Falls exponentially towards sustain with decay as its time constant. One decay time after the
// peak, at 0.2 s, the level is 0.5 + 0.5/e, about 0.684.
constexpr Envelope kFall{.attack = 0.1, .decay = 0.1, .sustain = 0.5f, .release = 0.2};

INSTANTIATE_TEST_SUITE_P(
    Cases, EnvelopeLevels,
    ::testing::Values(EnvelopeCase{"SilentAtTheStart", kHold, 1.0, 0.0, 0.0},
                      EnvelopeCase{"HalfWayUpTheAttack", kHold, 1.0, 0.05, 0.5},
                      EnvelopeCase{"PeakAtTheEndOfTheAttack", kHold, 1.0, 0.1, 1.0},
                      EnvelopeCase{"HoldsWithoutDecay", kHold, 1.0, 0.5, 1.0},
                      EnvelopeCase{"HalfWayThroughTheRelease", kHold, 1.0, 0.9, 0.5},
                      EnvelopeCase{"SilentAtTheEnd", kHold, 1.0, 1.0, 0.0},
                      EnvelopeCase{"SilentOutsideTheTone", kHold, 1.0, 1.5, 0.0},
                      EnvelopeCase{"OneDecayTimeCoversMostOfTheFall", kFall, 1.0, 0.2, 0.5 + 0.5 * std::exp(-1.0)},
                      EnvelopeCase{"SettlesAtSustain", kFall, 5.0, 4.0, 0.5},
                      // 0.1 + 0.2 does not fit in 0.15 s: both shrink to half, so the peak is at 0.05 s.
                      EnvelopeCase{"ShortToneShrinksAttackAndRelease", kHold, 0.15, 0.05, 1.0},
                      EnvelopeCase{"ShortToneReleasesFromItsPeak", kHold, 0.15, 0.1, 0.5}),
    [](const auto& info) { return std::string(info.param.name); });

class SynthPitch : public ::testing::TestWithParam<double> {};

TEST_P(SynthPitch, PureToneSoundsAtItsFrequency) {
  Synth s(kRate);
  // Without decay the tone stays at full level, so the measured peak is the gain.
  s.Add({.duration = 0.5, .frequency = GetParam(), .gain = 0.5f, .envelope = {.decay = 0.0}});
  const std::vector<float> out = s.Render(0.5);
  EXPECT_NEAR(test::ZeroCrossingHz(out, kRate), GetParam(), GetParam() * 0.005);
  EXPECT_NEAR(test::Peak(out), 0.5f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Frequencies, SynthPitch, ::testing::Values(110.0, 440.0, 1000.0, 5000.0));

TEST(Synth, GlidesEvenlyInPitch) {
  Synth s(kRate);
  s.Add({.duration = 1.0,
         .frequency = 400.0,
         .endFrequency = 800.0,
         .gain = 0.5f,
         .envelope = {.attack = 0.001, .decay = 0.0, .release = 0.001}});
  const std::vector<float> out = s.Render(1.0);
  // Each window is 0.05 s long, and its measured pitch belongs to its centre: the ones starting at
  // 0, 0.475 and 0.95 s stand for 0.025, 0.5 and 0.975 s. Half way, that gives 400 times the root
  // of 2, about 566 Hz.
  const auto window = [&](double from) {
    return std::span(out).subspan(static_cast<std::size_t>(from * kRate), kRate / 20);
  };
  EXPECT_NEAR(test::ZeroCrossingHz(window(0.0), kRate), 400.0 * std::pow(2.0, 0.025), 8.0);
  // An even glide in pitch passes the geometric mean half way, not the arithmetic one (600 Hz).
  EXPECT_NEAR(test::ZeroCrossingHz(window(0.475), kRate), 400.0 * std::sqrt(2.0), 8.0);
  EXPECT_NEAR(test::ZeroCrossingHz(window(0.95), kRate), 400.0 * std::pow(2.0, 0.975), 12.0);
}

TEST(Synth, LeavesOutPartialsAboveNyquist) {
  Tone tone{.duration = 0.2, .frequency = 15000.0, .gain = 0.4f};
  Synth pure(kRate);
  pure.Add(tone);
  tone.partials = {{2.0, 0.8f, 0.0}};  // 30 kHz would fold back to an audible 14.1 kHz
  Synth withPartial(kRate);
  withPartial.Add(tone);
  // The match is exact, so a partial that is left out may not influence the level of the rest
  // either.
  EXPECT_EQ(withPartial.Render(0.2), pure.Render(0.2));
}

// Bell partials are not whole multiples of the pitch; a wrapped shared phase would make them jump.
TEST(Synth, InharmonicPartialsStayContinuous) {
  Synth s(kRate);
  s.Add({.duration = 0.5, .frequency = 1000.0, .gain = 0.5f, .partials = {{2.76, 1.0f, 0.0}, {5.4, 0.5f, 0.0}}});
  const std::vector<float> out = s.Render(0.5);
  // No step may exceed what the partials' own slopes allow.
  const double slope = 2.0 * std::numbers::pi * 0.5 * (1000.0 + 2760.0 + 0.5 * 5400.0) / kRate;
  // A sine of amplitude A and frequency f moves at most 2 pi A f / rate per sample. Adding up the
  // three partials gives about 0.46, and the 5 percent on top is slack.
  EXPECT_LE(test::LargestStep(out), slope * 1.05);
}

TEST(Synth, StartsAndEndsInSilenceEvenWhenAToneIsCutOff) {
  Synth s(kRate);
  s.Add({.duration = 1.0, .frequency = 300.0, .gain = 0.8f, .envelope = {.attack = 0.002, .decay = 0.0}});
  const std::vector<float> out = s.Render(0.25);  // ends while the tone is at full level
  ASSERT_EQ(out.size(), static_cast<std::size_t>(kRate / 4));
  EXPECT_EQ(out.front(), 0.0f);
  EXPECT_EQ(out.back(), 0.0f);
  const double slope = 2.0 * std::numbers::pi * 0.8 * 300.0 / kRate;
  // The tone's own slope is about 0.034 per sample. The factor of 1.5 leaves room for the fade
  // that brings the cut-off tone to zero.
  EXPECT_LE(test::LargestStep(out), slope * 1.5);
}

TEST(Synth, TonesMixAtTheirStartTimes) {
  Synth s(kRate);
  s.Add({.start = 0.1, .duration = 0.1, .frequency = 500.0, .gain = 0.3f});
  const std::vector<float> out = s.Render(0.3);
  EXPECT_EQ(test::Peak(std::span(out).first(kRate / 10)), 0.0f);
  EXPECT_GT(test::Peak(std::span(out).subspan(kRate / 10, kRate / 10)), 0.25f);
  // The tone fills samples 4410 to 8820. The extra 1 skips the sample on the boundary itself.
  EXPECT_EQ(test::Peak(std::span(out).subspan(kRate / 5 + 1)), 0.0f);
}

TEST(Synth, ScalesToTheAskedPeakOrLimitsToFullScale) {
  Synth quiet(kRate);
  quiet.Add({.duration = 0.2, .frequency = 440.0, .gain = 0.1f});
  // The second argument is a peak to reach, so it also raises a quiet mix, here from about 0.1 to
  // 0.8.
  EXPECT_NEAR(test::Peak(quiet.Render(0.2, 0.8f)), 0.8f, 1e-6f);

  Synth loud(kRate);
  // Four equal tones add up to about 3.6, which must be brought down to 1 although no peak was
  // asked for.
  for (int i = 0; i < 4; ++i) loud.Add({.duration = 0.2, .frequency = 440.0, .gain = 0.9f});
  EXPECT_NEAR(test::Peak(loud.Render(0.2)), 1.0f, 1e-6f);

  Synth silent(kRate);
  // With no tone there is no peak to scale from, so the output stays at zero whatever is asked.
  EXPECT_EQ(test::Peak(silent.Render(0.1, 0.8f)), 0.0f);
}

TEST(Synth, NoiseIsFixedBySeedAndSoftenedByItsCutoff) {
  // A gain of 0 removes the pitched part and leaves only noise in the output.
  const Tone white{.duration = 0.2,
                   .frequency = 100.0,
                   .gain = 0.0f,
                   .noise = 0.5f,
                   .envelope = {.attack = 0.01, .decay = 0.0, .release = 0.01}};
  Tone soft = white;
  soft.noiseCutoff = 500.0;
  // Both kinds of noise are scaled to the same peak of 0.5, or their step sizes could not be
  // compared.
  const auto render = [](const Tone& t, std::uint32_t seed) {
    Synth s(kRate, seed);
    s.Add(t);
    return s.Render(0.2, 0.5f);
  };
  EXPECT_EQ(render(white, 7), render(white, 7));
  EXPECT_NE(render(white, 7), render(white, 8));
  // At the same peak, low-passed noise moves far less from one sample to the next.
  EXPECT_LT(test::LargestStep(render(soft, 7)), 0.3f * test::LargestStep(render(white, 7)));
}

}  // namespace
}  // namespace qb
