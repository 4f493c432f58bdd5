#include "platform/engine/Random.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace qb {
namespace {

std::mt19937& Rng() {
  static std::mt19937 rng(5489u);
  return rng;
}

}  // namespace

void Random::Seed(std::uint32_t seed) { Rng().seed(seed); }

int Random::Range(int min, int max) {
  if (max <= min) return min;
  std::uniform_int_distribution<int> d(min, max - 1);
  return d(Rng());
}

float Random::Range(float min, float max) {
  if (max <= min) return min;
  std::uniform_real_distribution<float> d(min, std::nextafter(max, max + 1.0f));
  return std::min(d(Rng()), max);
}

float Random::value() { return Range(0.0f, 1.0f); }

}  // namespace qb
