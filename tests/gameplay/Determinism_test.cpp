// A run is a function of its seed and its input: a level played twice from the same seed with the
// same recorded finger gives the same world, frame by frame, to the bit.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "common/PreferenceKeys.h"
#include "content/Catalogue.h"
#include "gameplay/GameManager.h"
#include "gameplay/ScoreCheck.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/prefs/PlayerPrefs.h"
#include "support/GameHarness.h"

namespace quembly {
namespace {

using test::GameHarness;
using test::HarnessDef;

// FNV-1a over the bits of every live object's world position, in the world's order.
std::uint64_t PositionsHash() {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](std::uint32_t word) {
    for (int i = 0; i < 4; ++i) {
      h ^= (word >> (8 * i)) & 0xffu;
      h *= 1099511628211ull;
    }
  };
  for (qb::GameObject* go : qb::World::Current().Objects()) {
    if (go->destroyed()) continue;
    qb::Vector3 p = go->transform()->position();
    mix(std::bit_cast<std::uint32_t>(p.x));
    mix(std::bit_cast<std::uint32_t>(p.y));
    mix(std::bit_cast<std::uint32_t>(p.z));
  }
  return h;
}

struct Recorded {
  std::vector<std::uint64_t> hashes;  // one a frame, from the press of play on
  std::string layout;                 // the pieces the seed drew
  int score = 0;
  bool ended = false;
};

// Plays a level past the end of the script, so its pieces are drawn from the seed, with a
// recorded finger: play is pressed, then the hole is swept from side to side across the track,
// as a recording would replay it, whatever happens on screen.
Recorded Play(std::uint32_t seed) {
  HarnessDef def;
  def.seed = seed;
  GameHarness game(def);
  qb::PlayerPrefs::SetInt(keys::tutorial, 3);  // no tutorial over the level
  game.OpenPlay("title\n" + std::to_string(content::PieceIndex(0, 1)), 2);
  Recorded run;
  run.layout = qb::PlayerPrefs::GetString(keys::incomplete_level);
  if (!game.Click("Canvas/StartPanel/PlayButton")) return run;
  const float w = static_cast<float>(game.engine().def().screenWidth);
  const float h = static_cast<float>(game.engine().def().screenHeight);
  for (int sweep = 0; sweep < 12; ++sweep) {
    const float from = sweep % 2 == 0 ? 0.35f : 0.65f;
    game.input().Drag({w * from, h * 0.4f}, {w * (1.0f - from), h * 0.42f}, 20).Wait(15);
  }
  auto ended = [] { return GameManager::Instance && GameManager::Instance->GameEnded; };
  // To the end of the level and two seconds on (the panels and what falls after), or 50 s.
  for (int frame = 0, after = 0; frame < 2500 && after < 100; ++frame) {
    game.Frame();
    run.hashes.push_back(PositionsHash());
    if (ended()) ++after;
  }
  run.score = ScoreCheck::Score;
  run.ended = ended();
  return run;
}

TEST(Determinism, TheSameSeedAndFingerGiveTheSameWorldEveryFrame) {
  const Recorded first = Play(424242);
  const Recorded second = Play(424242);
  ASSERT_GT(first.hashes.size(), 300u);
  ASSERT_FALSE(first.layout.empty()) << "a drawn level";
  EXPECT_EQ(first.layout, second.layout);
  EXPECT_GT(first.score, 0) << "the sweeps take blocks: the run is more than a runner rolling";
  ASSERT_EQ(first.hashes.size(), second.hashes.size());
  for (std::size_t i = 0; i < first.hashes.size(); ++i)
    ASSERT_EQ(first.hashes[i], second.hashes[i]) << "the runs part at frame " << i + 1;
  EXPECT_EQ(first.score, second.score);
  EXPECT_TRUE(first.ended);
  EXPECT_EQ(first.ended, second.ended);
  EXPECT_NE(first.hashes.front(), first.hashes.back()) << "the hash sees the world move";
  EXPECT_NE(Play(7).layout, first.layout) << "another seed draws another level";
}

}  // namespace
}  // namespace quembly
