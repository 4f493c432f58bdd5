/*
 * Checks AudioClip from loading to playback: building one from WAV bytes or raw samples, and
 * converting it to the channels, encoding and rate a device asks for. Samples are floats from -1
 * to 1 with the channels interleaved, while DeviceSamples hands out raw bytes that belong to the
 * clip. Most conversions keep the rate so that they can be compared byte for byte; resampling is
 * measured against a tone whose exact value is known at any time. The last test holds the clip to
 * one conversion per format, at a fixed address.
 */
#include "platform/audio/AudioClip.h"

#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "platform/audio/AudioTestSignals.h"
#include "platform/audio/WavFile.h"
#include "platform/log/Log.h"

namespace qb {
namespace {

using test::AsBytes;

TEST(AudioClip, FromWavKeepsNameFormatAndLength) {
  // Two interleaved channels, so these 44100 samples are 22050 frames, which is one second at this
  // rate.
  const std::vector<float> samples(22050 * 2, 0.25f);
  AudioClip clip = AudioClip::FromWav("Win", EncodeWav16(samples, 22050, 2));
  EXPECT_EQ(clip.Name(), "Win");
  EXPECT_FALSE(clip.Empty());
  EXPECT_EQ(clip.SampleRate(), 22050);
  EXPECT_EQ(clip.Channels(), 2);
  EXPECT_EQ(clip.FrameCount(), 22050u);
  EXPECT_DOUBLE_EQ(clip.LengthSeconds(), 1.0);
  // At a scale of 32768, 0.25 is the whole number 8192, so it survives the trip through 16 bits
  // unrounded.
  EXPECT_FLOAT_EQ(clip.Samples()[0], 0.25f);
}

TEST(AudioClip, MalformedWavGivesAnEmptyNamedClipAndLogsWhy) {
  LogCapture log;
  std::vector<std::uint8_t> wav = EncodeWav16(std::vector<float>(100, 0.1f), 8000, 1);
  // One byte short: the header promises more data than there is, and the last 16-bit sample is cut
  // in half.
  wav.resize(wav.size() - 1);
  AudioClip clip = AudioClip::FromWav("Obj_Get", wav);
  EXPECT_TRUE(clip.Empty());
  EXPECT_EQ(clip.Name(), "Obj_Get");
  EXPECT_DOUBLE_EQ(clip.LengthSeconds(), 0.0);
  // An empty clip can still be asked for device bytes and gives none. It also keeps its name,
  // which the log line needs to tell which sound failed.
  EXPECT_TRUE(clip.DeviceSamples({}).empty());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "'Obj_Get'"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "truncated"));
}

// NaN needs its own handling because it compares false with every bound, so a plain clamp would
// let it through. It would also fail the comparison below, since NaN does not equal itself.
TEST(AudioClip, FromSamplesClampsAndSilencesNaN) {
  AudioClip clip = AudioClip::FromSamples("x", {2.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(), 0.5f}, 8000, 1);
  EXPECT_EQ(std::vector<float>(clip.Samples().begin(), clip.Samples().end()),
            (std::vector<float>{1.0f, -1.0f, 0.0f, 0.5f}));
}

struct ConversionCase {
  // Also becomes the end of the test's name, so it must be unique and hold only letters, digits
  // and underscores.
  const char* name;
  std::vector<float> samples;  // at 44.1 kHz
  int channels;
  AudioFormat format;  // same rate, so only channels and encoding change
  // The exact bytes in the machine's own byte order, with the channels interleaved.
  std::vector<std::uint8_t> expected;
};

class AudioClipConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(AudioClipConversion, EncodesEverySampleForTheDevice) {
  const ConversionCase& c = GetParam();
  AudioClip clip = AudioClip::FromSamples("c", c.samples, 44100, c.channels);
  // A view into memory the clip owns, so the clip must outlive it. It is copied below to be
  // compared.
  std::span<const std::uint8_t> bytes = clip.DeviceSamples(c.format);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), c.expected);
}

// Fixes the rate at that of the samples, since resampling would blur the exact values.
constexpr AudioFormat Format(int channels, SampleFormat f) { return {44100, channels, f}; }

// Signed 16-bit values are the sample times 32768, so 0.5 gives 16384, while 1.0 would give 32768,
// which does not fit and is held at 32767. Unsigned 8-bit is centred on 128: 0.5 gives 128 + 64 =
// 192 and -1 gives 0. Stereo to mono takes the mean of each frame: (-0.5 - 1) / 2 = -0.75, or
// -24576.
INSTANTIATE_TEST_SUITE_P(Cases, AudioClipConversion,
                         ::testing::Values(ConversionCase{"MonoToStereoS16",
                                                          {0.0f, 0.5f, -1.0f, 0.25f},
                                                          1,
                                                          Format(2, SampleFormat::S16),
                                                          AsBytes(std::vector<std::int16_t>{0, 0, 16384, 16384, -32768,
                                                                                            -32768, 8192, 8192})},
                                           ConversionCase{"FullScaleIsClampedNotWrapped",
                                                          {1.0f},
                                                          1,
                                                          Format(1, SampleFormat::S16),
                                                          AsBytes(std::vector<std::int16_t>{32767})},
                                           ConversionCase{"StereoToMonoAverages",
                                                          {0.5f, 0.0f, -0.5f, -1.0f},
                                                          2,
                                                          Format(1, SampleFormat::S16),
                                                          AsBytes(std::vector<std::int16_t>{8192, -24576})},
                                           ConversionCase{"StereoKeepsItsSides",
                                                          {0.5f, -0.5f},
                                                          2,
                                                          Format(2, SampleFormat::S16),
                                                          AsBytes(std::vector<std::int16_t>{16384, -16384})},
                                           ConversionCase{"UnsignedEight",
                                                          {0.0f, 0.5f, -1.0f, 0.25f},
                                                          1,
                                                          Format(1, SampleFormat::U8),
                                                          std::vector<std::uint8_t>{128, 192, 0, 160}},
                                           ConversionCase{"SignedEight",
                                                          {0.0f, 0.5f, -1.0f, 1.0f},
                                                          1,
                                                          Format(1, SampleFormat::S8),
                                                          AsBytes(std::vector<std::int8_t>{0, 64, -128, 127})},
                                           ConversionCase{"SignedThirtyTwo",
                                                          {0.5f, -1.0f},
                                                          1,
                                                          Format(1, SampleFormat::S32),
                                                          AsBytes(std::vector<std::int32_t>{
                                                              1073741824, std::numeric_limits<std::int32_t>::min()})},
                                           ConversionCase{"Float",
                                                          {0.5f, -0.125f},
                                                          1,
                                                          Format(2, SampleFormat::F32),
                                                          AsBytes(std::vector<float>{0.5f, 0.5f, -0.125f, -0.125f})},
                                           // Surround devices hear the clip on the front pair only.
                                           ConversionCase{"MonoToFourChannels",
                                                          {0.5f},
                                                          1,
                                                          Format(4, SampleFormat::S16),
                                                          AsBytes(std::vector<std::int16_t>{16384, 16384, 0, 0})}),
                         [](const auto& info) { return std::string(info.param.name); });

// Half a second of tone with 5 ms fades, so the ideal at any rate is known exactly, and the full level
// lasts until just before the end, where a resampler that holds back its last input would show.
double Swell(double t) {
  // The distance to the nearer end in units of 5 ms, held between 0 and 1. The tone therefore
  // fades in and out alike and is silent outside the half second.
  const double ramp = std::clamp(std::min(t, 0.5 - t) / 0.005, 0.0, 1.0);
  // A cosine-shaped fade on a 1000 Hz sine with a peak of 0.5. At 2.5 ms the ramp is 0.5 and the
  // level 0.25, half of the full one.
  return 0.5 * (0.5 - 0.5 * std::cos(std::numbers::pi * ramp)) * std::sin(2.0 * std::numbers::pi * 1000.0 * t);
}

TEST(AudioClip, ResamplesToTheDeviceRateWholeAndInPlace) {
  // 22050 frames at 44100 Hz are half a second, which makes 24000 frames at 48000 Hz.
  std::vector<float> samples(22050);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(Swell(i / 44100.0));
  AudioClip clip = AudioClip::FromSamples("tone", std::move(samples), 44100, 1);
  std::span<const std::uint8_t> bytes = clip.DeviceSamples({48000, 1, SampleFormat::F32});
  std::vector<float> out(bytes.size() / sizeof(float));
  // The device data comes as bytes, so it is copied into floats rather than read through a cast
  // pointer.
  std::memcpy(out.data(), bytes.data(), bytes.size());
  ASSERT_EQ(out.size(), 24000u);
  // Sample for sample, tail included: no delay, no level change, nothing held back at the end.
  float worst = 0.0f;
  for (std::size_t i = 0; i < out.size(); ++i)
    worst = std::max(worst, std::abs(out[i] - static_cast<float>(Swell(i / 48000.0))));
  // Tight enough to catch a shift of one sample: at 48000 Hz the tone turns by about 0.13 radians
  // a sample, which at a level of 0.5 is an error of up to 0.065.
  EXPECT_LT(worst, 0.005f);
}

TEST(AudioClip, ConvertsOncePerFormatAtAnAddressThatNeverMoves) {
  AudioClip clip = AudioClip::FromSamples("tone", test::Sine(440.0, 0.1, 44100, 0.3f), 44100, 1);
  const AudioFormat device{44100, 2, SampleFormat::S16};
  // Only the address is compared later: the same pointer shows both that the format was not
  // converted again and that its bytes stayed where they were.
  const std::uint8_t* first = clip.DeviceSamples(device).data();
  // Other formats asked for later must not disturb the bytes a mixer may be reading.
  clip.DeviceSamples({48000, 2, SampleFormat::S16});
  clip.DeviceSamples({22050, 1, SampleFormat::F32});
  EXPECT_EQ(clip.DeviceSamples(device).data(), first);
  // Nor does moving the clip into its shared home.
  auto shared = std::make_shared<AudioClip>(std::move(clip));
  // The converted bytes must move along with the clip by ownership, not by copying, or this
  // address would change.
  EXPECT_EQ(shared->DeviceSamples(device).data(), first);
}

}  // namespace
}  // namespace qb
