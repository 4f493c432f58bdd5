#pragma once
// The layout of samples a sound device consumes.
#include <compare>

namespace qb {

// Sample encodings, all in the machine's native byte order.
enum class SampleFormat { U8, S8, S16, S32, F32 };

constexpr int BytesPerSample(SampleFormat format) {
  switch (format) {
    case SampleFormat::U8:
    case SampleFormat::S8:
      return 1;
    case SampleFormat::S16:
      return 2;
    case SampleFormat::S32:
    case SampleFormat::F32:
      return 4;
  }
  return 0;
}

struct AudioFormat {
  int sampleRate = 44100;  // frames per second
  int channels = 2;        // interleaved within a frame
  SampleFormat sampleFormat = SampleFormat::S16;

  constexpr int BytesPerFrame() const { return channels * BytesPerSample(sampleFormat); }
  constexpr auto operator<=>(const AudioFormat&) const = default;
};

}  // namespace qb
