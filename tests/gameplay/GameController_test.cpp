// The game controller of one play-scene load: set-up, play, the end of the level, the death
// countdown, and the values carried over a reload.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "common/PreferenceKeys.h"
#include "content/Catalogue.h"
#include "gameplay/BallController.h"
#include "gameplay/GameManager.h"
#include "gameplay/ScoreCheck.h"
#include "level/PrefabSpawner.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/GameHarness.h"

namespace quembly {
namespace {

using test::GameHarness;
using test::HarnessDef;

// Level 1 and level 2 have one scripted piece each; a level past the script's end, such as 6 or
// 56, has its pieces drawn from the seed. The tests load the play scene with this script, act
// through clicks and drags or by calling the manager directly, then step frames and read panels,
// saved preferences and statics. At 50 frames a second one frame is 0.02 s, so 52 frames is just
// past one second.
const std::string kScript =
    "title\n" + std::to_string(content::PieceIndex(0, 0)) + "\n" + std::to_string(content::PieceIndex(1, 0));

// GoogleTest builds a new fixture, and so a new harness, for each test. Within one test,
// preferences and statics carry over from one Open to the next, and several tests depend on that.
class Controller : public ::testing::Test {
 protected:
  // The pointer is good only for the scene just loaded: after another Open, or a frame that
  // follows Retry or LoadNextLevel, the manager has to be fetched again from Instance.
  GameManager* Open(int level = 1) {
    game.OpenPlay(kScript, level);
    return GameManager::Instance.get();
  }
  GameHarness game;
};

TEST_F(Controller, SetsUpTheLevelLabelsPanelsAndFrameRate) {
  GameManager* gm = Open(1);
  EXPECT_EQ(gm->level_no, 1);
  // To holds the level being played and From the one after it.
  EXPECT_EQ(gm->To->text, "1");
  EXPECT_EQ(gm->From->text, "2");
  EXPECT_TRUE(gm->StartPanel->activeSelf());
  EXPECT_FALSE(gm->ContinuePanel->activeSelf());
  EXPECT_FALSE(gm->PlayPanel->activeSelf());
  // The frame counts in these tests rest on this rate: a delay of one second is 50 frames, two
  // seconds 100.
  EXPECT_EQ(qb::Time::targetFrameRate(), 50);
  EXPECT_EQ(qb::Time::timeScale(), 1);
  EXPECT_EQ(gm->Finishline.get(), qb::GameObject::FindWithTag("FinishLine")->transform());
  EXPECT_EQ(gm->HoleSpriteRender->sprite, content::HoleSprites()[0]);
  EXPECT_EQ(gm->player.get(), BallController::Instance->gameObject());
}

TEST_F(Controller, TheSelectedSkinsAreUsedAndAStrayIndexFallsBackToSkinZero) {
  struct Case {
    int ball, hole;
    int expectBall, expectHole;
  };
  // Different ball and hole numbers in the first case would show the two being mixed up. 8 is the
  // highest index used as it stands; 9 is one too high and -1 too low, and both give skin 0.
  for (Case c : {Case{3, 5, 3, 5}, Case{8, 8, 8, 8}, Case{9, -1, 0, 0}}) {
    qb::PlayerPrefs::SetInt(keys::Current_Ball, c.ball);
    qb::PlayerPrefs::SetInt(keys::Current_Hole, c.hole);
    GameManager* gm = Open();
    EXPECT_EQ(gm->player->name, content::RunnerTemplates()[c.expectBall]->name());
    EXPECT_EQ(gm->HoleSpriteRender->sprite, content::HoleSprites()[c.expectHole]);
  }
}

TEST_F(Controller, GenerateplayerReplacesTheRunnerAtTheEndOfTheFrame) {
  GameManager* gm = Open();
  // Kept only to compare addresses. The old runner lasts until the frame ends, so the new one
  // cannot have been given the same address.
  qb::GameObject* old = gm->player.get();
  qb::PlayerPrefs::SetInt(keys::Current_Ball, 4);
  gm->Generate_player();
  EXPECT_NE(BallController::Instance->gameObject(), old) << "the new runner registers at once";
  EXPECT_EQ(gm->player->name, content::RunnerTemplates()[4]->name());
  EXPECT_EQ(gm->player->transform()->position(), content::kRunnerStart);
  // Until this frame has run the old runner may still be found by its tag, so the count of one is
  // checked only afterwards.
  game.Frame();
  EXPECT_EQ(qb::GameObject::FindGameObjectsWithTag("Ball").size(), 1u);
}

TEST_F(Controller, TheExtrasShowFrom1800MegabytesOn) {
  // 1799 and 1800 stand on either side of the limit, which itself counts as enough. The memory
  // size is part of the harness definition, so each case needs a harness of its own.
  for (auto [memory, shown] : {std::pair{1799, false}, std::pair{1800, true}, std::pair{512, false}}) {
    HarnessDef def;
    def.memoryMB = memory;
    GameHarness g(def);
    g.OpenPlay(kScript, 1);
    qb::GameObject* cam = qb::Camera::main()->gameObject();
    EXPECT_EQ(cam->transform()->GetChild(0)->gameObject()->activeSelf(), shown) << memory;
    qb::GameObject* hole = qb::GameObject::FindWithTag("Hole");
    EXPECT_EQ(hole->transform()->GetChild(2)->gameObject()->activeSelf(), shown) << memory;
  }
}

TEST_F(Controller, TheTutorialRunsOnTheFirstTwoPlaysTheSecondWithSkipControls) {
  struct Play {
    int before, after;
    bool tutorial, skip;
  };
  // The order of the rows matters: each play raises the saved counter that the next row starts
  // from, 1 to 2 to 3, where it stays. Only the play begun at 2 has both the tutorial and the skip
  // controls.
  for (Play p : {Play{1, 2, true, false}, Play{2, 3, true, true}, Play{3, 3, false, false}}) {
    SCOPED_TRACE("tutorial counter " + std::to_string(p.before));
    GameManager* gm = Open();
    EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::tutorial, 1), p.before);
    ASSERT_TRUE(game.Click("Canvas/StartPanel/PlayButton"));
    EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::tutorial), p.after);
    EXPECT_EQ(gm->skipbtn->activeSelf(), p.skip);
    EXPECT_EQ(gm->skipbtn1->activeSelf(), p.skip);
    game.Frames(52);  // a second and a bit
    EXPECT_EQ(gm->Istutorialstart, p.tutorial);
    EXPECT_EQ(gm->TutorialPanel->activeSelf(), p.tutorial);
  }
}

TEST_F(Controller, PressesDuringTheStartPanelsFadeStartTheLevelOnce) {
  GameManager* gm = Open();
  ASSERT_TRUE(game.Click("Canvas/StartPanel/PlayButton"));
  ASSERT_TRUE(game.Click("Canvas/StartPanel/PlayButton")) << "the panel still takes presses while it fades";
  ASSERT_TRUE(game.Click("Canvas/StartPanel/PlayButton"));
  // If each of the three presses counted, the counter would have gone on to 3 and the later ones
  // would have passed for a second play, with its skip controls.
  EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::tutorial), 2) << "one first play";
  EXPECT_FALSE(gm->skipbtn->activeSelf()) << "the skip controls belong to the second play";
  EXPECT_FALSE(gm->skipbtn1->activeSelf());
  game.Frames(12);
  EXPECT_FALSE(gm->StartPanel->activeSelf());
  EXPECT_EQ(gm->PlayPanel->GetComponent<qb::CanvasGroup>()->alpha, 1);
}

TEST_F(Controller, TheFirstTutorialStepTypesItsHintAndEndsAfterFiftyDragMoves) {
  GameManager* gm = Open();
  ASSERT_TRUE(game.Click("Canvas/StartPanel/PlayButton"));
  ASSERT_TRUE(game.RunUntil([&] { return gm->Istutorialstart; }, 60));
  // The hint is typed out over time, so it gets 60 frames, 1.2 s, before the whole sentence is
  // compared.
  game.Frames(60);
  qb::Text* hint = gm->TutorialPanel->transform()->GetChild(1)->GetChild(0)->gameObject()->GetComponent<qb::Text>();
  EXPECT_EQ(hint->text, "Drag your finger here to move hole");
  float z = BallController::Instance->transform()->position().z;
  game.Frames(10);
  EXPECT_EQ(BallController::Instance->transform()->position().z, z) << "the runner waits for the drag";

  // A drag of 49 moves, released, then another of 49: the count starts over, the step goes on.
  // Each move goes 12 pixels, past the drag threshold from the first: every move is a drag move.
  auto drag = [&](int moves) {
    qb::Vector2 at{270, 300};
    game.input().Press(at);
    // Odd moves go to x = 282 and even ones back to 270, so the finger stays in one place on the
    // screen however many moves are asked for.
    for (int i = 1; i <= moves; ++i) game.input().MoveTo({at.x + (i % 2 ? 12.0f : 0.0f), at.y});
    game.input().Release();
    // One frame for each queued event: a drag of 49 moves takes 51 frames with its press and its
    // release.
    game.Frames(moves + 2);
  };
  // Together the two drags make 98 moves, well over 50, so the step can stay open only if letting
  // go starts the count again.
  drag(49);
  drag(49);
  EXPECT_TRUE(gm->Istutorialstart);
  drag(60);
  EXPECT_FALSE(gm->Istutorialstart);
  EXPECT_EQ(gm->t, 60) << "moves past the 50th do nothing more";
  game.Frames(12);
  EXPECT_FALSE(gm->TutorialPanel->activeSelf()) << "faded out";
  EXPECT_GT(BallController::Instance->transform()->position().z, z) << "free run";
  // Step 2 comes 1.5 s later, with the first two pieces pulsing.
  ASSERT_TRUE(game.RunUntil([&] { return gm->Istutorialstart; }, 80));
  EXPECT_TRUE(gm->TutorialPanel1->activeSelf());
  game.Frames(5);
  EXPECT_GT(PrefabSpawner::Instance->Generated_Platform_1[0]->transform()->localScale().x, 1.0f);
  // Exactly 50 moves are enough; with the 49 that failed above, this pins the limit from both
  // sides.
  drag(50);
  EXPECT_FALSE(gm->Istutorialstart);
  // The pulse stops at whatever size it had reached, which need not be 1, so the later size is
  // compared with this one.
  float scale = PrefabSpawner::Instance->Generated_Platform_1[0]->transform()->localScale().x;
  game.Frames(12);
  EXPECT_EQ(PrefabSpawner::Instance->Generated_Platform_1[0]->transform()->localScale().x, scale) << "pulse stopped";
  EXPECT_FALSE(gm->TutorialPanel1->activeSelf());
}

TEST_F(Controller, SkippingTheTutorialHidesItsPanelsAtOnce) {
  // A counter of 2 makes this the second play, the one that offers the skip controls.
  qb::PlayerPrefs::SetInt(keys::tutorial, 2);
  GameManager* gm = Open();
  ASSERT_TRUE(game.Click("Canvas/StartPanel/PlayButton"));
  ASSERT_TRUE(game.RunUntil([&] { return gm->TutorialPanel->activeSelf(); }, 60));
  game.Frames(12);
  ASSERT_TRUE(game.Click("Canvas/TutorialPanel/skipbtn"));
  // Checked straight after the click, with no frames allowed for a fade as there are when a step
  // is finished by dragging.
  EXPECT_FALSE(gm->Istutorialstart);
  EXPECT_FALSE(gm->TutorialPanel->activeSelf());
  EXPECT_FALSE(gm->TutorialPanel1->activeSelf());
}

TEST_F(Controller, PlayFadesTheStartPanelOutAndThePlayPanelInOverElevenFrames) {
  // From 3 on no tutorial opens over the level.
  qb::PlayerPrefs::SetInt(keys::tutorial, 3);
  GameManager* gm = Open();
  // Called directly rather than clicked, so that the alpha can be read before any frame has run.
  gm->GamePlay();
  EXPECT_TRUE(gm->GameStarted);
  EXPECT_TRUE(gm->PlayPanel->activeSelf());
  EXPECT_EQ(gm->PlayPanel->GetComponent<qb::CanvasGroup>()->alpha, 0) << "no flash before the fade";
  // The first of the eleven steps is alpha 0, set within the call; each frame then adds 0.1,
  // giving 0.9 after nine frames and 1 on the tenth, when the start panel goes too.
  game.Frames(9);
  EXPECT_TRUE(gm->StartPanel->activeSelf());
  EXPECT_NEAR(gm->PlayPanel->GetComponent<qb::CanvasGroup>()->alpha, 0.9f, 1e-5f);
  game.Frame();
  EXPECT_EQ(gm->PlayPanel->GetComponent<qb::CanvasGroup>()->alpha, 1);
  EXPECT_FALSE(gm->StartPanel->activeSelf());
}

TEST_F(Controller, PlayOnAContinuedLevelFadesTheContinuePanelOut) {
  qb::PlayerPrefs::SetInt(keys::tutorial, 3);
  // Set before the scene loads, because the load decides which of the two panels is shown.
  GameManager::_is_incomplete_level = true;
  GameManager* gm = Open();
  ASSERT_TRUE(gm->ContinuePanel->activeSelf());
  ASSERT_FALSE(gm->StartPanel->activeSelf());
  ASSERT_TRUE(game.Click("Canvas/ContinuePanel/PlayButton"));  // plays as the press is let go
  EXPECT_TRUE(gm->GameStarted);
  auto* group = gm->ContinuePanel->GetComponent<qb::CanvasGroup>();
  EXPECT_EQ(group->alpha, 1);
  game.Frames(9);
  EXPECT_TRUE(gm->ContinuePanel->activeSelf());
  // The fade out mirrors the fade in: nine steps of 0.1 down from 1 leave 0.1.
  EXPECT_NEAR(group->alpha, 0.1f, 1e-5f);
  game.Frame();
  EXPECT_FALSE(gm->ContinuePanel->activeSelf()) << "gone on the fade's eleventh step";
  EXPECT_FALSE(gm->StartPanel->activeSelf()) << "the start panel is never shown on a continued level";
  EXPECT_EQ(gm->PlayPanel->GetComponent<qb::CanvasGroup>()->alpha, 1);
  // A static is not undone by loading another scene, so it is put back by hand.
  GameManager::_is_incomplete_level = false;
}

TEST_F(Controller, OnlyTheFirstEndOfALevelCounts) {
  GameManager* gm = Open();
  gm->GamePlay();
  gm->Game_Over(false);
  gm->Game_Over(true);  // the finish line in the same frame
  EXPECT_TRUE(gm->Isdiepanelopen);
  EXPECT_FALSE(gm->GameStarted);
  EXPECT_FALSE(gm->Finishline->GetChild(2)->gameObject()->activeSelf());
  // Three seconds is past both the death panel's delay of one second and the win panel's two, so
  // anything the second call had set going would have shown by now.
  game.Frames(150);
  EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::Current_Level, 1), 1);
  EXPECT_EQ(GameManager::Continue_Count, 1) << "one death panel";
  EXPECT_EQ(game.device().vibrations(), std::vector<int>{100});
  EXPECT_EQ(game.audio().PlayCount("Loose1"), 1);
  EXPECT_EQ(game.audio().PlayCount("Win"), 0);
}

TEST_F(Controller, AWinShowsTheCelebrationSavesTheBestAndMovesTheLevelOn) {
  GameManager* gm = Open();
  ScoreCheck::Score = 12;
  gm->GamePlay();
  gm->Game_Over(true);
  EXPECT_TRUE(gm->GameStarted);
  EXPECT_TRUE(gm->Finishline->GetChild(2)->gameObject()->activeSelf());
  EXPECT_TRUE(gm->Finishline->GetChild(3)->gameObject()->activeSelf());
  EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::BestScore), 12);
  EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::Current_Level), 2);
  // The label names the level just won, although the saved level has already moved on to 2.
  EXPECT_EQ(gm->UI_text->text, "Level 1");
  auto text = [&](const char* path) {
    return gm->winPanel->transform()->Find(path)->gameObject()->GetComponent<qb::Text>()->text;
  };
  EXPECT_EQ(text("Tip/BestTip"), "BEST: 12");
  EXPECT_EQ(text("Tip/ScoreTip"), "Your Score 12");
  // 99 frames are 1.98 s, just short of the win panel's two-second delay; two more take it past.
  game.Frames(99);
  EXPECT_FALSE(gm->winPanel->activeSelf());
  game.Frames(2);
  EXPECT_TRUE(gm->winPanel->activeSelf());
  EXPECT_TRUE(gm->Iswinpanelopen);
}

TEST_F(Controller, AWinAtTheLargestLevelNumberStaysThere) {
  constexpr int kLast = std::numeric_limits<int>::max();
  // The first case still has room to go up by one. In the second, adding one would overflow the
  // int, so the number is held.
  for (auto [level, after] : {std::pair{kLast - 1, kLast}, std::pair{kLast, kLast}}) {
    SCOPED_TRACE("level " + std::to_string(level));
    GameManager* gm = Open(level);
    gm->GamePlay();
    gm->Game_Over(true);
    EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::Current_Level), after) << "never backwards";
  }
}

TEST_F(Controller, RatingLevelsShowThePromptFirstUntilTheGameIsRated) {
  // Level 6 prompts while the game is unrated, level 56 does not prompt even then, and level 14 is
  // tried with the game already rated.
  for (auto [level, rated, prompt] : {std::tuple{6, 0, true}, std::tuple{56, 0, false}, std::tuple{14, 1, false}}) {
    SCOPED_TRACE("level " + std::to_string(level));
    qb::PlayerPrefs::SetInt(keys::RateDone, rated);
    GameManager* gm = Open(level);
    // The level is ended without having been started: Game_Over does not need GamePlay before it.
    gm->Game_Over(true);
    game.Frames(52);
    EXPECT_EQ(gm->RatePanel->activeSelf(), prompt);
    // This makes 104 frames, past the two seconds after which the win panel would open. With the
    // prompt up it is held back until the prompt is dismissed.
    game.Frames(52);
    EXPECT_EQ(gm->winPanel->activeSelf(), !prompt);
    if (prompt) {
      // The star fills a hundredth a frame.
      qb::Image* star =
          gm->RatePanel->transform()->Find("starfill")->GetChild(0)->gameObject()->GetComponent<qb::Image>();
      for (int frame = 0; frame < 10; ++frame) {
        const float before = star->fillAmount.value();
        ASSERT_LT(before, 0.98f) << "the fill restarts past 1: this check wants it in between";
        game.Frame();
        EXPECT_NEAR(star->fillAmount.value() - before, 0.01f, 1e-5f) << "frame " << frame;
      }
      ASSERT_TRUE(game.Click("Canvas/RatePanel/Card/Face/LaterButton"));
      game.Frames(12);
      EXPECT_FALSE(gm->RatePanel->activeSelf());
      EXPECT_TRUE(gm->winPanel->activeSelf());
    }
  }
}

TEST_F(Controller, TheDeathCountdownRunsTenSecondsThenReplaysTheLevel) {
  GameManager* gm = Open();
  // What the player sees: the number and the ring as each frame is drawn.
  std::vector<std::pair<std::string, float>> shown;
  qb::Ref<qb::Text> number = gm->TimeGoBackNumber;
  qb::Ref<qb::Image> ring = gm->RoundFillImage;
  qb::Ref<qb::GameObject> panel = gm->diePanel;
  // The overlay goes on being called after the countdown has reloaded the scene, so it holds refs
  // and tests them before reading, rather than keeping raw pointers to objects of the old scene.
  game.render().AddOverlay([&shown, number, ring, panel](qb::RenderFrame&) {
    if (number && panel && panel->activeSelf() && !number->text.empty())
      shown.push_back({number->text, ring->fillAmount.value()});
  });
  // Empties the text the scene came with. The overlay skips an empty number, so the first entry
  // recorded is one the countdown wrote.
  number->text.clear();
  gm->GamePlay();
  gm->Game_Over(false);
  game.Frames(49);
  EXPECT_FALSE(gm->diePanel->activeSelf());
  game.Frame();  // the death panel's delayed call, 1 s after the loss
  ASSERT_TRUE(gm->diePanel->activeSelf());
  EXPECT_EQ(gm->UI_text2->text, "Level 1");
  EXPECT_FALSE(gm->NoThanksButton->activeSelf());
  game.Frames(150);  // 3 s after the panel
  EXPECT_TRUE(gm->NoThanksButton->activeSelf());
  // A score other than 0 lets the check after the reload show that the replay cleared it.
  ScoreCheck::Score = 5;
  int loads = game.engine().scenes().loads;
  // Nobody presses anything: the countdown itself reloads the scene. It needs about 501 frames,
  // one for 10 and some 50 for each number from 9 to 0; 150 have gone, so 400 more are enough.
  ASSERT_TRUE(game.RunUntil([&] { return game.engine().scenes().loads > loads; }, 400));
  EXPECT_EQ(ScoreCheck::Score, 0);
  EXPECT_EQ(GameManager::Continue_Count, 1);
  EXPECT_FALSE(GameManager::_is_incomplete_level);

  // 10 for one frame at a ring of 0.95, then about a second per number down to 0.
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0].first, "10");
  EXPECT_NEAR(shown[0].second, 0.95f, 1e-5f);
  auto frames = [&](const std::string& n) {
    return std::count_if(shown.begin(), shown.end(), [&](auto& s) { return s.first == n; });
  };
  EXPECT_EQ(frames("10"), 1);
  for (int n = 9; n >= 0; --n) {
    // A second is 50 frames; one either way allows for rounding as frame times are added up.
    EXPECT_GE(frames(std::to_string(n)), 49) << n;
    EXPECT_LE(frames(std::to_string(n)), 51) << n;
  }
  EXPECT_EQ(shown.back().first, "0");
  EXPECT_EQ(shown.back().second, 0) << "the ring runs empty in the last half second";
}

TEST_F(Controller, TheCountdownStandsStillWhileTimeIsStopped) {
  GameManager* gm = Open();
  gm->Game_Over(false);
  // 70 frames are 1.4 s: the panel opened at 1 s, so the countdown has been running for about 0.4
  // s.
  game.Frames(70);
  std::string shown = gm->TimeGoBackNumber->text;
  qb::Time::SetTimeScale(0);
  // 600 frames would be 12 s, longer than the whole countdown, had time been running.
  game.Frames(600);
  EXPECT_EQ(gm->TimeGoBackNumber->text, shown);
  EXPECT_FALSE(gm->NoThanksButton->activeSelf());
  qb::Time::SetTimeScale(1);
  // With the 0.4 s from before the stop this comes to about 3.4 s, past the 3 s at which the
  // button appears.
  game.Frames(150);
  EXPECT_TRUE(gm->NoThanksButton->activeSelf());
}

TEST_F(Controller, FromTheThirdLossOfALevelTheDeathPanelShowsItsHint) {
  for (int loss = 1; loss <= 4; ++loss) {
    GameManager* gm = Open();
    gm->Game_Over(false);
    // The count goes up when the death panel opens, a second after the loss, so each round has to
    // wait for it.
    game.Frames(52);
    EXPECT_EQ(GameManager::Continue_Count, loss);
    EXPECT_EQ(gm->diePanel->transform()->GetChild(3)->gameObject()->activeSelf(), loss >= 3) << loss;
    // A retry keeps the count, which is how losses of the same level add up to the third.
    gm->Retry();
    game.Frame();
  }
  // Going on to the next level starts the count again.
  GameManager::Instance->LoadNextLevel();
  EXPECT_EQ(GameManager::Continue_Count, 0);
}

TEST_F(Controller, RetryAndNextLevelCarryTheRightValuesOver) {
  GameManager* gm = Open();
  ScoreCheck::Score = 7;
  // Each static is given a value that is neither false nor 0, so that a reset can be told from a
  // value left alone.
  GameManager::_is_incomplete_level = true;
  GameManager::Continue_Count = 2;
  PrefabSpawner::starting_platform = 3;
  gm->Retry();
  // The statics are already reset when Retry returns; the scene itself is replaced only in the
  // next frame.
  EXPECT_EQ(ScoreCheck::Score, 0);
  EXPECT_FALSE(GameManager::_is_incomplete_level);
  EXPECT_EQ(PrefabSpawner::starting_platform, 0);
  EXPECT_EQ(GameManager::Continue_Count, 2);
  EXPECT_EQ(game.audio().PlayCount("Btn_Click"), 0) << "a retry makes no sound";
  game.Frame();
  EXPECT_EQ(qb::SceneManager::GetActiveScene().name, "PlayScene");

  // The reload has put a new manager in place of the one used so far.
  gm = GameManager::Instance.get();
  ScoreCheck::Score = 7;
  GameManager::_is_incomplete_level = true;
  PrefabSpawner::starting_platform = 3;
  // Stands in for a win, which would have saved the next level before its button is pressed.
  qb::PlayerPrefs::SetInt(keys::Current_Level, 2);
  gm->LoadNextLevel();
  EXPECT_EQ(ScoreCheck::Score, 7) << "the running score goes on";
  EXPECT_FALSE(GameManager::_is_incomplete_level);
  EXPECT_EQ(GameManager::Continue_Count, 0);
  EXPECT_EQ(PrefabSpawner::starting_platform, 0);
  // The outgoing manager takes up the new level number at once, before the reload.
  EXPECT_EQ(gm->level_no, 2);
  EXPECT_EQ(game.audio().PlayCount("Btn_Click"), 1);
  game.Frame();
  EXPECT_EQ(GameManager::Instance->level_no, 2);
}

TEST_F(Controller, AReloadDropsTheDelayedDeathPanel) {
  GameManager* gm = Open();
  gm->Game_Over(false);
  game.Frames(10);
  gm->Retry();
  // With the ten frames before the retry this is 1.8 s after the loss, well past the moment the
  // old scene's panel was due.
  game.Frames(80);
  EXPECT_FALSE(GameManager::Instance->diePanel->activeSelf());
  // The loss was never counted, because the count rises with the panel and not with the call to
  // Game_Over.
  EXPECT_EQ(GameManager::Continue_Count, 0);
}

}  // namespace
}  // namespace quembly
