// Feeds arbitrary bytes to the WAV reader: it must reject or decode, never read out of bounds.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/audio/WavFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  if (auto wav = qb::ParseWav(std::span(data, size), &error)) {
    // A decoded file re-encodes (16-bit) without tripping the writer's own checks.
    if (wav->samples.size() < (1u << 20)) qb::EncodeWav16(wav->samples, wav->sampleRate, wav->channels);
  }
  return 0;
}
