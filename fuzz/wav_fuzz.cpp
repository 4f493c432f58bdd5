// Feeds arbitrary bytes to the WAV reader: it must reject or decode, never read out of bounds. What it
// decodes re-encodes as 16-bit and reads back as the very same samples (8- and 16-bit values are both
// exact on the 16-bit grid), so the reader and the writer agree on every file the game could meet.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "platform/audio/Synth.h"
#include "platform/audio/WavFile.h"

using quembly::fuzz::Expect;
using namespace std::string_literals;

namespace {

// Re-encoding copies every sample; past this a decoded file is only checked for its shape.
constexpr std::size_t kMaxSamplesReencoded = 1u << 20;

std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

void PutU16(std::string& s, std::uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
void PutU32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A file put together by hand, for the layouts our writer never makes: 8-bit samples, the
// extensible format tag, chunks before and between the two we read, odd chunk sizes.
std::string HandMade(std::uint16_t formatTag, std::uint16_t channels, std::uint16_t bits, const std::string& samples,
                     bool extraChunks) {
  std::string fmt;
  PutU16(fmt, formatTag);
  PutU16(fmt, channels);
  PutU32(fmt, 22050);
  PutU32(fmt, 22050u * channels * bits / 8);
  PutU16(fmt, static_cast<std::uint16_t>(channels * bits / 8));
  PutU16(fmt, bits);
  if (formatTag == 0xFFFE) {
    PutU16(fmt, 22);    // extension size
    PutU16(fmt, bits);  // valid bits
    PutU32(fmt, channels == 2 ? 3 : 4);
    PutU16(fmt, 1);  // sub-format GUID, PCM
    fmt += "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71"s;
  }
  std::string body = "WAVE";
  if (extraChunks)
    body +=
        "LIST\x03\x00\x00\x00"
        "abc\x00"s;  // odd size, one pad byte
  body += "fmt ";
  PutU32(body, static_cast<std::uint32_t>(fmt.size()));
  body += fmt;
  if (extraChunks) body += "fact\x04\x00\x00\x00\x10\x00\x00\x00"s;
  body += "data";
  PutU32(body, static_cast<std::uint32_t>(samples.size()));
  body += samples;
  std::string file = "RIFF";
  PutU32(file, static_cast<std::uint32_t>(body.size()));
  return file + body;
}

std::vector<quembly::fuzz::Seed> MakeSeeds() {
  // Short sounds of the kinds the game makes, from the same synthesiser.
  qb::Synth blip(22050, 7);
  blip.Add({.duration = 0.02, .frequency = 880.0, .endFrequency = 1320.0, .gain = 0.6f});
  const std::vector<float> mono = blip.Render(0.02);
  qb::Synth bell(8000, 3);
  bell.Add({.duration = 0.01, .frequency = 600.0, .partials = {{2.76, 0.4f, 0.01}}, .noise = 0.1f});
  const std::vector<float> bellMono = bell.Render(0.01);
  std::vector<float> stereo;
  for (float s : bellMono) {
    stereo.push_back(s);
    stereo.push_back(-s * 0.5f);
  }
  const std::string good16 = Text(qb::EncodeWav16(mono, 22050, 1));

  std::string eightBit;
  for (int i = 0; i < 64; ++i) eightBit += static_cast<char>(128 + (i % 16) * 8 - 64);
  std::string sixteenStereo;
  for (int i = 0; i < 32; ++i) PutU16(sixteenStereo, static_cast<std::uint16_t>(i * 2000 - 32000));

  std::string truncated = good16.substr(0, good16.size() / 2);
  std::string oddData = good16;
  oddData[40] = static_cast<char>(oddData[40] - 1);  // data size no longer a whole number of frames
  std::string hugeChunk = good16;
  hugeChunk[16] = hugeChunk[17] = hugeChunk[18] = hugeChunk[19] = '\xFF';  // fmt chunk runs past the end
  std::string wrongFormat = HandMade(3, 1, 16, sixteenStereo, false);      // IEEE float tag

  return {
      {"synth_mono16.wav", good16},
      {"synth_stereo16.wav", Text(qb::EncodeWav16(stereo, 8000, 2))},
      {"empty_data.wav", Text(qb::EncodeWav16({}, 44100, 1))},
      {"mono8_chunks.wav", HandMade(1, 1, 8, eightBit, true)},
      {"stereo16_extensible.wav", HandMade(0xFFFE, 2, 16, sixteenStereo, true)},
      {"stereo8_extensible.wav", HandMade(0xFFFE, 2, 8, eightBit, false)},
      {"float_tag.wav", wrongFormat},
      {"truncated.wav", truncated},
      {"odd_data.wav", oddData},
      {"huge_chunk.wav", hugeChunk},
      {"riff_only", "RIFF\x04\x00\x00\x00WAVE"s},
      {"not_riff", "OggS\x00\x02\x00\x00\x00\x00\x00\x00"s},
  };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  quembly::fuzz::WriteSeedsIfAsked(*argc, *argv, MakeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const auto wav = qb::ParseWav(std::span(data, size), &error);
  if (!wav) {
    Expect(!error.empty(), "a refused file comes with no reason");
    return 0;
  }
  Expect(wav->channels == 1 || wav->channels == 2, "decoded with an unsupported channel count");
  Expect(wav->bitsPerSample == 8 || wav->bitsPerSample == 16, "decoded with an unsupported sample size");
  Expect(wav->sampleRate >= 1 && wav->sampleRate <= 768000, "decoded with an unsupported sample rate");
  Expect(wav->samples.size() % static_cast<std::size_t>(wav->channels) == 0, "decoded a partial frame");
  Expect(wav->samples.size() * static_cast<std::size_t>(wav->bitsPerSample / 8) <= size,
         "decoded more samples than the file holds");
  for (float s : wav->samples) Expect(s >= -1.0f && s < 1.0f, "a decoded sample lies outside [-1, 1)");
  if (wav->samples.size() > kMaxSamplesReencoded) return 0;

  const std::vector<std::uint8_t> again = qb::EncodeWav16(wav->samples, wav->sampleRate, wav->channels);
  const auto back = qb::ParseWav(again, &error);
  Expect(back.has_value(), "a re-encoded file is refused");
  Expect(back->sampleRate == wav->sampleRate && back->channels == wav->channels, "re-encoding changed the format");
  Expect(back->samples == wav->samples, "re-encoding changed the samples");
  return 0;
}
