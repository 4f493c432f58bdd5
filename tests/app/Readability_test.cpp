// The readability figures: the HUD kept off the hole's mouth, the swallows seen, on the real game
// played by the autopilot.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/Autopilot.h"
#include "app/Readability.h"
#include "common/PreferenceKeys.h"
#include "common/Resources.h"
#include "common/Tags.h"
#include "gameplay/GameManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "support/GameHarness.h"

namespace quembly {
namespace {

TEST(OutlineOverlapsRect, ConvexOutlineAgainstRectangles) {
  // A diamond around (10, 10) reaching 5 along each axis.
  const std::vector<qb::Vector2> diamond{{15, 10}, {10, 15}, {5, 10}, {10, 5}};
  struct Case {
    const char* what;
    qb::Rect2D rect;
    bool overlaps;
  } cases[] = {
      {"inside it", {9, 9, 2, 2}, true},
      {"around it", {0, 0, 20, 20}, true},
      {"across one tip", {13, 9, 10, 2}, true},
      {"off to the side", {16, 0, 5, 20}, false},
      {"in the corner the diamond leaves empty", {13, 13, 5, 5}, false},
      {"only touching a tip", {15, 5, 5, 10}, false},
      {"empty", {9, 9, 0, 0}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(OutlineOverlapsRect(diamond, c.rect), c.overlaps) << c.what;
  EXPECT_FALSE(OutlineOverlapsRect({}, {0, 0, 100, 100})) << "no outline";
}

// A HUD element that keeps itself over the hole's mouth: its rect centred on where the hole is
// seen, every frame.
void PutOverHole(qb::GameObject* element) {
  auto* rt = element->GetComponent<qb::RectTransform>();
  qb::GameObject* hole = qb::GameObject::FindWithTag(tags::Hole);
  const qb::Camera* camera = qb::Camera::main();
  if (!rt || !hole || !camera) return;
  qb::Vector3 s = camera->WorldToScreenPoint(hole->transform()->position());
  qb::Rect2D now = rt->GetWorldRect();
  float scale = now.width / rt->rect().width;  // screen pixels per reference unit
  rt->anchoredPosition.x += (s.x - (now.x + now.width * 0.5f)) / scale;
  rt->anchoredPosition.y += (s.y - (now.y + now.height * 0.5f)) / scale;
}

class ReadabilityTest : public ::testing::Test {
 protected:
  // Plays level 3 (past the tutorial) to its end with the autopilot, measuring after every frame;
  // `beforeMeasure` runs before the meter each frame.
  ReadabilityFigures Play(const std::function<void()>& beforeMeasure = {}) {
    std::optional<std::string> script = LoadTextResource("Levels");
    EXPECT_TRUE(script);
    qb::PlayerPrefs::SetInt(keys::tutorial, 3);
    game_.OpenPlay(script.value_or(""), 3);
    Autopilot pilot(game_.input());
    ReadabilityMeter meter;
    bool ended = false;
    for (int i = 0; i < 6000 && !ended; ++i) {
      pilot.BeforeFrame();
      game_.Frame();
      if (beforeMeasure) beforeMeasure();
      meter.AfterFrame();
      ended = !pilot.TakeOutcomes().empty();
    }
    EXPECT_TRUE(ended) << "the level did not end";
    return meter.figures();
  }

  test::GameHarness game_;
};

TEST_F(ReadabilityTest, TheHudLeavesTheMouthAndTheSwallowsInTheOpen) {
  ReadabilityFigures f = Play();
  EXPECT_GT(f.playFrames, 500);
  EXPECT_GT(f.swallowed, 10);
  EXPECT_LE(f.hiddenPercent(), 1.0f) << f.hiddenFrames << " of " << f.playFrames << " play frames";
  EXPECT_GE(f.seenPercent(), 98.0f) << f.seenSwallows << " of " << f.swallowed << " swallows";
}

TEST_F(ReadabilityTest, AScoreMovedOverTheHoleHidesItAndTheSwallows) {
  ReadabilityFigures f = Play([] {
    GameManager* gm = GameManager::Instance.get();
    qb::GameObject* panel = gm ? gm->PlayPanel.get() : nullptr;
    if (!panel) return;
    for (qb::Transform* c : panel->transform()->children())
      if (c->gameObject()->name == "Score") PutOverHole(c->gameObject());
  });
  EXPECT_GT(f.playFrames, 500);
  EXPECT_GT(f.swallowed, 10);
  EXPECT_GE(f.hiddenPercent(), 95.0f) << f.hiddenFrames << " of " << f.playFrames << " play frames";
  EXPECT_LE(f.seenPercent(), 50.0f) << f.seenSwallows << " of " << f.swallowed << " swallows";
}

}  // namespace
}  // namespace quembly
