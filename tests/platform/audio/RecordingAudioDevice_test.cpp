/*
 * Drives a RecordingAudioDevice directly, without an engine, and checks the list of events it
 * builds up. The fixture gives each test a fresh device and three short sine clips of different
 * lengths. Time passes by handing Update a number of seconds, so no test waits for real sound.
 * Expected events name the kind, voice, clip and play number, which ties a Cut, Stop or End to the
 * Play it finished.
 */
#include "platform/audio/RecordingAudioDevice.h"

#include <ostream>

#include <gtest/gtest.h>

#include "platform/audio/AudioTestSignals.h"

namespace qb {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AudioEvent and outside the unnamed one below.
void PrintTo(const AudioEvent& e, std::ostream* os) {
  // Indexed by the enum's numeric value, so the order must follow the declaration of
  // AudioEventKind, and a new kind needs a name here or the lookup reads past the array.
  static const char* kinds[] = {"Play", "Stop", "Cut", "End"};
  *os << kinds[static_cast<int>(e.kind)] << "(voice " << e.voice << ", '" << e.clip << "', play " << e.play
      << (e.muted ? ", muted" : "") << ")";
}

namespace {

using Kind = AudioEventKind;

// A rate of 1000 keeps the clips tiny: 0.06 s is just 60 samples.
std::shared_ptr<AudioClip> Clip(const char* name, double seconds) {
  return std::make_shared<AudioClip>(AudioClip::FromSamples(name, test::Sine(440, seconds, 1000, 0.5f), 1000, 1));
}

class RecordingAudioDeviceTest : public ::testing::Test {
 protected:
  RecordingAudioDevice device;
  std::shared_ptr<AudioClip> click = Clip("Btn_Click", 0.06);
  std::shared_ptr<AudioClip> pickUp = Clip("Obj_Get", 0.12);
  std::shared_ptr<AudioClip> lost = Clip("Loose1", 0.8);
};

// Replaying the same clip counts as a new play: play 1 is cut before play 2 is recorded, just as
// when the clip changes.
TEST_F(RecordingAudioDeviceTest, ANewPlayOnTheSameVoiceCutsAndRestarts) {
  const int voice = device.CreateVoice();
  device.Play(voice, pickUp);
  device.Play(voice, pickUp);
  device.Play(voice, lost);
  EXPECT_EQ(device.Events(), (std::vector<AudioEvent>{
                                 {Kind::Play, voice, "Obj_Get", 1},
                                 {Kind::Cut, voice, "Obj_Get", 1},
                                 {Kind::Play, voice, "Obj_Get", 2},
                                 {Kind::Cut, voice, "Obj_Get", 2},
                                 {Kind::Play, voice, "Loose1", 3},
                             }));
  EXPECT_EQ(device.CurrentClip(voice), "Loose1");
  EXPECT_EQ(device.PlayCount("Obj_Get"), 2);
  EXPECT_EQ(device.PlayCount(), 3);
}

TEST_F(RecordingAudioDeviceTest, TwoVoicesPlayTogether) {
  const int controls = device.CreateVoice();
  const int play = device.CreateVoice();
  ASSERT_NE(controls, play);
  device.Play(play, lost);
  device.Play(controls, click);
  EXPECT_TRUE(device.IsPlaying(controls));
  EXPECT_TRUE(device.IsPlaying(play));
  EXPECT_EQ(device.CurrentClip(controls), "Btn_Click");
  EXPECT_EQ(device.CurrentClip(play), "Loose1");
  for (const AudioEvent& e : device.Events()) EXPECT_EQ(e.kind, Kind::Play);
}

TEST_F(RecordingAudioDeviceTest, ClipsEndAfterTheirLength) {
  const int a = device.CreateVoice();
  const int b = device.CreateVoice();
  device.Play(a, click);
  device.Play(b, pickUp);
  device.Update(0.05);
  EXPECT_TRUE(device.IsPlaying(a));
  device.Update(0.02);  // 0.07 s: the 0.06 s click is over, the pick-up is not
  EXPECT_FALSE(device.IsPlaying(a));
  EXPECT_TRUE(device.IsPlaying(b));
  EXPECT_EQ(device.Events().back(), (AudioEvent{Kind::End, a, "Btn_Click", 1}));
  // A restart begins the clip's time again.
  device.Play(b, pickUp);
  // The voice had already played 0.07 s of its 0.12 s clip. Had the restart kept that time, it
  // would now stand at 0.17 s and have ended.
  device.Update(0.1);
  EXPECT_TRUE(device.IsPlaying(b));
}

TEST_F(RecordingAudioDeviceTest, StopSilencesOnlyAPlayingVoice) {
  const int voice = device.CreateVoice();
  device.Stop(voice);
  EXPECT_TRUE(device.Events().empty());
  device.Play(voice, lost);
  device.Stop(voice);
  EXPECT_FALSE(device.IsPlaying(voice));
  EXPECT_EQ(device.Events().back(), (AudioEvent{Kind::Stop, voice, "Loose1", 1}));
  EXPECT_EQ(device.CurrentClip(voice), "");
}

TEST_F(RecordingAudioDeviceTest, NullOrEmptyClipOnlyStops) {
  const int voice = device.CreateVoice();
  device.Play(voice, lost);
  // The empty clip stops the long one, and the null play then finds a silent voice. Neither counts
  // as a play, so the total stays at 1.
  device.Play(voice, std::make_shared<AudioClip>());
  EXPECT_FALSE(device.IsPlaying(voice));
  device.Play(voice, nullptr);
  EXPECT_EQ(device.PlayCount(), 1);
  EXPECT_EQ(device.Events().back().kind, Kind::Stop);
}

TEST_F(RecordingAudioDeviceTest, MuteIsRecordedWithEachPlayAndDoesNotStop) {
  const int voice = device.CreateVoice();
  device.Play(voice, lost);
  device.SetMuted(true);
  EXPECT_TRUE(device.Muted());
  EXPECT_TRUE(device.IsPlaying(voice));
  // This play also cuts the first clip, yet the newest event is the Play itself, which carries the
  // mute state of its own moment.
  device.Play(voice, click);
  EXPECT_FALSE(device.Events().front().muted);
  EXPECT_TRUE(device.Events().back().muted);
}

TEST_F(RecordingAudioDeviceTest, DestroyedVoicesStopAndTheirIdsComeBackFresh) {
  const int a = device.CreateVoice();
  const int b = device.CreateVoice();
  device.SetVolume(a, 0.3f);
  device.Play(a, lost);
  device.DestroyVoice(a);
  EXPECT_EQ(device.Events().back(), (AudioEvent{Kind::Stop, a, "Loose1", 1}));
  const int again = device.CreateVoice();
  // The freed id is reused before a new one is made, and none of its old clip or volume may carry
  // over. The next voice is then b + 1.
  EXPECT_EQ(again, a);
  EXPECT_FALSE(device.IsPlaying(again));
  EXPECT_FLOAT_EQ(device.Volume(again), 1.0f);
  EXPECT_EQ(device.CreateVoice(), b + 1);
}

TEST_F(RecordingAudioDeviceTest, VolumeIsClamped) {
  const int voice = device.CreateVoice();
  device.SetVolume(voice, 1.7f);
  EXPECT_FLOAT_EQ(device.Volume(voice), 1.0f);
  device.SetVolume(voice, -1.0f);
  EXPECT_FLOAT_EQ(device.Volume(voice), 0.0f);
}

TEST_F(RecordingAudioDeviceTest, KeepsAPlayingClipAliveAfterItsOwnerDropsIt) {
  const int voice = device.CreateVoice();
  std::weak_ptr<AudioClip> watch = lost;
  // Moving the fixture's pointer leaves the device as the sole owner, so the expiry after Stop
  // shows that it let go.
  device.Play(voice, std::move(lost));
  EXPECT_FALSE(watch.expired());
  device.Stop(voice);
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace qb
