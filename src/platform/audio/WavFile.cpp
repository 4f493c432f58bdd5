/*
 * Turns WAV bytes into float samples, and float samples into 16-bit WAV bytes. ParseWav checks the
 * RIFF header, walks the chunks with each size checked against the RIFF end, and decodes only
 * after the walk, when both format and data are known; a failure gives nullopt and a message
 * through Fail. EncodeWav16 writes a fixed 44-byte header and then the samples, and expects
 * callers to keep the preconditions it asserts.
 */
#include "platform/audio/WavFile.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include <spdlog/fmt/fmt.h>

namespace qb {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
constexpr int kMaxSampleRate = 768000;

// Assembles the value from single bytes, low byte first, so neither the host's byte order nor the
// pointer's alignment matters: 0x34 0x12 reads as 0x1234.
std::uint16_t ReadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t ReadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

// A chunk id as text for messages; bytes outside printable ASCII show as '?'.
std::string TagText(const std::uint8_t* p) {
  std::string s(4, '?');
  for (int i = 0; i < 4; ++i)
    if (p[i] >= 0x20 && p[i] < 0x7F) s[static_cast<std::size_t>(i)] = static_cast<char>(p[i]);
  return s;
}

struct FmtChunk {
  std::uint16_t formatTag = 0;
  std::uint16_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint16_t blockAlign = 0;
  std::uint16_t bitsPerSample = 0;
};

// Checks the format chunk; empty result when it is one we decode.
std::string CheckFmt(const std::uint8_t* body, std::uint32_t size, FmtChunk& fmt) {
  // Guards the reads below, which reach byte 15. The byte rate at offset 8 is not looked at.
  if (size < 16) return fmt::format("the fmt chunk has {} bytes, fewer than 16", size);
  fmt.formatTag = ReadU16(body);
  fmt.channels = ReadU16(body + 2);
  fmt.sampleRate = ReadU32(body + 4);
  fmt.blockAlign = ReadU16(body + 12);
  fmt.bitsPerSample = ReadU16(body + 14);
  if (fmt.formatTag == kFormatExtensible) {
    // cbSize, valid bits, channel mask, then the sub-format GUID whose first two bytes are the tag.
    if (size < 40) return fmt::format("the extensible fmt chunk has {} bytes, fewer than 40", size);
    // An extensible chunk names its real format here; only these two bytes of the GUID are
    // compared.
    std::uint16_t subFormat = ReadU16(body + 24);
    if (subFormat != kFormatPcm) return fmt::format("unsupported extensible sub-format {}", subFormat);
  } else if (fmt.formatTag != kFormatPcm) {
    return fmt::format("unsupported format tag {} (only integer PCM)", fmt.formatTag);
  }
  if (fmt.channels < 1 || fmt.channels > 2) return fmt::format("unsupported channel count {}", fmt.channels);
  if (fmt.bitsPerSample != 8 && fmt.bitsPerSample != 16)
    return fmt::format("unsupported sample size of {} bits", fmt.bitsPerSample);
  if (fmt.sampleRate < 1 || fmt.sampleRate > kMaxSampleRate)
    return fmt::format("unsupported sample rate {}", fmt.sampleRate);
  // Two channels of 16 bits make 4 bytes. The match also guarantees that blockAlign is not zero,
  // which ParseWav relies on when it divides by it, and that it is even for 16-bit samples.
  const unsigned frameBytes = fmt.channels * fmt.bitsPerSample / 8u;
  if (fmt.blockAlign != frameBytes)
    return fmt::format("block align {} does not match {} channels of {} bits", fmt.blockAlign, fmt.channels,
                       fmt.bitsPerSample);
  return {};
}

// Lets callers reject in one statement; a null error drops the message.
std::optional<WavData> Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return std::nullopt;
}

}  // namespace

std::optional<WavData> ParseWav(std::span<const std::uint8_t> bytes, std::string* error) {
  if (bytes.size() > kMaxWavBytes)
    return Fail(error, fmt::format("{} bytes is more than the {} a sound may have", bytes.size(), kMaxWavBytes));
  if (bytes.size() < 12) return Fail(error, fmt::format("{} bytes is too short for a RIFF header", bytes.size()));
  const std::uint8_t* base = bytes.data();
  if (std::memcmp(base, "RIFF", 4) != 0) return Fail(error, "not a RIFF file");
  if (std::memcmp(base + 8, "WAVE", 4) != 0) return Fail(error, "a RIFF file but not WAVE");
  // All offsets in 64 bits: a 32-bit size near 4 GiB must not wrap around.
  const std::uint64_t riffSize = ReadU32(base + 4);
  // The size field does not count the first 8 bytes. Bytes after this end are ignored.
  const std::uint64_t end = 8 + riffSize;
  // The 4 bytes of the WAVE tag count towards the size.
  if (riffSize < 4) return Fail(error, fmt::format("the RIFF chunk claims {} bytes", riffSize));
  if (end > bytes.size())
    return Fail(error,
                fmt::format("truncated: the RIFF chunk claims {} bytes, {} present", riffSize, bytes.size() - 8));

  std::optional<FmtChunk> fmt;
  const std::uint8_t* data = nullptr;
  std::uint32_t dataSize = 0;
  std::uint64_t pos = 12;
  // Fewer than 8 bytes left cannot hold a chunk header and are ignored.
  while (pos + 8 <= end) {
    const std::uint8_t* header = base + pos;
    const std::uint32_t size = ReadU32(header + 4);
    const std::uint64_t body = pos + 8;
    if (body + size > end)
      return Fail(error,
                  fmt::format("the '{}' chunk of {} bytes at offset {} runs past the end", TagText(header), size, pos));
    // The first fmt and the first data chunk win, in either order; later ones and unknown chunks
    // are skipped.
    if (std::memcmp(header, "fmt ", 4) == 0 && !fmt) {
      FmtChunk parsed;
      if (std::string why = CheckFmt(base + body, size, parsed); !why.empty()) return Fail(error, std::move(why));
      fmt = parsed;
    } else if (std::memcmp(header, "data", 4) == 0 && !data) {
      data = base + body;
      dataSize = size;
    }
    // A 5-byte chunk at offset 36 has its body at 44, and the next header is at 50.
    pos = body + size + (size & 1u);  // chunks are padded to an even length
  }
  if (!fmt) return Fail(error, "no fmt chunk");
  if (!data) return Fail(error, "no data chunk");
  if (dataSize % fmt->blockAlign != 0)
    return Fail(error, fmt::format("the data chunk of {} bytes is not a whole number of {}-byte frames", dataSize,
                                   fmt->blockAlign));

  WavData out;
  out.sampleRate = static_cast<int>(fmt->sampleRate);
  out.channels = fmt->channels;
  out.bitsPerSample = fmt->bitsPerSample;
  if (fmt->bitsPerSample == 8) {
    out.samples.resize(dataSize);
    // Eight-bit samples are unsigned with 128 as silence: 0 becomes -1 and 255 about 0.992.
    for (std::uint32_t i = 0; i < dataSize; ++i) out.samples[i] = (static_cast<int>(data[i]) - 128) / 128.0f;
  } else {
    out.samples.resize(dataSize / 2);
    // The cast restores the sign: 0x8000 becomes -32768 and so -1, while 0x7FFF ends just under 1.
    for (std::uint32_t i = 0; i < dataSize / 2; ++i)
      out.samples[i] = static_cast<std::int16_t>(ReadU16(data + 2 * i)) / 32768.0f;
  }
  return out;
}

std::vector<std::uint8_t> EncodeWav16(std::span<const float> samples, int sampleRate, int channels) {
  assert(channels == 1 || channels == 2);
  assert(sampleRate > 0);
  assert(samples.size() % static_cast<std::size_t>(channels) == 0);
  // The RIFF size, 36 header bytes plus the data, has to fit in 32 bits.
  assert(samples.size() * 2 + 36 <= 0xFFFFFFFFull);
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  const auto blockAlign = static_cast<std::uint16_t>(channels * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  PutU32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutU32(out, 16);
  PutU16(out, kFormatPcm);
  PutU16(out, static_cast<std::uint16_t>(channels));
  PutU32(out, static_cast<std::uint32_t>(sampleRate));
  // Bytes per second: 44100 Hz in 16-bit stereo gives 176400.
  PutU32(out, static_cast<std::uint32_t>(sampleRate) * blockAlign);
  PutU16(out, blockAlign);
  PutU16(out, 16);
  PutTag(out, "data");
  PutU32(out, dataBytes);
  for (float s : samples) {
    // NaN becomes silence, as it would pass through the clamp and has no integer value.
    float scaled = std::isnan(s) ? 0.0f : std::nearbyint(s * 32768.0f);
    // 1.0 scales to 32768, one more than fits, and is clamped to 32767; -1.0 fits exactly.
    // Clamping has to precede the cast, because converting an out-of-range float to an integer is
    // undefined.
    scaled = std::clamp(scaled, -32768.0f, 32767.0f);
    PutU16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(scaled)));
  }
  return out;
}

}  // namespace qb
