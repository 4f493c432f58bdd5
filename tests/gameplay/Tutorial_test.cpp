// The tutorial of the first two plays: its steps of 50 drag moves, the practice steering of the
// hole, the free run, the pulsing pieces of step 2 and the skip controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/PreferenceKeys.h"
#include "content/Catalogue.h"
#include "gameplay/BallController.h"
#include "gameplay/GameManager.h"
#include "gameplay/HoleController.h"
#include "gameplay/HoleController_Tutorial.h"
#include "level/PrefabSpawner.h"
#include "platform/engine/GameObject.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/ui/Text.h"
#include "support/GameHarness.h"

namespace quembly {
namespace {

using test::GameHarness;

const std::string kScript = "title\n" + std::to_string(content::PieceIndex(0, 0)) + " " +
                            std::to_string(content::PieceIndex(0, 1)) + " " + std::to_string(content::PieceIndex(0, 2));

constexpr const char* kHint = "Drag your finger here to move hole";

class Tutorial : public ::testing::Test {
 protected:
  // Opens level 1 on the play numbered `play` (1: first play of the game) and presses play.
  GameManager* Play(int play = 1) {
    qb::PlayerPrefs::SetInt(keys::tutorial, play);
    game.OpenPlay(kScript, 1);
    GameManager* gm = GameManager::Instance.get();
    EXPECT_TRUE(game.Click("Canvas/StartPanel/PlayButton"));
    return gm;
  }
  // Plays until step 1 holds play (about a second after play).
  GameManager* StepOne(int play = 1) {
    GameManager* gm = Play(play);
    EXPECT_TRUE(game.RunUntil([&] { return gm->Istutorialstart; }, 60));
    return gm;
  }

  // Queues a press at `at`, `moves` moves of the held pointer and, unless `release` is false, a
  // release: one frame each. The first move goes past the drag threshold, so every move is a drag
  // move of the tutorial's drag area.
  void QueueDrag(int moves, qb::Vector2 at = {270, 300}, bool release = true) {
    game.input().Press(at);
    for (int i = 1; i <= moves; ++i) game.input().MoveTo({at.x + (i % 2 ? 12.0f : 0.0f), at.y});
    if (release) game.input().Release();
  }
  void Drag(int moves) {
    QueueDrag(moves);
    game.Frames(moves + 2);
  }

  static bool Steering() {
    HoleController_Tutorial* practice = HoleController_Tutorial::Instance.get();
    return practice && practice->enabled();
  }
  static qb::Vector3 Hole() { return qb::GameObject::FindWithTag("Hole")->transform()->position(); }
  static qb::Transform* Piece(std::size_t i) { return PrefabSpawner::Instance->Generated_Platform_1[i]->transform(); }

  GameHarness game;
};

TEST_F(Tutorial, AStepEndsOnTheFiftiethMoveOfOneDragAndTheCountStartsOverAtEachDrag) {
  GameManager* gm = StepOne();
  game.Frames(60);
  Drag(49);
  EXPECT_EQ(gm->t, 49);
  Drag(49);
  EXPECT_EQ(gm->t, 49) << "the count starts over at each drag start";
  EXPECT_TRUE(gm->Istutorialstart) << "49 + 49 moves end no step";
  EXPECT_TRUE(Steering());

  QueueDrag(50, {270, 300}, false);
  game.Frames(50);  // the press and 49 moves
  EXPECT_TRUE(gm->Istutorialstart);
  game.Frame();  // the 50th
  EXPECT_FALSE(gm->Istutorialstart);
  EXPECT_FALSE(Steering());
  game.input().Release();
  game.Frame();
}

TEST_F(Tutorial, ThePracticeSteeringIsOnOnlyWhileAStepHoldsPlay) {
  GameManager* gm = Play();
  EXPECT_FALSE(Steering()) << "waiting";
  ASSERT_TRUE(game.RunUntil([&] { return gm->Istutorialstart; }, 60));
  EXPECT_TRUE(Steering()) << "step 1";
  EXPECT_TRUE(gm->TutorialPanel->activeSelf());
  Drag(50);
  EXPECT_FALSE(Steering()) << "free run";
  game.Frames(40);
  EXPECT_FALSE(gm->Istutorialstart);
  EXPECT_FALSE(Steering());
  ASSERT_TRUE(game.RunUntil([&] { return gm->Istutorialstart; }, 60));
  EXPECT_TRUE(Steering()) << "step 2";
  EXPECT_FALSE(HoleController_Tutorial::Instance->_is_mouse_down) << "step 2 starts with the finger counted up";
  EXPECT_TRUE(gm->TutorialPanel1->activeSelf());
  Drag(50);
  EXPECT_FALSE(Steering()) << "done";
  EXPECT_FALSE(gm->Istutorialstart);
  game.Frames(12);
  EXPECT_FALSE(gm->TutorialPanel1->activeSelf());
}

TEST_F(Tutorial, ThePracticeSteeringFollowsTheFingerOnlyAndNeverCreeps) {
  GameManager* gm = StepOne();
  game.Frames(60);
  float runnerZ = BallController::Instance->transform()->position().z;
  qb::Vector3 start = Hole();

  // A press with the finger held still is no drag: the hole stays.
  game.input().Press({270, 300}).Wait(20).Release();
  game.Frames(22);
  EXPECT_EQ(Hole(), start) << "no glide, no creep, and a press alone starts no drag";

  // The first step of the first drag measures from the zero anchor: a jump, cut by the clamp.
  game.input().Press({100, 300}).MoveTo({112, 300});
  game.Frames(2);
  EXPECT_EQ(Hole().x, 3.2f) << "from the zero vector to (112, 300) px, clamped to the track";
  qb::Vector3 after = Hole();

  // From then on each physics step moves by the pointer's move x smoothed frame time x 1.5.
  game.input().MoveTo({100, 300});
  game.Frame();
  EXPECT_NEAR(Hole().x, after.x - 12 * 0.02f * 1.5f, 1e-4f) << "screen x to world x";
  after = Hole();
  game.input().MoveTo({100, 290});
  game.Frame();
  EXPECT_NEAR(Hole().z, after.z - 10 * 0.02f * 1.5f, 1e-4f) << "screen y to world z";
  EXPECT_NEAR(Hole().x, after.x, 1e-5f);

  // Moves of 0.1 px or less between steps, and a finger held still, move nothing.
  after = Hole();
  game.input().MoveTo({100.05f, 290}).MoveTo({100.1f, 290}).MoveTo({100.15f, 290}).Wait(10);
  game.Frames(13);
  EXPECT_EQ(Hole(), after);

  // Once the finger is up nothing moves it, wherever the pointer goes.
  game.input().Release().MoveTo({400, 700}).MoveTo({60, 100});
  game.Frames(3);
  EXPECT_EQ(Hole(), after);
  EXPECT_FALSE(HoleController_Tutorial::Instance->_is_mouse_down);
  EXPECT_EQ(BallController::Instance->transform()->position().z, runnerZ) << "the runner waits for the step";
  EXPECT_TRUE(gm->Istutorialstart);
}

TEST_F(Tutorial, TheFirstStepTypesItsHintOneCharacterEveryFiftiethOfASecond) {
  GameManager* gm = StepOne();
  qb::Text* hint = gm->TutorialPanel->transform()->GetChild(1)->GetChild(0)->gameObject()->GetComponent<qb::Text>();
  game.Frames(10);  // the 0.2 s before typing
  EXPECT_EQ(hint->text, "");
  game.Frame();
  EXPECT_EQ(hint->text, "D");
  game.Frames(9);
  EXPECT_EQ(hint->text, "Drag your ");
  game.Frames(24);
  EXPECT_EQ(hint->text, kHint);
  game.Frames(10);
  EXPECT_EQ(hint->text, kHint) << "34 characters, then the routine ends";
}

TEST_F(Tutorial, ASkipDuringTheFirstWaitLetsStepOneBeginAndTypeIntoItsPanel) {
  GameManager* gm = Play(2);
  EXPECT_TRUE(gm->skipbtn->activeSelf());
  game.Frames(20);
  // The skip controls sit on the hint panels, which are hidden while the tutorial waits: only
  // code can skip now.
  gm->Skip_Tutorial();
  EXPECT_FALSE(gm->Istutorialstart);
  ASSERT_TRUE(game.RunUntil([&] { return gm->Istutorialstart; }, 40)) << "the waiting routine goes on";
  EXPECT_TRUE(Steering());
  EXPECT_TRUE(gm->TutorialPanel->activeSelf());

  // A skip once the panel is up hides it at once; the hint is still typed, into the hidden panel.
  game.Frames(12);
  ASSERT_TRUE(game.Click("Canvas/TutorialPanel/skipbtn"));
  EXPECT_FALSE(gm->Istutorialstart);
  EXPECT_FALSE(Steering());
  EXPECT_FALSE(gm->TutorialPanel->activeSelf());
  game.Frames(40);
  qb::Text* hint = gm->TutorialPanel->transform()->GetChild(1)->GetChild(0)->gameObject()->GetComponent<qb::Text>();
  EXPECT_EQ(hint->text, kHint);
  game.Frames(100);
  EXPECT_FALSE(gm->TutorialPanel1->activeSelf()) << "no step 2 after a skip";
}

TEST_F(Tutorial, ThePiecesPulseTwentyTwoStepsUpThenTwentyOneDownAndTwentyOneUp) {
  GameManager* gm = StepOne();
  Drag(50);
  ASSERT_TRUE(game.RunUntil([&] { return gm->Istutorialstart; }, 90));
  ASSERT_GE(PrefabSpawner::Instance->Generated_Platform_1.size(), 2u);
  EXPECT_EQ(Piece(0)->localScale().x, 1.0f);
  // One scale change per frame; the runs of growing and shrinking frames.
  std::vector<int> runs;
  float last = Piece(0)->localScale().x;
  int direction = 0;
  for (int frame = 0; frame < 110; ++frame) {
    game.Frame();
    float x = Piece(0)->localScale().x;
    ASSERT_NE(x, last) << "frame " << frame;
    EXPECT_EQ(Piece(1)->localScale(), Piece(0)->localScale()) << "A and B pulse together";
    int d = x > last ? 1 : -1;
    if (d != direction) runs.push_back(0);
    ++runs.back();
    direction = d;
    last = x;
  }
  ASSERT_GE(runs.size(), 4u);
  EXPECT_EQ(runs[0], 22) << "growing";
  EXPECT_EQ(runs[1], 21) << "shrinking";
  EXPECT_EQ(runs[2], 21) << "growing";
  EXPECT_GE(Piece(0)->localScale().y, 1.0f);
}

TEST_F(Tutorial, ASkipDuringThePulseLeavesThePiecesAtTheirScale) {
  GameManager* gm = StepOne(2);
  Drag(50);
  ASSERT_TRUE(game.RunUntil([&] { return gm->Istutorialstart; }, 90));
  game.Frames(12);
  ASSERT_TRUE(game.Click("Canvas/TutorialPanel1/skipbtn1"));
  EXPECT_FALSE(gm->Istutorialstart);
  EXPECT_FALSE(Steering());
  EXPECT_FALSE(gm->TutorialPanel1->activeSelf());
  qb::Vector3 a = Piece(0)->localScale(), b = Piece(1)->localScale();
  EXPECT_GT(a.x, 1.0f) << "mid-pulse";
  game.Frames(30);
  EXPECT_EQ(Piece(0)->localScale(), a);
  EXPECT_EQ(Piece(1)->localScale(), b);
}

TEST_F(Tutorial, ASecondStepEndingDuringTheFreeRunEndsTheTutorialWithoutStepTwo) {
  GameManager* gm = StepOne();
  Drag(50);
  game.Frames(12);
  ASSERT_FALSE(gm->TutorialPanel->activeSelf());
  // Both hint panels are hidden during the free run, so their drag area takes no pointer: this
  // second drag reaches the handlers directly.
  gm->FingerDragStart_Tutorial();
  for (int i = 0; i < 50; ++i) gm->FingerDrag_Tutorial();
  gm->FingerDragFinish_Tutorial();
  game.Frames(150);
  EXPECT_FALSE(gm->Istutorialstart);
  EXPECT_FALSE(gm->TutorialPanel1->activeSelf());
  EXPECT_FALSE(Steering());
  EXPECT_EQ(Piece(0)->localScale().x, 1.0f) << "no pulse";
}

}  // namespace
}  // namespace quembly
