// The score keeper under the track, and the sound player's rules that the score leans on.
#include <gtest/gtest.h>

#include <algorithm>

#include "audio/SoundManager.h"
#include "common/PreferenceKeys.h"
#include "common/Tags.h"
#include "gameplay/GameManager.h"
#include "gameplay/ScoreCheck.h"
#include "platform/anim/Tween.h"
#include "platform/engine/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/ui/Text.h"
#include "support/GameHarness.h"

namespace quembly {
namespace {

using test::GameHarness;

// Fixture for the score volume and, through Sound below, for the sound player. Open must run first
// in each test, since it sets the pointers that the helpers use, and opening again replaces them.
class Score : public ::testing::Test {
 protected:
  void Open() {
    game.OpenPlay("title\n0", 1);
    gm = GameManager::Instance.get();
    score = gm->scoreCheck.get();
    game.Frame();
  }
  // A falling obstacle, made where the score volume is (or `away` above the track).
  qb::GameObject* Obstacle(bool inside = true) {
    qb::GameObject* go = qb::GameObject::Create("Falling");
    go->tag = tags::Obstacle;
    auto* rb = go->AddComponent<qb::Rigidbody>();
    // Kinematic, so the box stays where Place puts it, and a trigger, so it is noticed by overlap
    // without pushing anything. A test can then decide the exact frame of an arrival.
    rb->SetKinematic(true);
    go->AddComponent<qb::BoxCollider>()->SetTrigger(true);
    Place(go, inside);
    return go;
  }
  // Thirty units up is clear of the volume, so moving a box there and back makes a second arrival
  // of the same object.
  void Place(qb::GameObject* go, bool inside) {
    qb::Vector3 volume = score->transform()->position();
    go->transform()->SetPosition(inside ? volume : volume + qb::Vector3{0, 30, 0});
  }
  std::string Label() const { return score->ScoreText->text; }

  GameHarness game;
  GameManager* gm = nullptr;
  ScoreCheck* score = nullptr;
};

TEST_F(Score, AFreshGameShowsZeroAndABestOfZero) {
  Open();
  EXPECT_EQ(Label(), "0");
  EXPECT_EQ(score->BestScoreText->text, "BEST: 0");
}

// The running score is a static and the best is a stored setting. Both are written before the
// scene opens, because opening it is what fills the labels.
TEST_F(Score, TheLabelsShowTheCarriedScoreAndTheStoredBest) {
  ScoreCheck::Score = 23;
  qb::PlayerPrefs::SetInt(keys::BestScore, 40);
  Open();
  EXPECT_EQ(Label(), "23");
  EXPECT_EQ(score->BestScoreText->text, "BEST: 40");
}

TEST_F(Score, AnObstacleArrivingScoresPlaysThePickUpAndIsRemovedHalfASecondLater) {
  Open();
  // A Ref turns false once its object is destroyed, so the removal can be tested without touching
  // a dead pointer. After the arrival, 24 frames are 0.48 s and the box is still there; 26 frames
  // are 0.52 s and it is gone.
  qb::Ref<qb::GameObject> box = Obstacle();
  game.Frame();
  EXPECT_EQ(ScoreCheck::Score, 1);
  EXPECT_EQ(Label(), "1");
  EXPECT_EQ(game.audio().PlayCount("Obj_Get"), 1);
  game.Frames(24);
  EXPECT_TRUE(box);
  game.Frames(2);
  EXPECT_FALSE(box);
}

TEST_F(Score, ThreeAtOnceScoreThreeWithOnePulseAndOneSound) {
  Open();
  Obstacle();
  Obstacle();
  Obstacle();
  game.Frame();
  EXPECT_EQ(ScoreCheck::Score, 3);
  EXPECT_EQ(Label(), "3");
  EXPECT_EQ(game.audio().PlayCount("Obj_Get"), 1);
  EXPECT_TRUE(score->IsAnim);
  EXPECT_TRUE(qb::Tween::IsTweening(score->ScoreText->transform()));
  // The pulse goes out to 1.3 and back in 0.2 s; the guard lifts at 0.21 s.
  game.Frames(5);
  EXPECT_NEAR(score->ScoreText->transform()->localScale().x, 1.3f, 0.02f);
  // Eleven frames after the arrival make 0.22 s, past both the pulse and its guard.
  game.Frames(6);
  EXPECT_FALSE(score->IsAnim);
  EXPECT_FALSE(qb::Tween::IsTweening(score->ScoreText->transform()));
  EXPECT_FLOAT_EQ(score->ScoreText->transform()->localScale().x, 1);
}

TEST_F(Score, AnotherPulseStartsOnlyOnceThePulseGuardHasLiftedAfter0Point21Seconds) {
  struct Case {
    int framesBetween;  // from the first arrival to the second, 0.02 s each (the guard lifts late in the 11th)
    bool pulsesAgain;
  };
  for (Case c : {Case{5, false}, Case{11, false}, Case{12, true}, Case{15, true}}) {
    SCOPED_TRACE(std::to_string(c.framesBetween) + " frames apart");
    Open();
    Obstacle();
    game.Frame();
    // One frame fewer, because the frame that notices the second box completes the distance. For 5
    // apart, that is 4 frames here and the fifth below.
    game.Frames(c.framesBetween - 1);
    Obstacle();
    game.Frame();  // the second scores here
    EXPECT_EQ(ScoreCheck::Score, 2);
    EXPECT_EQ(Label(), "2") << "the label counts every arrival, pulse or not";
    // The first pulse is over 0.2 s after it began; only a second pulse still runs then.
    const int toFirstPulsesEnd = std::max(0, 11 - c.framesBetween);
    // Brings every case to at least 11 frames, or 0.22 s, after the first arrival. For 5 apart 6
    // more are run; for 12 or 15 none are, and the second pulse has only just begun.
    game.Frames(toFirstPulsesEnd);
    EXPECT_EQ(qb::Tween::IsTweening(score->ScoreText->transform()), c.pulsesAgain);
    EXPECT_EQ(score->IsAnim, c.pulsesAgain);
    // Opening a scene does not clear the static score, so without this the next case would start
    // from 2.
    ScoreCheck::Score = 0;
  }
}

// The return takes three frames, 0.06 s, well inside the half second before removal. What scores
// is the arrival, so one box can count twice.
TEST_F(Score, AnObstacleThatLeavesAndComesBackBeforeItsRemovalScoresAgain) {
  Open();
  qb::GameObject* box = Obstacle();
  game.Frame();
  Place(box, false);
  game.Frames(2);
  Place(box, true);
  game.Frame();
  EXPECT_EQ(ScoreCheck::Score, 2);
}

TEST_F(Score, NothingScoresOnceTheLevelHasEnded) {
  Open();
  gm->Game_Over(false);
  qb::Ref<qb::GameObject> box = Obstacle();
  // Thirty frames are 0.6 s, longer than the usual half second before removal, so a box that still
  // exists was not scheduled for it.
  game.Frames(30);
  EXPECT_EQ(ScoreCheck::Score, 0);
  EXPECT_TRUE(box) << "and it is not removed";
  EXPECT_EQ(game.audio().PlayCount("Obj_Get"), 0);
}

// Covers an equal score, a score one higher, and no stored best at all, where even 1 must be
// saved.
TEST_F(Score, TheBestIsRaisedOnlyByAGreaterScore) {
  Open();
  qb::PlayerPrefs::SetInt(keys::BestScore, 10);
  ScoreCheck::Score = 10;
  score->SaveScore();
  EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::BestScore), 10);
  ScoreCheck::Score = 11;
  score->SaveScore();
  EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::BestScore), 11);
  qb::PlayerPrefs::DeleteKey(keys::BestScore);
  ScoreCheck::Score = 1;
  score->SaveScore();
  EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::BestScore), 1);
}

TEST_F(Score, AWinKeepsTheRunningScoreAndARetryClearsIt) {
  Open();
  Obstacle();
  Obstacle();
  game.Frame();
  gm->Game_Over(true);
  gm->LoadNextLevel();
  game.Frames(2);
  // The manager is fetched again through Instance after each load, because `gm` belongs to the
  // scene that was left.
  EXPECT_EQ(GameManager::Instance->scoreCheck->ScoreText->text, "2");
  GameManager::Instance->Retry();
  game.Frames(2);
  EXPECT_EQ(GameManager::Instance->scoreCheck->ScoreText->text, "0");
}

// Shares Score's fixture because the sound player is reached through the same open play scene.
class Sound : public Score {};

// The second request comes after 0.02 s, inside the 0.05 s window. The third comes five frames,
// 0.1 s, after the first and plays.
TEST_F(Sound, PickUpsWithinFiftyMillisecondsOfTheLastAreDropped) {
  Open();
  SoundManager* s = SoundManager::Instance.get();
  s->Play_Sound(1, s->Obj_Get);
  game.Frame();  // 0.02 s
  s->Play_Sound(1, s->Obj_Get);
  EXPECT_EQ(game.audio().PlayCount("Obj_Get"), 1);
  game.Frames(4);  // 0.1 s after the first
  s->Play_Sound(1, s->Obj_Get);
  EXPECT_EQ(game.audio().PlayCount("Obj_Get"), 2);
}

TEST_F(Sound, OtherClipsAreNeverDroppedAndANewRequestCutsTheSource) {
  Open();
  SoundManager* s = SoundManager::Instance.get();
  s->Play_Sound(1, s->Obj_Get);
  s->Play_Sound(1, s->Loose1);
  s->Play_Sound(0, s->Btn_Click);
  s->Play_Sound(0, s->Btn_Click);
  EXPECT_EQ(game.audio().PlayCount("Btn_Click"), 2);
  EXPECT_EQ(game.audio().CurrentClip(s->Audio_Sources[1]->voice()), "Loose1");
  int cuts = 0;
  for (const auto& e : game.audio().Events()) cuts += e.kind == qb::AudioEventKind::Cut;
  // One cut on each source: Loose1 replaces Obj_Get on source 1, and the second click replaces the
  // first on source 0. The first sound on a source has nothing to cut.
  EXPECT_EQ(cuts, 2);
}

TEST_F(Sound, WithSoundOffNothingPlaysAndThePickUpGuardIsUntouched) {
  Open();
  SoundManager* s = SoundManager::Instance.get();
  // Only a stored 1 means on, so 2 must be as silent as 0. The guard must stay down too, or a
  // refused pick-up would block a real one just after sound is turned on.
  for (int setting : {0, 2}) {
    qb::PlayerPrefs::SetInt(keys::Sound, setting);
    s->Play_Sound(1, s->Obj_Get);
    s->Play_Sound(0, s->Btn_Click);
    EXPECT_FALSE(s->_sound_running);
  }
  EXPECT_EQ(game.audio().PlayCount(), 0);
}

TEST_F(Sound, ALostLevelVibratesOnlyWithVibrationOn) {
  for (auto [setting, vibrations] : {std::pair{1, 1u}, std::pair{0, 0u}, std::pair{2, 0u}}) {
    qb::PlayerPrefs::SetInt(keys::Viberation, setting);
    Open();
    // The device's list grows over all cases, so only the entries added by this loss are counted.
    std::size_t before = game.device().vibrations().size();
    gm->Game_Over(false);
    EXPECT_EQ(game.device().vibrations().size() - before, vibrations) << setting;
  }
}

}  // namespace
}  // namespace quembly
