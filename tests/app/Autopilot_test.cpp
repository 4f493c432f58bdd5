// The autopilot plays the real game in the headless harness, through the pointer only.
#include <gtest/gtest.h>

#include <cmath>

#include "app/Autopilot.h"
#include "app/GameApp.h"
#include "content/Resources.h"
#include "gameplay/PreferenceKeys.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/prefs/PlayerPrefs.h"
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
  // also checks that the finger stays on the glass and moves as a finger can.
  std::vector<LevelOutcome> Play(Autopilot& pilot, int levels, int maxFrames) {
    std::vector<LevelOutcome> all;
    qb::Vector2 last{};
    bool wasHeld = false;
    for (int i = 0; i < maxFrames && static_cast<int>(all.size()) < levels; ++i) {
      pilot.BeforeFrame();
      game_.Frame();
      const qb::PointerState& p = qb::Input::state().pointer;
      EXPECT_GE(p.position.x, 0);
      EXPECT_LE(p.position.x, qb::Screen::width());
      EXPECT_GE(p.position.y, 0);
      EXPECT_LE(p.position.y, qb::Screen::height());
      if (wasHeld && p.held && !p.pressed) {
        float step = std::hypot(p.position.x - last.x, p.position.y - last.y);
        EXPECT_LT(step, 0.05f * qb::Screen::width()) << "a jump of " << step << " px at frame " << i;
      }
      wasHeld = p.held;
      last = p.position;
      for (const LevelOutcome& o : pilot.TakeOutcomes()) all.push_back(o);
    }
    return all;
  }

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
  // It pressed "next level": the second level was played too, and the score carried on.
  EXPECT_EQ(out[1].level, 2);
  EXPECT_TRUE(out[1].won);
  EXPECT_GT(out[1].score, out[0].score);
  EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::Current_Level), 3);
  // The first two plays ran the tutorial; the third play runs none.
  EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::tutorial), 3);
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
