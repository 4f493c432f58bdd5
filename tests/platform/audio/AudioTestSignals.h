#pragma once
// Small signal helpers shared by the audio tests.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <span>
#include <vector>

namespace qb::test {

// `seconds` of a sine at `hz`, mono, starting at phase zero.
inline std::vector<float> Sine(double hz, double seconds, int rate, float amplitude) {
  std::vector<float> out(static_cast<std::size_t>(std::lround(seconds * rate)));
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
  return out;
}

// Frequency estimated from rising zero crossings over the whole signal.
inline double ZeroCrossingHz(std::span<const float> x, int rate) {
  int first = -1, last = -1, count = 0;
  for (std::size_t i = 1; i < x.size(); ++i) {
    if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
      if (first < 0) first = static_cast<int>(i);
      last = static_cast<int>(i);
      ++count;
    }
  }
  if (count < 2) return 0.0;
  return (count - 1) * static_cast<double>(rate) / (last - first);
}

inline float Peak(std::span<const float> x) {
  float p = 0.0f;
  for (float s : x) p = std::max(p, std::abs(s));
  return p;
}

// Largest change between neighbouring samples: a click shows up as a step far above the signal's own slope.
inline float LargestStep(std::span<const float> x) {
  float d = 0.0f;
  for (std::size_t i = 1; i < x.size(); ++i) d = std::max(d, std::abs(x[i] - x[i - 1]));
  return d;
}

template <typename T>
std::vector<std::uint8_t> AsBytes(const std::vector<T>& values) {
  std::vector<std::uint8_t> out(values.size() * sizeof(T));
  if (!out.empty()) std::memcpy(out.data(), values.data(), out.size());
  return out;
}

inline std::vector<std::int16_t> AsS16(std::span<const std::uint8_t> bytes) {
  std::vector<std::int16_t> out(bytes.size() / 2);
  if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 2);
  return out;
}

}  // namespace qb::test
