#include "platform/engine/Random.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <random>

namespace qb {
namespace {

std::mt19937& Rng() {
  static std::mt19937 rng(5489u);
  return rng;
}

}  // namespace

// The standard distributions are free to differ between libraries (libstdc++ and the web build's
// libc++ give other numbers for the same engine and seed), so the numbers are made here from the
// engine's raw 32-bit outputs, which the standard fixes: a seed is the same run everywhere.

std::uint32_t Random::UniformBelow(std::mt19937& engine, std::uint32_t span) {
  assert(span > 0 && "an empty range");
  // Draws past the largest multiple of `span` are thrown away, so every value is equally likely.
  const std::uint64_t range = std::uint64_t{1} << 32;
  const std::uint64_t limit = range - range % span;
  std::uint32_t x = static_cast<std::uint32_t>(engine());
  while (x >= limit) x = static_cast<std::uint32_t>(engine());
  return x % span;
}

int Random::UniformInt(std::mt19937& engine, int min, int max) {
  if (max <= min) return min;
  const std::uint32_t span = static_cast<std::uint32_t>(max) - static_cast<std::uint32_t>(min);
  return static_cast<int>(static_cast<std::uint32_t>(min) + UniformBelow(engine, span));
}

float Random::UniformFloat(std::mt19937& engine, float min, float max) {
  if (max <= min) return min;
  // The top 24 bits over 2^24 - 1: both ends can come out, as the range promises.
  const float unit = static_cast<float>(static_cast<std::uint32_t>(engine()) >> 8) / 16777215.0f;
  // One rounding, the same on every machine (a compiler may not fuse a written a * b + c alike).
  return std::clamp(std::fma(max - min, unit, min), min, max);
}

void Random::Seed(std::uint32_t seed) { Rng().seed(seed); }

int Random::Range(int min, int max) { return UniformInt(Rng(), min, max); }

float Random::Range(float min, float max) { return UniformFloat(Rng(), min, max); }

float Random::value() { return Range(0.0f, 1.0f); }

}  // namespace qb
