// Theme colours of a level and the smoothed follower.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "content/Catalogue.h"
#include "level/CameraController.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Camera.h"
#include "support/GameHarness.h"

namespace quembly {
namespace {

using test::GameHarness;

TEST(ThemeColours, LevelsCycleThroughTheFourThemes) {
  GameHarness game;
  const std::pair<int, int> cases[] = {{1, 0}, {4, 3}, {5, 0}, {6, 1}, {9, 0}, {3, 2}};
  for (auto [level, theme] : cases) {
    SCOPED_TRACE("level " + std::to_string(level));
    game.OpenPlay("title", level);
    EXPECT_EQ(content::SharedMaterials().ground->color, content::GroundColors()[static_cast<std::size_t>(theme)]);
    EXPECT_EQ(qb::Camera::main()->backgroundColor, content::SkyColors()[static_cast<std::size_t>(theme)]);
  }
}

TEST(ThemeColours, ALevelWithNoThemeLeavesTheGroundAsItWas) {
  // The ground material is shared across loads and keeps the last colour written into it; the
  // camera is made afresh with the scene's own sky (theme 0's). The remainder takes the sign of
  // the dividend, so -3 still has a theme ((-3 - 1) mod 4 = 0) while 0 and the smallest integer
  // have none.
  struct Case {
    int level;
    int ground;  // theme of the ground colour afterwards
    int sky;
  };
  GameHarness game;
  const Case cases[] = {{2, 1, 1},
                        {0, 1, 0},
                        {-3, 0, 0},
                        {7, 2, 2},
                        {std::numeric_limits<int>::min(), 2, 0},
                        {std::numeric_limits<int>::max(), 2, 2}};
  for (Case c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    game.OpenPlay("title", c.level);
    EXPECT_EQ(content::SharedMaterials().ground->color, content::GroundColors()[static_cast<std::size_t>(c.ground)]);
    EXPECT_EQ(qb::Camera::main()->backgroundColor, content::SkyColors()[static_cast<std::size_t>(c.sky)]);
  }
}

TEST(ThemeColours, TheFourThemesDiffer) {
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b) {
      EXPECT_NE(content::GroundColors()[a], content::GroundColors()[b]);
      EXPECT_NE(content::SkyColors()[a], content::SkyColors()[b]);
    }
}

class Follow : public ::testing::Test {
 protected:
  // A follower 8 units behind its desired point along z.
  CameraController* Make(float smooth) {
    qb::GameObject* target = qb::GameObject::Create("Target");
    target->transform()->SetPosition({0, 0, 10});
    qb::GameObject* follower = qb::GameObject::Create("Follower");
    follower->transform()->SetPosition({0, 5, 0});
    auto* c = follower->AddComponent<CameraController>();
    c->target = target->transform();
    c->offset = {0, 5, -2};
    c->smoothSpeed = smooth;
    return c;
  }
  float Behind(CameraController* c) { return 8 - c->transform()->position().z; }
  GameHarness game;
};

TEST_F(Follow, CoversItsShareOfTheRemainingDistanceEachPhysicsStep) {
  CameraController* c = Make(0.125f);
  game.Frame();  // Start, then one physics step
  EXPECT_FLOAT_EQ(Behind(c), 7);
  game.Frame();
  EXPECT_FLOAT_EQ(Behind(c), 6.125f);
  EXPECT_FLOAT_EQ(c->transform()->position().y, 5);
}

TEST_F(Follow, TheShareIsClampedToOneAndZero) {
  CameraController* jump = Make(3);
  CameraController* stay = Make(-1);
  game.Frame();
  EXPECT_FLOAT_EQ(Behind(jump), 0);
  EXPECT_FLOAT_EQ(Behind(stay), 8);
}

}  // namespace
}  // namespace quembly
