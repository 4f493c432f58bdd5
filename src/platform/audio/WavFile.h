#pragma once
// Reading and writing RIFF/WAVE files of integer PCM, the one file format our sounds travel in.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qb {

// Larger inputs are refused before anything is allocated: a sound effect is never near this.
inline constexpr std::size_t kMaxWavBytes = 64u << 20;

struct WavData {
  int sampleRate = 0;
  int channels = 0;
  int bitsPerSample = 0;
  std::vector<float> samples;  // frames * channels values in [-1, 1), interleaved
};

// Decodes a RIFF/WAVE file of integer PCM: 8-bit (unsigned) or 16-bit (signed, little-endian), mono or
// stereo, 1 Hz to 768 kHz. The format tag may be plain PCM or the extensible tag with a PCM sub-format.
// Chunks other than "fmt " and "data" are skipped. Anything truncated, inconsistent or unsupported
// yields nothing and a one-line reason in `*error` (when given). Never reads outside `bytes`.
std::optional<WavData> ParseWav(std::span<const std::uint8_t> bytes, std::string* error = nullptr);

// Encodes interleaved samples as a 16-bit PCM WAV file. Values are rounded to the nearest step and
// clamped to [-1, 1), NaN becomes silence. `channels` is 1 or 2 and must divide samples.size().
std::vector<std::uint8_t> EncodeWav16(std::span<const float> samples, int sampleRate, int channels);

}  // namespace qb
