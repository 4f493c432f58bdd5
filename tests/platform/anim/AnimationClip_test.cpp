/*
 * Checks keyframe clips from the bottom up: single tracks, whole clips, and clips played by an
 * Animation component on a tree of objects. A track gives a value for a time, the clip maps
 * elapsed time into its length by looping or clamping, and the component writes the results to the
 * transforms that the track paths name. The tree tests step the engine in frames of 0.02 s, so 25
 * frames are 0.5 s, halfway through a clip of 1 s.
 */
#include "platform/anim/AnimationClip.h"

#include <gtest/gtest.h>

#include <memory>

#include "AnimTest.h"
#include "platform/anim/Animation.h"
#include "platform/log/Log.h"

namespace qb::animtest {
namespace {

// At 0.25 the value is a quarter of the way to {2, 4, -2}, which is {0.5, 1, -0.5}. At 2 it is
// halfway between the keys at 1 and 3. Times before the first key or after the last give that
// key's value and do not extrapolate.
TEST(AnimationTrack, EvaluatesLinearlyBetweenKeysAndHoldsOutside) {
  AnimationTrack track;
  track.Key(0, {0, 0, 0}).Key(1, {2, 4, -2}).Key(3, {6, 4, 0});
  struct Case {
    float time;
    Vector3 expected;
  } cases[] = {
      {-1, {0, 0, 0}}, {0, {0, 0, 0}}, {0.25f, {0.5f, 1, -0.5f}}, {0.5f, {1, 2, -1}}, {1, {2, 4, -2}},
      {2, {4, 4, -1}}, {3, {6, 4, 0}}, {10, {6, 4, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    ExpectNear(c.expected, track.Evaluate(c.time));
  }
}

TEST(AnimationTrack, KeysAddedOutOfOrderAreSortedAndSameTimeReplaces) {
  AnimationTrack track;
  // Four calls leave three keys, because the second key at 0.5 replaces 99 with 5. At 0.75 the
  // value is then halfway from 5 to 10, which is 7.5.
  track.Key(1, {10, 0, 0}).Key(0, {0, 0, 0}).Key(0.5f, {99, 0, 0}).Key(0.5f, {5, 0, 0});
  ASSERT_EQ(3u, track.keys.size());
  EXPECT_FLOAT_EQ(0, track.keys[0].time);
  EXPECT_FLOAT_EQ(0.5f, track.keys[1].time);
  EXPECT_FLOAT_EQ(1, track.keys[2].time);
  ExpectNear({5, 0, 0}, track.Evaluate(0.5f));
  ExpectNear({7.5f, 0, 0}, track.Evaluate(0.75f));
}

TEST(AnimationClip, KeysStretchTheLengthAndOneTrackPerPathAndProperty) {
  AnimationClip clip("Wave", false);
  clip.Key("ArmR", TrackProperty::Rotation, 0, {})
      .Key("ArmR", TrackProperty::Rotation, 0.8f, {90, 0, 0})
      .Key("ArmR", TrackProperty::Position, 0.3f, {})
      .Key("ArmL", TrackProperty::Rotation, 0.5f, {});
  // The latest key time of any track sets the length, so the keys at 0.3 and 0.5 added afterwards
  // do not shorten it.
  EXPECT_FLOAT_EQ(0.8f, clip.length);
  // ArmR has one track for rotation and one for position, and ArmL has one: a path alone does not
  // identify a track.
  EXPECT_EQ(3u, clip.tracks.size());
  EXPECT_EQ(2u, clip.Track("ArmR", TrackProperty::Rotation).keys.size());
}

// The end itself differs: at 1 the looping clip is back at 0 while the other stays at 1. A
// negative time wraps from the end, so -0.25 becomes 0.75, and clamps to 0.
TEST(AnimationClip, WrapTimeLoopsOrClamps) {
  AnimationClip looping("Loop", true), once("Once", false);
  looping.length = once.length = 1;
  struct Case {
    double elapsed;
    float looped, clamped;
  } cases[] = {
      {0, 0, 0},      {0.25, 0.25f, 0.25f}, {1, 0, 1},          {1.25, 0.25f, 1},
      {2.5, 0.5f, 1}, {-0.25, 0.75f, 0},    {100.75, 0.75f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elapsed);
    EXPECT_NEAR(c.looped, looping.WrapTime(c.elapsed), 1e-5);
    EXPECT_NEAR(c.clamped, once.WrapTime(c.elapsed), 1e-5);
  }
  // With no keys the length is zero, and wrapping must give 0 without dividing by it.
  AnimationClip empty("Empty", true);
  EXPECT_EQ(0, empty.WrapTime(3));
}

// Adds nothing to AnimTest; it gives the tree tests a suite name of their own, which TEST_F takes
// from the fixture class.
class ClipOnTree : public AnimTest {};

// One clip driving the root itself, a child and a grandchild, each a different property.
TEST_F(ClipOnTree, PosesEveryTargetAtTheMidpoint) {
  GameObject* root = GameObject::Create("Dummy");
  GameObject* leg = GameObject::Create("LegL", root->transform());
  GameObject* body = GameObject::Create("Body", root->transform());
  GameObject* arm = GameObject::Create("ArmR", body->transform());
  auto clip = std::make_shared<AnimationClip>("Pose", false);
  // An empty path means the object that carries the Animation; other paths are child names joined
  // by slashes, looked up from there.
  clip->Key("", TrackProperty::Scale, 0, {1, 1, 1}).Key("", TrackProperty::Scale, 1, {2, 3, 1});
  clip->Key("LegL", TrackProperty::Position, 0, {0, 1, 0}).Key("LegL", TrackProperty::Position, 1, {0, 1, 2});
  clip->Key("Body/ArmR", TrackProperty::Rotation, 0, {0, 0, 0})
      .Key("Body/ArmR", TrackProperty::Rotation, 1, {90, 0, 0});
  auto* player = root->AddComponent<Animation>(clip, false);
  ASSERT_TRUE(player->Play("Pose"));
  Frames(25);  // 0.5 s

  ExpectNear({1.5f, 2, 1}, root->transform()->localScale());
  ExpectNear({0, 1, 1}, leg->transform()->localPosition());
  ExpectSameRotation(Quaternion::Euler(45, 0, 0), arm->transform()->localRotation());
  // Body is only a step on the way to ArmR and has no track, so it must keep its rotation.
  ExpectSameRotation(Quaternion::identity(), body->transform()->localRotation());
}

// Rotations interpolate their Euler angles as written: 0 to 270 about y turns through 135,
// not the short way through -45 as a slerp would.
TEST_F(ClipOnTree, RotationKeysTurnTheWayTheyAreWritten) {
  GameObject* root = GameObject::Create("Spinner");
  auto clip = std::make_shared<AnimationClip>("Spin", false);
  clip->Key("", TrackProperty::Rotation, 0, {0, 0, 0}).Key("", TrackProperty::Rotation, 1, {0, 270, 0});
  // Passing true starts the clip without a call to Play, unlike the tests that pass false.
  root->AddComponent<Animation>(clip, true);
  Frames(25);
  ExpectSameRotation(Quaternion::Euler(0, 135, 0), root->transform()->localRotation());
}

TEST_F(ClipOnTree, AMissingChildIsLoggedOnceAndTheOtherTracksStillPlay) {
  LogCapture log;
  GameObject* root = GameObject::Create("Dummy");
  GameObject* leg = GameObject::Create("LegL", root->transform());
  auto clip = std::make_shared<AnimationClip>("Walk", true);
  clip->Key("Tail", TrackProperty::Rotation, 0, {}).Key("Tail", TrackProperty::Rotation, 1, {0, 90, 0});
  clip->Key("LegL", TrackProperty::Position, 0, {0, 0, 0}).Key("LegL", TrackProperty::Position, 1, {0, 0, 1});
  auto* player = root->AddComponent<Animation>(clip, false);
  // Playing again each round gives the missing path three chances to be reported, yet one error is
  // expected. Each Play also starts over: 10 frames bring the leg to 0.2, and it ends there and
  // not at 0.6.
  for (int round = 0; round < 3; ++round) {
    player->Play("Walk");
    Frames(10);
    player->Stop();
  }
  EXPECT_EQ(1, log.Count("no child at 'Tail'"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "'Dummy'"));
  ExpectNear({0, 0, 0.2f}, leg->transform()->localPosition());
}

TEST_F(ClipOnTree, ATargetDestroyedWhilePlayingIsSkipped) {
  GameObject* root = GameObject::Create("Dummy");
  GameObject* leg = GameObject::Create("LegL", root->transform());
  GameObject* arm = GameObject::Create("ArmL", root->transform());
  auto clip = std::make_shared<AnimationClip>("Walk", true);
  clip->Key("LegL", TrackProperty::Position, 0, {}).Key("LegL", TrackProperty::Position, 1, {0, 0, 1});
  clip->Key("ArmL", TrackProperty::Position, 0, {}).Key("ArmL", TrackProperty::Position, 1, {0, 1, 0});
  root->AddComponent<Animation>(clip, true);
  Frames(5);
  // Goes away in the middle of the clip. The arm still reaches 0.2 after 10 frames in all, so the
  // lost target neither stops nor delays the other track.
  Destroy(leg);
  Frames(5);
  ExpectNear({0, 0.2f, 0}, arm->transform()->localPosition());
}

}  // namespace
}  // namespace qb::animtest
