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
