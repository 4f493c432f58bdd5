// The autopilot plays the real game in the headless harness, through the pointer only.
#include <gtest/gtest.h>

#include <cmath>

#include "app/Autopilot.h"
#include "app/GameApp.h"
#include "common/PreferenceKeys.h"
#include "common/Resources.h"
#include "common/Tags.h"
#include "content/Catalogue.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/Camera.h"
#include "support/GameHarness.h"

namespace quembly {
namespace {

class AutopilotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::optional<std::string> script = LoadTextResource("Levels");
    ASSERT_TRUE(script);
    script_ = *script;
  }

  // Runs frames with the pilot until `levels` outcomes came in or `maxFrames` passed. Each frame
  // also checks that the finger stays on the glass and moves as a person's finger can: at most
  // 500 px/s, and changing its speed by at most 5000 px/s each second, in every drag.
  std::vector<LevelOutcome> Play(Autopilot& pilot, int levels, int maxFrames) {
    std::vector<LevelOutcome> all;
    qb::Vector2 last{}, lastVelocity{};
    bool wasHeld = false;
    for (int i = 0; i < maxFrames && static_cast<int>(all.size()) < levels; ++i) {
      pilot.BeforeFrame();
      game_.Frame();
      const qb::PointerState& p = qb::Input::state().pointer;
      EXPECT_GE(p.position.x, 0);
      EXPECT_LE(p.position.x, qb::Screen::width());
      EXPECT_GE(p.position.y, 0);
      EXPECT_LE(p.position.y, qb::Screen::height());
      const float dt = qb::Time::unscaledDeltaTime();
      qb::Vector2 velocity{};
      if (wasHeld && p.held && !p.pressed) {
        velocity = {(p.position.x - last.x) / dt, (p.position.y - last.y) / dt};
        float speed = std::hypot(velocity.x, velocity.y);
        EXPECT_LE(speed, 500.5f) << "at frame " << i;
        float change = std::hypot(velocity.x - lastVelocity.x, velocity.y - lastVelocity.y) / dt;
        EXPECT_LE(change, 5050.0f) << "at frame " << i << " from " << lastVelocity.x << "," << lastVelocity.y << " to "
                                   << velocity.x << "," << velocity.y;
        fastest_ = std::max(fastest_, speed);
      }
      wasHeld = p.held;
      last = p.position;
      lastVelocity = velocity;
      for (const LevelOutcome& o : pilot.TakeOutcomes()) all.push_back(o);
    }
    return all;
  }

  float fastest_ = 0;  // the fastest finger move Play saw, px/s

  test::GameHarness game_;
  std::string script_;
};

TEST_F(AutopilotTest, PlaysTheFirstLevelThroughTheTutorialAndGoesOn) {
  game_.OpenPlay(script_, 1);
  Autopilot pilot(game_.input());
  std::vector<LevelOutcome> out = Play(pilot, 2, 8000);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].level, 1);
  EXPECT_TRUE(out[0].won);
  EXPECT_GT(out[0].score, 0);
  EXPECT_EQ(out[0].best, out[0].score);
  EXPECT_GT(out[0].pieces, 0);
  EXPECT_GT(out[0].frames, 0);
  EXPECT_EQ(out[0].standing, 0);
  EXPECT_GT(out[0].tightestMargin, 0);
  EXPECT_GT(out[0].inWay, 0);
  // The rolling time leaves out the tutorial's holds and the panels: the frames count them.
  EXPECT_GT(out[0].seconds, 5.0f);
  EXPECT_LT(out[0].seconds, out[0].frames * 0.02f - 1.0f);
  // The tutorial's drags and the steering reached the top speed, and the check above held there.
  EXPECT_GT(fastest_, 450.0f);
  // It pressed "next level": the second level was played too, and the score carried on.
  EXPECT_EQ(out[1].level, 2);
  EXPECT_TRUE(out[1].won);
  EXPECT_GT(out[1].score, out[0].score);
  EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::Current_Level), 3);
  // The first two plays ran the tutorial; the third play runs none.
  EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::tutorial), 3);
}

// A block that comes into view is left alone for a person's reaction time: until then the finger
// does exactly what it does when the block is not there at all; soon after, it goes for it.
TEST_F(AutopilotTest, ActsOnABlockAQuarterSecondAfterItShows) {
  const std::string runways = "runways\n0 0 0 0\n";
  const int spawnAt = 200;  // frames of play, the runner well on its way
  auto record = [&](bool spawn) {
    test::GameHarness game;
    qb::PlayerPrefs::SetInt(keys::tutorial, 3);
    game.OpenPlay(runways, 1);
    Autopilot pilot(game.input());
    std::vector<qb::Vector2> finger;
    int played = -1;
    for (int i = 0; i < 3000 && played < spawnAt + 60; ++i) {
      pilot.BeforeFrame();
      game.Frame();
      qb::GameObject* runner = qb::GameObject::FindWithTag(tags::Ball);
      if (played < 0 && runner && runner->transform()->position().z > content::kRunnerStart.z + 0.5f) played = 0;
      if (played < 0) continue;
      ++played;
      if (spawn && played == spawnAt) {
        // In the runner's lane, in the middle of the screen and of the hole's reach.
        qb::GameObject* block = qb::GameObject::Create("Box");
        block->tag = tags::Obstacle;
        float camZ = qb::Camera::main()->transform()->position().z;
        block->transform()->SetPosition({runner->transform()->position().x + 1.5f, 0.4f, camZ + 14});
        EXPECT_TRUE(qb::Camera::main()->WorldToScreenPoint(block->transform()->position()).y <
                    qb::Screen::height() * 0.8f);
      }
      if (played > spawnAt) finger.push_back(qb::Input::state().pointer.position);
    }
    return finger;
  };
  std::vector<qb::Vector2> without = record(false), with = record(true);
  ASSERT_EQ(without.size(), with.size());
  ASSERT_GE(with.size(), 60u);
  const int reactionFrames = 12;  // 0.25 s: twelve whole frames of 0.02 s
  for (int k = 0; k < reactionFrames; ++k) {
    EXPECT_FLOAT_EQ(with[k].x, without[k].x) << k << " frames after the block showed";
    EXPECT_FLOAT_EQ(with[k].y, without[k].y) << k << " frames after the block showed";
  }
  bool reacted = false;
  for (std::size_t k = reactionFrames; k < with.size(); ++k)
    reacted = reacted || std::hypot(with[k].x - without[k].x, with[k].y - without[k].y) > 1.0f;
  EXPECT_TRUE(reacted) << "the pilot never went for the block";
}

TEST_F(AutopilotTest, ALevelThatStartsWithNoPieceIsReportedBrokenNotWon) {
  // Level 0 is the script's title line, and no theme has pieces for it: nothing is laid, and the
  // runner rolls over nothing to the finish line where the scene put it.
  qb::PlayerPrefs::SetInt(keys::tutorial, 3);
  game_.OpenPlay(script_, 0);
  Autopilot pilot(game_.input());
  std::vector<LevelOutcome> out = Play(pilot, 1, 12000);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].pieces, 0) << FormatOutcome(out[0]);
  EXPECT_FALSE(out[0].won);
  EXPECT_TRUE(out[0].broken);
  EXPECT_NE(FormatOutcome(out[0]).find("level 0: broken"), std::string::npos) << FormatOutcome(out[0]);
}

TEST_F(AutopilotTest, GoesOnFromTheRatingPromptOnARatingLevel) {
  qb::PlayerPrefs::SetInt(keys::tutorial, 3);
  game_.OpenPlay(script_, 6);
  Autopilot pilot(game_.input());
  std::vector<LevelOutcome> out = Play(pilot, 2, 9000);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].level, 6);
  EXPECT_TRUE(out[0].won);
  EXPECT_EQ(out[1].level, 7) << "the prompt was not passed";
}

TEST_F(AutopilotTest, OnTheDeathPanelDeclinesOrWaitsAsTold) {
  struct Case {
    bool decline;
    int minFrames, maxFrames;  // from the loss to the next level's start panel
  };
  // "No thanks" shows three seconds into the panel; the countdown runs ten.
  for (Case c : {Case{true, 150, 350}, Case{false, 480, 700}}) {
    SCOPED_TRACE(c.decline ? "declines" : "waits");
    test::GameHarness game;
    qb::PlayerPrefs::SetInt(keys::tutorial, 3);
    game.OpenPlay(script_, 2);
    AutopilotDef def;
    def.steer = false;  // the runner meets the first obstacle
    def.declineOnDeath = c.decline;
    Autopilot pilot(game.input(), def);
    std::vector<LevelOutcome> out;
    int lostAt = -1, replayedAt = -1;
    for (int i = 0; i < 4000 && replayedAt < 0; ++i) {
      pilot.BeforeFrame();
      game.Frame();
      for (const LevelOutcome& o : pilot.TakeOutcomes()) {
        out.push_back(o);
        lostAt = i;
      }
      qb::GameObject* start = qb::GameObject::Find("Canvas/StartPanel");
      if (lostAt >= 0 && start && start->activeInHierarchy()) replayedAt = i;
    }
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FALSE(out[0].won);
    EXPECT_EQ(out[0].level, 2);
    EXPECT_GT(out[0].standing, 0);
    ASSERT_GE(replayedAt, 0);
    EXPECT_GE(replayedAt - lostAt, c.minFrames);
    EXPECT_LE(replayedAt - lostAt, c.maxFrames);
    EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::Current_Level), 2);
  }
}

}  // namespace
}  // namespace quembly
