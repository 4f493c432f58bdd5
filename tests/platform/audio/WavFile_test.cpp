/*
 * Builds WAV files byte by byte in memory and holds ParseWav and EncodeWav16 to them. Small
 * helpers append little-endian fields, Chunk wraps a body, and Riff joins chunks into a file with
 * a matching size. Valid cases list the exact samples to expect; malformed ones are mostly a
 * single change to one canonical file, paired with text the error must contain. Because the
 * reference bytes are made here and not by the encoder, a mistake shared by encoder and parser
 * still shows.
 */
#include "platform/audio/WavFile.h"

#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

namespace qb {
namespace {

using Bytes = std::vector<std::uint8_t>;

// WAV fields are little-endian, so the low byte goes first: 0x1234 becomes 34 12.
void PutU16(Bytes& b, std::uint16_t v) {
  b.push_back(v & 0xFF);
  b.push_back(v >> 8);
}
void PutU32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}
// Reads exactly four characters, which is why the format tag is written with its trailing space.
void PutTag(Bytes& b, const char* t) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i]));
}
// Overwrites in place and never grows the buffer, so both bytes must already exist.
void SetU16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = v >> 8;
}
void SetU32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

// The size field counts the body without its pad byte: a body of 3 bytes stores 3 but takes 12
// bytes in the file, header and padding included.
Bytes Chunk(const char* tag, const Bytes& body) {
  Bytes b;
  PutTag(b, tag);
  PutU32(b, static_cast<std::uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() % 2) b.push_back(0);
  return b;
}

// Byte rate and block align are derived from the other fields, so a case with an odd value stays
// consistent elsewhere. Mono at 8000 Hz and 16 bits gives 16000 and 2.
Bytes FmtBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
  Bytes b;
  PutU16(b, tag);
  PutU16(b, channels);
  PutU32(b, rate);
  PutU32(b, rate * channels * bits / 8);
  PutU16(b, static_cast<std::uint16_t>(channels * bits / 8));
  PutU16(b, bits);
  return b;
}

// A RIFF/WAVE file of the given chunks, with a correct RIFF size.
Bytes Riff(const std::vector<Bytes>& chunks) {
  Bytes b;
  PutTag(b, "RIFF");
  PutU32(b, 0);
  PutTag(b, "WAVE");
  for (const Bytes& c : chunks) b.insert(b.end(), c.begin(), c.end());
  // Fills in the size written as 0 above, now that the length is known. It leaves out the first 8
  // bytes, the tag and the size itself, so a 52-byte file stores 44.
  SetU32(b, 4, static_cast<std::uint32_t>(b.size() - 8));
  return b;
}

Bytes S16(std::initializer_list<int> values) {
  Bytes b;
  // Goes through the signed type first, so -100 becomes 0xFF9C and is stored as 9C FF.
  for (int v : values) PutU16(b, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
  return b;
}

// The canonical 44-byte header layout: fields at fixed offsets, as mutations below rely on.
Bytes Canonical16BitMono() {
  // Offsets used by the mutations: RIFF size 4, WAVE 8, fmt tag 12 and its size 16, format 20,
  // channels 22, rate 24, block align 32, data tag 36 and its size 40. The samples start at 44.
  return Riff({Chunk("fmt ", FmtBody(1, 1, 8000, 16)), Chunk("data", S16({0, 100, -100, 32767}))});
}

struct ValidCase {
  const char* name;
  Bytes wav;
  int rate;
  int channels;
  int bits;
  std::vector<float> samples;
};

class WavParseValid : public ::testing::TestWithParam<ValidCase> {};

TEST_P(WavParseValid, DecodesFormatAndSamplesExactly) {
  const ValidCase& c = GetParam();
  std::string error;
  std::optional<WavData> wav = ParseWav(c.wav, &error);
  ASSERT_TRUE(wav) << error;
  EXPECT_EQ(wav->sampleRate, c.rate);
  EXPECT_EQ(wav->channels, c.channels);
  EXPECT_EQ(wav->bitsPerSample, c.bits);
  // Exact comparison of floats works because the expected values are whole numbers divided by 128
  // or 32768, which a float holds without rounding.
  EXPECT_EQ(wav->samples, c.samples);
}

// Adds 24 bytes to the plain 16, giving the 40 that this format needs. The extension size of 22
// counts what follows that field. The rest of the GUID stays zero, so the valid case also requires
// that the first two bytes decide.
Bytes Extensible(std::uint16_t subFormat) {
  Bytes fmt = FmtBody(0xFFFE, 2, 22050, 16);
  PutU16(fmt, 22);         // extension size
  PutU16(fmt, 16);         // valid bits
  PutU32(fmt, 3);          // front left and right
  PutU16(fmt, subFormat);  // first two bytes of the sub-format GUID
  for (int i = 0; i < 14; ++i) fmt.push_back(0);
  return fmt;
}

// 8-bit samples are unsigned with 128 as silence: 192 gives 64/128 = 0.5, 0 gives -1 and 255 gives
// 127/128. 16-bit ones are signed and divided by 32768.
INSTANTIATE_TEST_SUITE_P(
    Cases, WavParseValid,
    ::testing::Values(
        ValidCase{"Mono8", Riff({Chunk("fmt ", FmtBody(1, 1, 11025, 8)), Chunk("data", {128, 192, 0, 255})}), 11025, 1,
                  8, {0.0f, 0.5f, -1.0f, 127.0f / 128}},
        ValidCase{"Stereo8", Riff({Chunk("fmt ", FmtBody(1, 2, 8000, 8)), Chunk("data", {64, 192})}), 8000, 2, 8,
                  {-0.5f, 0.5f}},
        ValidCase{"Mono16", Riff({Chunk("fmt ", FmtBody(1, 1, 44100, 16)), Chunk("data", S16({0, 16384, -32768, 32767}))}),
                  44100, 1, 16, {0.0f, 0.5f, -1.0f, 32767.0f / 32768}},
        ValidCase{"Stereo16", Riff({Chunk("fmt ", FmtBody(1, 2, 48000, 16)), Chunk("data", S16({-16384, 8192}))}), 48000,
                  2, 16, {-0.5f, 0.25f}},
        // Writers put LIST/fact chunks around the data; an odd-sized one is padded to an even length.
        ValidCase{"SkipsOtherChunksAndTheirPadding",
                  Riff({Chunk("LIST", {1, 2, 3}), Chunk("fmt ", FmtBody(1, 1, 8000, 16)), Chunk("fact", {9, 9, 9, 9}),
                        Chunk("data", S16({8192}))}),
                  8000, 1, 16, {0.25f}},
        ValidCase{"DataBeforeFmt", Riff({Chunk("data", S16({-8192})), Chunk("fmt ", FmtBody(1, 1, 8000, 16))}), 8000, 1,
                  16, {-0.25f}},
        ValidCase{"ExtensiblePcm", Riff({Chunk("fmt ", Extensible(1)), Chunk("data", S16({16384, -16384}))}), 22050, 2,
                  16, {0.5f, -0.5f}},
        // An odd-sized last chunk whose pad byte was never written is still whole.
        ValidCase{"LastPadByteMissing",
                  [] {
                    Bytes b = Riff({Chunk("fmt ", FmtBody(1, 1, 8000, 8)), Chunk("data", {128, 255, 0})});
                    b.pop_back();
                    // The RIFF size has to shrink with the file, or the case would be rejected as
                    // truncated. The data chunk still says 3 bytes, and all 3 are present.
                    SetU32(b, 4, static_cast<std::uint32_t>(b.size() - 8));
                    return b;
                  }(),
                  8000, 1, 8, {0.0f, 127.0f / 128, -1.0f}},
        ValidCase{"BytesAfterTheRiffChunkIgnored",
                  [] {
                    Bytes b = Canonical16BitMono();
                    // The RIFF size stays as it was, so these 7 bytes lie outside the chunk and
                    // must not be read as another one.
                    b.insert(b.end(), {'j', 'u', 'n', 'k', 1, 2, 3});
                    return b;
                  }(),
                  8000, 1, 16, {0.0f, 100.0f / 32768, -100.0f / 32768, 32767.0f / 32768}},
        ValidCase{"NoFrames", Riff({Chunk("fmt ", FmtBody(1, 1, 8000, 16)), Chunk("data", {})}), 8000, 1, 16, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct MalformedCase {
  const char* name;
  // A function and not ready bytes, so the oversized case allocates its buffer only when it runs.
  std::function<Bytes()> make;
  const char* reason;  // a word the error must contain, so the log tells what was wrong
};

class WavParseMalformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(WavParseMalformed, IsRejectedWithAReason) {
  const MalformedCase& c = GetParam();
  const Bytes wav = c.make();
  std::string error;
  // Copy into an exact-size buffer so that any read past the end lands outside the allocation.
  const Bytes exact(wav.begin(), wav.end());
  EXPECT_FALSE(ParseWav(exact, &error));
  EXPECT_NE(error.find(c.reason), std::string::npos) << "error was: " << error;
}

Bytes Mutated(const std::function<void(Bytes&)>& change) {
  Bytes b = Canonical16BitMono();
  change(b);
  return b;
}

// Sizes near the 32-bit limit are included because adding one to an offset could wrap around and
// pass a careless bounds check. The smaller errors are close misses: a data size of 10 where 8
// bytes exist, or a RIFF size that is 8 too large.
INSTANTIATE_TEST_SUITE_P(
    Cases, WavParseMalformed,
    ::testing::Values(
        MalformedCase{"Empty", [] { return Bytes{}; }, "too short"},
        MalformedCase{"ShorterThanRiffHeader",
                      [] {
                        const Bytes whole = Canonical16BitMono();
                        // One byte short of the 12 that RIFF, the size and WAVE take up.
                        return Bytes(whole.begin(), whole.begin() + 11);
                      },
                      "too short"},
        MalformedCase{"NotRiff", [] { return Mutated([](Bytes& b) { b[0] = 'X'; }); }, "not a RIFF"},
        MalformedCase{"NotWave", [] { return Mutated([](Bytes& b) { b[8] = 'X'; }); }, "not WAVE"},
        MalformedCase{"RiffSizeTooSmall", [] { return Mutated([](Bytes& b) { SetU32(b, 4, 3); }); }, "claims 3"},
        MalformedCase{"RiffSizeBeyondFile",
                      [] { return Mutated([](Bytes& b) { SetU32(b, 4, static_cast<std::uint32_t>(b.size())); }); },
                      "truncated"},
        MalformedCase{"RiffSizeHuge", [] { return Mutated([](Bytes& b) { SetU32(b, 4, 0xFFFFFFFFu); }); }, "truncated"},
        MalformedCase{"CutInsideData", [] { return Mutated([](Bytes& b) { b.resize(b.size() - 3); }); }, "truncated"},
        MalformedCase{"DataSizeBeyondRiff", [] { return Mutated([](Bytes& b) { SetU32(b, 40, 10); }); }, "runs past"},
        MalformedCase{"DataSizeHuge", [] { return Mutated([](Bytes& b) { SetU32(b, 40, 0xFFFFFFF0u); }); },
                      "runs past"},
        MalformedCase{"FmtSizeHuge", [] { return Mutated([](Bytes& b) { SetU32(b, 16, 0xFFFFFFFFu); }); }, "runs past"},
        MalformedCase{"FmtTooShort",
                      [] {
                        const Bytes fmt = FmtBody(1, 1, 8000, 16);
                        // The first 14 bytes hold all fields but the bit depth.
                        return Riff({Chunk("fmt ", Bytes(fmt.begin(), fmt.begin() + 14)), Chunk("data", S16({0}))});
                      },
                      "fewer than 16"},
        MalformedCase{"ZeroChannels", [] { return Mutated([](Bytes& b) { SetU16(b, 22, 0); }); }, "channel count 0"},
        MalformedCase{"ThreeChannels",
                      [] {
                        return Riff({Chunk("fmt ", FmtBody(1, 3, 8000, 16)), Chunk("data", S16({0, 0, 0}))});
                      },
                      "channel count 3"},
        MalformedCase{"TwentyFourBit",
                      [] {
                        // Three bytes are one whole 24-bit frame, so the bit depth is the only
                        // thing to object to.
                        return Riff({Chunk("fmt ", FmtBody(1, 1, 8000, 24)), Chunk("data", {0, 0, 0})});
                      },
                      "24 bits"},
        MalformedCase{"FloatSamples", [] { return Mutated([](Bytes& b) { SetU16(b, 20, 3); }); }, "format tag 3"},
        MalformedCase{"ExtensibleFloat",
                      [] {
                        return Riff({Chunk("fmt ", Extensible(3)), Chunk("data", S16({0, 0}))});
                      },
                      "sub-format 3"},
        MalformedCase{"ExtensibleTooShort",
                      [] {
                        // Carries the extensible tag on a plain 16-byte body, so there is no
                        // sub-format to read.
                        return Riff({Chunk("fmt ", FmtBody(0xFFFE, 1, 8000, 16)), Chunk("data", S16({0}))});
                      },
                      "fewer than 40"},
        MalformedCase{"SampleRateZero", [] { return Mutated([](Bytes& b) { SetU32(b, 24, 0); }); }, "sample rate 0"},
        MalformedCase{"SampleRateAbsurd", [] { return Mutated([](Bytes& b) { SetU32(b, 24, 0x7FFFFFFF); }); },
                      "sample rate"},
        MalformedCase{"BlockAlignWrong", [] { return Mutated([](Bytes& b) { SetU16(b, 32, 4); }); }, "block align"},
        MalformedCase{"DataNotWholeFrames",
                      [] {
                        // Six bytes at 4 bytes a frame make one and a half frames.
                        return Riff({Chunk("fmt ", FmtBody(1, 2, 8000, 16)), Chunk("data", S16({1, 2, 3}))});
                      },
                      "whole number"},
        MalformedCase{"NoFmt", [] { return Mutated([](Bytes& b) { b[12] = 'x'; }); }, "no fmt"},
        MalformedCase{"NoData", [] { return Mutated([](Bytes& b) { b[36] = 'x'; }); }, "no data"},
        MalformedCase{"LargerThanAnySound", [] { return Bytes(kMaxWavBytes + 1, 0); }, "more than"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WavEncode, WritesTheCanonicalHeader) {
  const std::vector<float> samples = {0.5f, -0.25f, 0.0f, 1.0f};
  // Samples are scaled by 32768, so 0.5 becomes 16384, while 1.0 would become 32768 and is held at
  // 32767.
  const Bytes expected = Riff({Chunk("fmt ", FmtBody(1, 2, 22050, 16)), Chunk("data", S16({16384, -8192, 0, 32767}))});
  EXPECT_EQ(EncodeWav16(samples, 22050, 2), expected);
}

TEST(WavEncode, RoundsClampsAndSilencesNaN) {
  // The values of 0.6 of a step tell rounding from truncation: they must become one whole step,
  // not 0. Values beyond full scale and infinity are clamped, and NaN becomes silence.
  const std::vector<float> samples = {1.5f,         -2.0f,         std::numeric_limits<float>::quiet_NaN(),
                                      0.6f / 32768, -0.6f / 32768, std::numeric_limits<float>::infinity()};
  std::optional<WavData> wav = ParseWav(EncodeWav16(samples, 8000, 1));
  ASSERT_TRUE(wav);
  EXPECT_EQ(wav->samples,
            (std::vector<float>{32767.0f / 32768, -1.0f, 0.0f, 1.0f / 32768, -1.0f / 32768, 32767.0f / 32768}));
}

TEST(WavEncode, RoundTripIsWithinHalfAStepAndThenExact) {
  std::vector<float> samples;
  // The factor of 0.9 keeps every sample clear of the clamp, which would break the half-step
  // bound.
  for (int i = 0; i < 2000; ++i) samples.push_back(static_cast<float>(std::sin(i * 0.37) * 0.9));
  const Bytes first = EncodeWav16(samples, 44100, 2);
  std::optional<WavData> wav = ParseWav(first);
  ASSERT_TRUE(wav);
  ASSERT_EQ(wav->samples.size(), samples.size());
  // Rounding to the nearest step is off by at most 0.5/32768. The extra 1e-7 covers float
  // arithmetic.
  for (std::size_t i = 0; i < samples.size(); ++i) EXPECT_NEAR(wav->samples[i], samples[i], 0.5f / 32768 + 1e-7f) << i;
  // The parsed samples already lie on whole steps, so encoding them again must give the same
  // bytes.
  EXPECT_EQ(EncodeWav16(wav->samples, 44100, 2), first);
}

}  // namespace
}  // namespace qb
