// A seed means the same run everywhere: the engine's numbers come from our own distributions over
// std::mt19937, whose raw outputs the standard fixes. The values below were worked out apart from
// this code, from the generator's definition; a change to a distribution changes every seeded
// run (levels, particles), so it shows here first.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"

namespace qb {
namespace {

TEST(RandomTest, TheGeneratorIsTheStandardOne) {
  std::mt19937 engine(5489u);
  EXPECT_EQ(engine(), 3499211612u);
}

TEST(RandomTest, TheDistributionsGiveThePinnedValuesForASeed) {
  std::mt19937 engine(20261225u);
  std::vector<int> digits;
  for (int i = 0; i < 8; ++i) digits.push_back(Random::UniformInt(engine, 0, 10));
  EXPECT_EQ(digits, (std::vector<int>{3, 5, 1, 4, 9, 0, 3, 7}));
  std::vector<int> signedOnes;
  for (int i = 0; i < 4; ++i) signedOnes.push_back(Random::UniformInt(engine, -5, 5));
  EXPECT_EQ(signedOnes, (std::vector<int>{-1, 4, -2, 4}));
  EXPECT_EQ(Random::UniformInt(engine, INT_MIN, INT_MAX), 659391541) << "the widest range";
  std::vector<float> units;
  for (int i = 0; i < 4; ++i) units.push_back(Random::UniformFloat(engine, 0.0f, 1.0f));
  EXPECT_EQ(units,
            (std::vector<float>{0.41099223494529724f, 0.738498330116272f, 0.6418416500091553f, 0.8912321329116821f}));
  std::vector<float> spans;
  for (int i = 0; i < 4; ++i) spans.push_back(Random::UniformFloat(engine, -3.0f, 7.5f));
  EXPECT_EQ(spans,
            (std::vector<float>{5.5342698097229f, -2.0790746212005615f, 1.1937196254730225f, 1.9471226930618286f}));
}

TEST(RandomTest, RangesKeepTheirEnds) {
  std::mt19937 engine(7u);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 2000; ++i) {
    int n = Random::UniformInt(engine, 3, 6);
    ASSERT_GE(n, 3);
    ASSERT_LT(n, 6) << "the top of an integer range is left out";
    sawLow = sawLow || n == 3;
    sawHigh = sawHigh || n == 5;
    float f = Random::UniformFloat(engine, 2.0f, 2.5f);
    ASSERT_GE(f, 2.0f);
    ASSERT_LE(f, 2.5f);
  }
  EXPECT_TRUE(sawLow && sawHigh);
  EXPECT_EQ(Random::UniformInt(engine, 4, 4), 4) << "an empty range gives its start";
  EXPECT_EQ(Random::UniformFloat(engine, 1.5f, 1.0f), 1.5f);
}

TEST(RandomTest, TheEngineSeedsTheSharedGenerator) {
  std::vector<int> first, second;
  for (auto* out : {&first, &second}) {
    Engine engine(EngineDef{.dataDir = {}, .seed = 99});
    for (int i = 0; i < 6; ++i) out->push_back(Random::Range(0, 1000));
    out->push_back(static_cast<int>(Random::value() * 1e6f));
  }
  EXPECT_EQ(first, second);
  std::mt19937 reference(99u);
  EXPECT_EQ(first.front(), Random::UniformInt(reference, 0, 1000));
}

}  // namespace
}  // namespace qb
