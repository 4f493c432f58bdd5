// The services' start: a sound device opened on a worker while the first scene plays still serves
// every audio source of the scenes after it; the kinds that open it at once have it after Start;
// the saves and reminders opened on workers are the ones in use once Start returns.
#include "app/Services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/audio/RecordingAudioDevice.h"
#include "platform/audio/SdlMixerAudioDevice.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/notify/NotificationScheduler.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/RenderSystem.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace quembly {
namespace {

using test::ScopedEnv;

TEST(ServicesStart, ASoundDeviceOpenedInTheBackgroundServesTheScenesAfterTheFirst) {
  // SDL picks its drivers from these variables when it starts, so they are set before the services
  // exist. Being declared first, they are also destroyed after the services.
  ScopedEnv video("SDL_VIDEODRIVER", "offscreen");
  ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
  ServicesDef def = ServicesDef::For(ServicesKind::Test);
  def.display = ServicesDef::Display::Offscreen;
  def.window.vsync = false;
  def.speakers = true;
  def.audioInBackground = true;
  Services services(def);
  services.Start();
  if (!services.window()) GTEST_SKIP() << "no offscreen GL context on this machine";

  // Filled in by the second scene's builder, which captures it by reference; it stays null until
  // that scene has been built.
  qb::AudioSource* source = nullptr;
  qb::SceneManager::Register("ServicesStart.First", [] { qb::GameObject::Create("splash"); });
  qb::SceneManager::Register("ServicesStart.Second", [&] {
    source = qb::GameObject::Create("speaker")->AddComponent<qb::AudioSource>();
  });
  qb::SceneManager::LoadScene("ServicesStart.First");
  // A frame runs on the first scene before the second is asked for, which gives the services a
  // turn in which to take up the device opened on the worker.
  services.engine().Frame(0.02f);
  qb::SceneManager::LoadScene("ServicesStart.Second");
  services.engine().Frame(0.02f);

  ASSERT_TRUE(services.audioReady()) << "the second scene was built before the sound device was taken up";
  ASSERT_NE(nullptr, source);
  // The cast gives null both for a missing device and for one of another kind, so either case
  // fails here.
  EXPECT_NE(nullptr, dynamic_cast<qb::SdlMixerAudioDevice*>(qb::AudioSystem::Device()))
      << "the scene's sources got no real device";
  EXPECT_EQ(nullptr, services.recordingAudio());
  // 4410 mono samples at 44100 a second make a tenth of a second of sound. isPlaying is read
  // straight after Play, with no frame between, so the clip's short length does not matter.
  source->clip =
      std::make_shared<qb::AudioClip>(qb::AudioClip::FromSamples("beep", std::vector<float>(4410, 0.2f), 44100, 1));
  source->Play();
  EXPECT_TRUE(source->isPlaying());
}

// Follows the window's swap counter through three frames: unchanged while there is no renderer,
// one higher after FinishDisplay, and two higher after a second FinishDisplay call, which must not
// disturb the renderer already made.
TEST(ServicesStart, AWindowsRendererLeftForLaterDrawsFromFinishDisplayOn) {
  ScopedEnv video("SDL_VIDEODRIVER", "offscreen");
  ServicesDef def = ServicesDef::For(ServicesKind::Test);
  def.display = ServicesDef::Display::Offscreen;
  def.window.vsync = false;
  def.rendererAfterFirstFrame = true;
  Services services(def);
  services.Start();
  if (!services.window()) GTEST_SKIP() << "no offscreen GL context on this machine";
  EXPECT_FALSE(services.render().hasRenderer());

  qb::SceneManager::Register("ServicesStart.Splash", [] { qb::GameObject::Create("splash"); });
  qb::SceneManager::LoadScene("ServicesStart.Splash");
  // Later checks compare against this reading, so it does not matter whether the counter starts at
  // zero.
  const long swaps = services.window()->flushesBeforeSwap();
  services.engine().Frame(0.02f);
  EXPECT_EQ(swaps, services.window()->flushesBeforeSwap()) << "a frame was shown before its renderer came";

  services.FinishDisplay();
  ASSERT_TRUE(services.render().hasRenderer());
  EXPECT_FALSE(services.render().renderer().IsNull()) << "the window's renderer is the GL one";
  services.engine().Frame(0.02f);
  EXPECT_EQ(swaps + 1, services.window()->flushesBeforeSwap());
  services.FinishDisplay();  // once made, it stays
  services.engine().Frame(0.02f);
  EXPECT_EQ(swaps + 2, services.window()->flushesBeforeSwap());
}

TEST(ServicesStart, KindsWithoutSpeakersHaveTheirAudioWhenStartReturns) {
  // Each kind gets its own Services, destroyed at the end of the pass before the next is built. No
  // frame is run: the audio has to be ready from Start alone.
  for (ServicesKind kind : {ServicesKind::Test, ServicesKind::Bench}) {
    Services services(ServicesDef::For(kind));
    services.Start();
    EXPECT_TRUE(services.audioReady());
    EXPECT_NE(nullptr, services.recordingAudio());
  }
}

TEST(ServicesStart, StoresOpenedOnWorkersAreTheOnesInUse) {
  test::TempFolder dir("services-start");
  ASSERT_FALSE(dir.path().empty());
  // Builds a fresh definition at each call, with the same folder, so that a second Services finds
  // what the first one left there.
  auto def = [&] {
    ServicesDef d = ServicesDef::For(ServicesKind::Headless);
    d.dataDir = dir.path();
    d.logToFolder = false;
    d.remoteConfig = false;
    d.ads = false;
    d.storesInBackground = true;
    return d;
  };
  {
    // The inner scope ends the first services before the next ones open the same folder.
    Services services(def());
    services.Start();
    qb::PlayerPrefs::SetInt("ServicesStart.Kept", 7);
    ASSERT_NE(nullptr, services.reminders());
    EXPECT_EQ(services.reminders(), qb::NotificationScheduler::Current());
    services.engine().Frame(0.02f);
  }
  Services again(def());
  again.Start();
  // The fallback of 0 differs from the 7 that was stored, so a lost key cannot pass for a kept
  // one.
  EXPECT_EQ(7, qb::PlayerPrefs::GetInt("ServicesStart.Kept", 0)) << "the value was not saved in the data folder";
  // Begun and never finished: the services end without waiting on anything that never started.
  ServicesDef unfinished = def();
  // These steps are called by hand in place of Start, and the test then ends, so the destructor of
  // `partial` meets work that was begun but not completed.
  unfinished.storesInBackground = false;
  Services partial(unfinished);
  partial.OpenDataFolder();
  partial.BeginStore();
  partial.BeginReminders();
}

}  // namespace
}  // namespace quembly
