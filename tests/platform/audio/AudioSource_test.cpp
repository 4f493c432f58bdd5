#include <gtest/gtest.h>

#include "platform/audio/AudioSource.h"
#include "platform/audio/RecordingAudioDevice.h"
#include "platform/engine/GameObject.h"

using namespace qb;

namespace {
std::shared_ptr<AudioClip> Tone(const char* name, float seconds) {
  std::vector<float> samples(static_cast<std::size_t>(44100 * seconds), 0.25f);
  return std::make_shared<AudioClip>(AudioClip::FromSamples(name, samples, 44100, 1));
}
}  // namespace

TEST(AudioSource, EachSourceHasItsVoiceAndRestartsOnPlay) {
  Engine engine;
  RecordingAudioDevice device;
  AudioSystem audio(engine, device);
  auto* go = GameObject::Create("Sound");
  auto* a = go->AddComponent<AudioSource>();
  auto* b = go->AddComponent<AudioSource>();
  EXPECT_NE(a->voice(), b->voice());
  auto sources = go->GetComponents<AudioSource>();
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(sources[0], a);  // component order

  auto click = Tone("Btn_Click", 0.5f);
  a->PlayClip(click);
  b->PlayClip(Tone("Obj_Get", 0.5f));
  EXPECT_TRUE(a->isPlaying());
  EXPECT_TRUE(b->isPlaying());
  a->PlayClip(click);  // again on the same source: cut and restart
  EXPECT_EQ(device.PlayCount("Btn_Click"), 2);
  EXPECT_EQ(device.CurrentClip(b->voice()), "Obj_Get");

  engine.RunFrames(30);  // 0.6 s: both clips have ended
  EXPECT_FALSE(a->isPlaying());
}

TEST(AudioSource, SilentWithoutADeviceAndAfterItIsGone) {
  Engine engine;
  auto* go = GameObject::Create("Sound");
  auto* s = go->AddComponent<AudioSource>();
  s->PlayClip(Tone("Win", 0.1f));  // no device: nothing happens
  EXPECT_FALSE(s->isPlaying());
  {
    RecordingAudioDevice device;
    AudioSystem audio(engine, device);
    auto* t = GameObject::Create("Other")->AddComponent<AudioSource>();
    t->PlayClip(Tone("Win", 0.1f));
    EXPECT_TRUE(t->isPlaying());
  }
  engine.Frame(0.02f);  // the source outlived its device: still safe
}

// A source can sound one clip higher while everything else it plays stays as it is; the pitched
// copy is the clip's own sound, as much shorter as it is higher, and made only once.
TEST(AudioSource, PitchesOnlyTheClipItWasToldTo) {
  Engine engine;
  RecordingAudioDevice device;
  AudioSystem audio(engine, device);
  auto* s = GameObject::Create("Sound")->AddComponent<AudioSource>();
  auto pickUp = Tone("Obj_Get", 0.2f);
  auto lost = Tone("Loose1", 0.2f);
  s->SetClipPitch(pickUp, 12);
  EXPECT_EQ(s->ClipPitch(pickUp.get()), 12);
  EXPECT_EQ(s->ClipPitch(lost.get()), 0);
  s->PlayClip(pickUp);
  s->PlayClip(lost);
  s->SetClipPitch(pickUp, 0);
  s->PlayClip(pickUp);
  std::vector<std::pair<std::string, int>> played;
  for (const AudioEvent& e : device.Events())
    if (e.kind == AudioEventKind::Play) played.emplace_back(e.clip, e.semitones);
  EXPECT_EQ(played, (std::vector<std::pair<std::string, int>>{{"Obj_Get", 12}, {"Loose1", 0}, {"Obj_Get", 0}}));
  EXPECT_EQ(s->clip, pickUp) << "the source keeps the clip it was given";

  std::shared_ptr<AudioClip> octave = pickUp->Pitched(12);
  ASSERT_NE(octave, nullptr);
  EXPECT_EQ(octave, pickUp->Pitched(12)) << "made once, then kept";
  EXPECT_EQ(octave->Name(), "Obj_Get");
  EXPECT_EQ(octave->Semitones(), 12);
  EXPECT_NEAR(octave->LengthSeconds(), 0.1, 1e-3);
  EXPECT_NEAR(pickUp->Pitched(-12)->LengthSeconds(), 0.4, 1e-3);
  EXPECT_EQ(pickUp->Pitched(0), nullptr) << "0 is the clip itself";
  EXPECT_EQ(AudioClip().Pitched(3), nullptr);
  // The device's copy at its own rate is resampled from the higher rate: half the bytes.
  AudioFormat format{44100, 2};
  EXPECT_NEAR(static_cast<double>(octave->DeviceSamples(format).size()),
              static_cast<double>(pickUp->DeviceSamples(format).size()) / 2, 64);
}
