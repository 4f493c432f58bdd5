/*
 * Steps the Animation component frame by frame over made-up clips and checks which clip plays, its
 * time and the pose it leaves on a child. A frame counts 0.02 s at time scale 1, so an expected
 * position is the number of frames since the clip began times 0.02. The axis tells the clip apart:
 * in the fixture Run moves along z and Idle along y. The fixture's player starts only when told
 * to, so the tests of automatic play build objects of their own.
 */
#include "platform/anim/Animation.h"

#include <gtest/gtest.h>

#include <memory>

#include "AnimTest.h"
#include "platform/log/Log.h"

namespace qb::animtest {
namespace {

// Clips that slide the child "Part" along one axis at one unit per second, so its position
// reads back the clip time.
SharedClip Slide(const char* name, Vector3 axis, float length, bool loop) {
  auto clip = std::make_shared<AnimationClip>(name, loop);
  // The end key's value equals its time, which gives the unit speed: a 0.2 s clip ends 0.2 along
  // the axis.
  clip->Key("Part", TrackProperty::Position, 0, {}).Key("Part", TrackProperty::Position, length, axis * length);
  return clip;
}

class AnimationPlayer : public AnimTest {
 protected:
  AnimationPlayer() {
    root = GameObject::Create("Runner");
    part = GameObject::Create("Part", root->transform())->transform();
    player = root->AddComponent<Animation>();
    // Still in time after AddComponent, because automatic play waits for Start, which comes with
    // the first frame.
    player->playAutomatically = false;
    player->AddClip(Slide("Run", Vector3::forward(), 10, true));
    player->AddClip(Slide("Idle", Vector3::up(), 10, true));
  }
  GameObject* root;
  Transform* part;
  Animation* player;
};

TEST_F(AnimationPlayer, PlayingTheSameClipAgainGoesOnWithoutRestarting) {
  ASSERT_TRUE(player->Play("Run"));
  Frames(5);
  // The runner asks every frame.
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(player->Play("Run"));
    Frames(1);
  }
  EXPECT_TRUE(player->IsPlaying("Run"));
  // Ten frames in all, five of them right after a repeated Play: 10 * 0.02 = 0.2. A Play that
  // restarted the clip would leave 0.02 here.
  EXPECT_NEAR(0.2, player->time(), kTolerance);
  ExpectNear({0, 0, 0.2f}, part->localPosition());
}

TEST_F(AnimationPlayer, AnotherClipStartsFromZeroAndSoDoesComingBack) {
  player->Play("Run");
  Frames(5);
  ASSERT_TRUE(player->Play("Idle"));
  EXPECT_TRUE(player->IsPlaying("Idle"));
  EXPECT_FALSE(player->IsPlaying("Run"));
  EXPECT_EQ("Idle", player->playingClip());
  EXPECT_EQ(0, player->time());
  ExpectNear({0, 0, 0}, part->localPosition());  // posed at once, not at the next frame
  Frames(3);
  ExpectNear({0, 0.06f, 0}, part->localPosition());
  // Run had reached 0.1 before Idle took over. Two frames later it must read 0.04, not 0.14, so a
  // clip's old time is not kept while another plays.
  player->Play("Run");
  Frames(2);
  ExpectNear({0, 0, 0.04f}, part->localPosition());
}

TEST_F(AnimationPlayer, StopHoldsThePoseAndTheNextPlayRestarts) {
  player->Play("Run");
  Frames(5);
  player->Stop();
  EXPECT_FALSE(player->isPlaying());
  EXPECT_FALSE(player->IsPlaying("Run"));
  // The pose stays at the 5 * 0.02 = 0.1 reached before Stop: stopping neither rewinds the part
  // nor lets it move on.
  Frames(10);
  ExpectNear({0, 0, 0.1f}, part->localPosition());
  player->Play("Run");
  EXPECT_TRUE(player->isPlaying());
  Frames(1);
  ExpectNear({0, 0, 0.02f}, part->localPosition());
}

TEST_F(AnimationPlayer, ALoopingClipWrapsAndAOneShotEndsOnItsLastPose) {
  player->AddClip(Slide("Hop", Vector3::up(), 0.2f, true));
  player->AddClip(Slide("Jump", Vector3::up(), 0.2f, false));

  player->Play("Hop");
  Frames(15);  // 0.3 s into a 0.2 s loop
  EXPECT_TRUE(player->isPlaying());
  ExpectNear({0, 0.1f, 0}, part->localPosition());

  player->Play("Jump");
  Frames(9);
  EXPECT_TRUE(player->isPlaying());
  Frames(1);  // exactly 0.2 s
  EXPECT_FALSE(player->isPlaying());
  // A tighter tolerance than elsewhere: the one-shot must rest on its end key, neither a step
  // short nor wrapped back to the start as the loop was.
  ExpectNear({0, 0.2f, 0}, part->localPosition(), 1e-6f);
  Frames(5);
  ExpectNear({0, 0.2f, 0}, part->localPosition(), 1e-6f);
  // A finished one-shot starts over when asked again.
  player->Play("Jump");
  Frames(1);
  ExpectNear({0, 0.02f, 0}, part->localPosition());
}

// What freezes playback and what scales it, after 10 frames of 0.02 s.
TEST_F(AnimationPlayer, ScaledTimeSpeedAndEnabledDecideHowFarItGets) {
  // The expected time is 10 * 0.02 * timeScale * speed, and 0 when disabled: half time gives 0.1,
  // speed 2 gives 0.4.
  struct Case {
    const char* what;
    float timeScale, speed;
    bool enabled;
    double expected;
  } cases[] = {
      {"normal", 1, 1, true, 0.2},  {"time scale 0", 0, 1, true, 0}, {"half time", 0.5f, 1, true, 0.1},
      {"speed 2", 1, 2, true, 0.4}, {"speed 0", 1, 0, true, 0},      {"disabled", 1, 1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Needed between cases: Run is still playing from the case before, and Play alone would go on
    // from that time instead of zero.
    player->Stop();
    player->Play("Run");
    Time::SetTimeScale(c.timeScale);
    player->speed = c.speed;
    player->SetEnabled(c.enabled);
    Frames(10);
    EXPECT_NEAR(c.expected, player->time(), kTolerance);
    EXPECT_NEAR(c.expected, part->localPosition().z, kTolerance);
    // Being frozen is not being stopped: at scale 0, at speed 0 or disabled, the clip still counts
    // as playing.
    EXPECT_TRUE(player->isPlaying());
  }
}

TEST_F(AnimationPlayer, PlaysItsDefaultClipAutomaticallyAtStart) {
  GameObject* other = GameObject::Create("Other");
  GameObject::Create("Part", other->transform());
  auto* automatic = other->AddComponent<Animation>(Slide("Run", Vector3::forward(), 1, true));
  EXPECT_FALSE(automatic->isPlaying());  // waits for Start
  // Start and the first advance fall in the same frame, so one frame already gives a time of 0.02.
  Frames(1);
  EXPECT_TRUE(automatic->IsPlaying("Run"));
  EXPECT_NEAR(0.02, automatic->time(), kTolerance);

  GameObject* still = GameObject::Create("Still");
  GameObject::Create("Part", still->transform());
  // The second argument turns automatic play off. The clip is still the default, which the Play
  // call without a name picks below.
  auto* manual = still->AddComponent<Animation>(Slide("Run", Vector3::forward(), 1, true), false);
  Frames(3);
  EXPECT_FALSE(manual->isPlaying());
  EXPECT_TRUE(manual->Play());
  EXPECT_TRUE(manual->IsPlaying("Run"));
}

TEST_F(AnimationPlayer, AnExplicitPlayBeforeStartIsNotOverriddenByTheDefault) {
  GameObject* other = GameObject::Create("Other");
  GameObject::Create("Part", other->transform());
  auto* anim = other->AddComponent<Animation>(Slide("Idle", Vector3::up(), 1, true));
  anim->AddClip(Slide("Run", Vector3::forward(), 1, true));
  anim->Play("Run");
  Frames(2);
  EXPECT_TRUE(anim->IsPlaying("Run"));
}

TEST_F(AnimationPlayer, AnUnknownClipIsRefusedAndLoggedOnce) {
  // Made before the refused calls, so that it catches what they log.
  LogCapture log;
  player->Play("Run");
  Frames(2);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(player->Play("Dance"));
  EXPECT_EQ(1, log.Count("no clip named 'Dance'"));
  EXPECT_TRUE(player->IsPlaying("Run"));  // what was playing goes on

  GameObject* bare = GameObject::Create("Bare");
  auto* none = bare->AddComponent<Animation>();
  EXPECT_FALSE(none->Play());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no default clip"));
}

TEST_F(AnimationPlayer, ReplacingAPlayingClipKeepsItsTime) {
  player->Play("Run");
  Frames(5);
  // The same name with another axis. The time of 0.1 carries over, so one more frame gives 0.12
  // along x, and z returns to 0 because the new clip sets the whole position.
  player->AddClip(Slide("Run", Vector3::right(), 10, true));
  EXPECT_TRUE(player->IsPlaying("Run"));
  Frames(1);
  ExpectNear({0.12f, 0, 0}, part->localPosition());
}

}  // namespace
}  // namespace qb::animtest
