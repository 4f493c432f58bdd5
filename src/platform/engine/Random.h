#pragma once
// The engine's shared random generator, seeded once per run (--seed makes a run repeatable).
#include <cstdint>

namespace qb {

class Random {
 public:
  static void Seed(std::uint32_t seed);
  // An integer in [min, max): max is excluded; returns min when max <= min.
  static int Range(int min, int max);
  // A float in [min, max], both included.
  static float Range(float min, float max);
  // A float in [0, 1].
  static float value();
};

}  // namespace qb
