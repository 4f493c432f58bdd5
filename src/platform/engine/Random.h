#pragma once
// The engine's shared random generator, seeded once per run (--seed makes a run repeatable).
// The generator is std::mt19937; the numbers drawn from it are our own distributions, so a seed
// gives the same numbers with every standard library (desktop and web alike).
#include <cstdint>
#include <random>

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

  // The distributions behind Range, on any engine (a test pins their values for a seed).
  // An integer in [0, span), every value equally likely; span > 0.
  static std::uint32_t UniformBelow(std::mt19937& engine, std::uint32_t span);
  // As Range(int, int) and Range(float, float).
  static int UniformInt(std::mt19937& engine, int min, int max);
  static float UniformFloat(std::mt19937& engine, float min, float max);
};

}  // namespace qb
