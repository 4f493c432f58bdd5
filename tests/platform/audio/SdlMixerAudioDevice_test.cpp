/*
 * Runs the device on the real SDL mixer and judges it by its output, its play state and its log
 * lines. A test first sets SDL's environment variables through the fixture, because they matter
 * when the device opens, then opens it and plays on voices. Tests of the sound itself use SDL's
 * disk driver: they wait for the voices to end, close the device and examine the raw 16-bit
 * samples in the file. Tests of play state alone mostly use the dummy driver, which makes no
 * sound.
 */
#include "platform/audio/SdlMixerAudioDevice.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "platform/audio/AudioTestSignals.h"
#include "platform/engine/SharedModule.h"
#include "platform/log/Log.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace qb {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

using quembly::test::ScopedEnv;

std::shared_ptr<AudioClip> Tone(const char* name, double hz, double seconds, float amplitude) {
  return std::make_shared<AudioClip>(AudioClip::FromSamples(name, test::Sine(hz, seconds, 44100, amplitude), 44100, 1));
}

// Left and right differ, so a swapped or dropped side shows in the output.
std::shared_ptr<AudioClip> StereoTone(const char* name, double seconds) {
  const std::vector<float> left = test::Sine(440, seconds, 44100, 0.4f);
  const std::vector<float> right = test::Sine(660, seconds, 44100, 0.2f);
  std::vector<float> both;
  // Interleaves the two sides into left, right frames. Indexing right by left's size works because
  // both are made with the same length and rate.
  for (std::size_t i = 0; i < left.size(); ++i) {
    both.push_back(left[i]);
    both.push_back(right[i]);
  }
  return std::make_shared<AudioClip>(AudioClip::FromSamples(name, std::move(both), 44100, 2));
}

// Works in int because the magnitude of -32768 is 32768, one more than a 16-bit sample can hold.
int PeakS16(const Bytes& out) {
  int p = 0;
  for (std::int16_t s : test::AsS16(out)) p = std::max(p, std::abs(static_cast<int>(s)));
  return p;
}

// Searches at any byte offset, since the driver also writes silence and the clip's place in the
// file is not known beforehand.
bool Contains(const Bytes& haystack, std::span<const std::uint8_t> needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

class SdlMixerAudioDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { diskFile_ = (dir_ / "output.raw").string(); }
  // Members declared after the device are destroyed before it, the temporary folder among them, so
  // the device must stop writing here. Tests that read their output have closed it already, which
  // makes this a second Close.
  void TearDown() override { device.Close(); }

  // Every later Open writes what it mixes to this test's own file.
  void UseDiskDriver() {
    // The guard is stored in the fixture, so the setting outlasts this call and is still there
    // when the test opens the device.
    env_.emplace_back(std::make_unique<ScopedEnv>("SDL_AUDIODRIVER", "disk"));
    NameDiskFile();
  }
  // Kept apart from UseDiskDriver because the fallback cases name a file without choosing the disk
  // driver.
  void NameDiskFile() { env_.emplace_back(std::make_unique<ScopedEnv>("SDL_DISKAUDIOFILE", diskFile_.c_str())); }
  // Keeps values inherited from the shell from influencing which driver Open ends up with.
  void UnsetDriverEnvironment() {
    env_.emplace_back(std::make_unique<ScopedEnv>("SDL_AUDIODRIVER", nullptr));
    env_.emplace_back(std::make_unique<ScopedEnv>("SDL_DISKAUDIOFILE", nullptr));
  }

  // Playback runs in real time on SDL's side, so this polls. The deadline turns a voice that never
  // ends into a failed test instead of a hang.
  bool WaitUntilSilent(int voice, double seconds = 5.0) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (device.IsPlaying(voice)) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  // Closes the device, which flushes the disk driver's file, and reads it.
  Bytes CloseAndReadOutput() {
    device.Close();
    std::ifstream in(diskFile_, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  SdlMixerAudioDevice device;
  LogCapture log;

 private:
  // Must stay above dir_, which is initialised from it.
  quembly::test::TempFolder folder_{"quembly-audio"};
  fs::path dir_ = folder_.dir();
  std::string diskFile_;
  std::vector<std::unique_ptr<ScopedEnv>> env_;
};

struct DiskCase {
  const char* name;
  int sampleRate;
  int channels;
};

// The clip is 44.1 kHz stereo, so Stereo44k changes only the sample type, Stereo48k also
// resamples, and Mono22k resamples and folds two channels into one.
class SdlMixerDiskOutput : public SdlMixerAudioDeviceTest, public ::testing::WithParamInterface<DiskCase> {};

TEST_P(SdlMixerDiskOutput, PlaysTheClipSampleForSampleInTheDeviceFormat) {
  UseDiskDriver();
  const DiskCase& c = GetParam();
  ASSERT_TRUE(device.Open({.sampleRate = c.sampleRate, .channels = c.channels}));
  EXPECT_EQ(device.DriverName(), "disk");
  EXPECT_EQ(device.Format(), (AudioFormat{c.sampleRate, c.channels, SampleFormat::S16}));
  const int voice = device.CreateVoice();
  auto clip = StereoTone("tone", 0.15);
  device.Play(voice, clip);
  EXPECT_TRUE(device.IsPlaying(voice));
  ASSERT_TRUE(WaitUntilSilent(voice));

  // Taken before the close, while the device still reports what it opened with.
  const AudioFormat format = device.Format();
  const Bytes out = CloseAndReadOutput();
  const std::span<const std::uint8_t> expected = clip->DeviceSamples(format);
  // An empty needle would be found in any output, and the search below would then prove nothing.
  ASSERT_FALSE(expected.empty());
  EXPECT_GT(out.size(), expected.size());
  // The left side peaks at 0.4 of full scale, about 13107. The limit of 8000 leaves room for a
  // lower level after folding to mono.
  EXPECT_GT(PeakS16(out), 8000);
  EXPECT_TRUE(Contains(out, expected)) << "the mixer's output does not hold the clip's converted samples";
}

INSTANTIATE_TEST_SUITE_P(Formats, SdlMixerDiskOutput,
                         ::testing::Values(DiskCase{"Stereo44k", 44100, 2}, DiskCase{"Stereo48k", 48000, 2},
                                           DiskCase{"Mono22k", 22050, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SdlMixerAudioDeviceTest, ANewPlayOnAVoiceCutsWhatItWasPlaying) {
  UseDiskDriver();
  ASSERT_TRUE(device.Open());
  const int voice = device.CreateVoice();
  auto longClip = Tone("long", 440, 0.5, 0.4f);
  auto shortClip = Tone("short", 880, 0.1, 0.3f);
  device.Play(voice, longClip);
  device.Play(voice, shortClip);
  ASSERT_TRUE(WaitUntilSilent(voice));
  const Bytes out = CloseAndReadOutput();
  EXPECT_TRUE(Contains(out, shortClip->DeviceSamples({})));
  // The long clip's last 0.1 s can only be there if it played on.
  const std::span<const std::uint8_t> longBytes = longClip->DeviceSamples({});
  // 4410 frames of two 16-bit channels are 17640 bytes, which is 0.1 s in the default format.
  EXPECT_FALSE(Contains(out, longBytes.subspan(longBytes.size() - 4410 * 4)));
}

TEST_F(SdlMixerAudioDeviceTest, TwoVoicesSoundTogether) {
  UseDiskDriver();
  ASSERT_TRUE(device.Open());
  const int a = device.CreateVoice();
  const int b = device.CreateVoice();
  // The pitches differ by 180 Hz, so the two waves drift into step about 54 times in 0.3 s. Their
  // peaks therefore add up whatever the small gap between the two starts.
  device.Play(a, Tone("a", 440, 0.3, 0.4f));
  device.Play(b, Tone("b", 620, 0.3, 0.4f));
  EXPECT_TRUE(device.IsPlaying(a));
  EXPECT_TRUE(device.IsPlaying(b));
  ASSERT_TRUE(WaitUntilSilent(a));
  ASSERT_TRUE(WaitUntilSilent(b));
  // Either clip alone peaks at 0.4 of full scale; only the two mixed reach past 0.6.
  EXPECT_GT(PeakS16(CloseAndReadOutput()), static_cast<int>(0.6 * 32768));
}

TEST_F(SdlMixerAudioDeviceTest, VolumeScalesTheOutput) {
  UseDiskDriver();
  ASSERT_TRUE(device.Open());
  const int voice = device.CreateVoice();
  device.SetVolume(voice, 0.5f);
  device.Play(voice, Tone("a", 440, 0.15, 0.8f));
  ASSERT_TRUE(WaitUntilSilent(voice));
  // A clip at 0.8 on a voice at 0.5 peaks at 0.4 of full scale, about 13107. The tolerance of 2
  // covers rounding in the conversion and the scaling.
  EXPECT_NEAR(PeakS16(CloseAndReadOutput()), 0.4 * 32768, 2);
}

TEST_F(SdlMixerAudioDeviceTest, MuteSilencesWithoutStopping) {
  UseDiskDriver();
  ASSERT_TRUE(device.Open());
  const int voice = device.CreateVoice();
  device.SetMuted(true);
  device.Play(voice, Tone("a", 440, 0.15, 0.8f));
  EXPECT_TRUE(device.IsPlaying(voice));
  ASSERT_TRUE(WaitUntilSilent(voice));
  const Bytes out = CloseAndReadOutput();
  // Shows that the mixer did write samples, so the zero peak below means silence and not a missing
  // file.
  EXPECT_FALSE(out.empty());
  EXPECT_EQ(PeakS16(out), 0);
}

TEST_F(SdlMixerAudioDeviceTest, MuteSetBeforeOpeningHolds) {
  UseDiskDriver();
  device.SetMuted(true);
  // Both the mute and this voice exist before there is an open mixer, so Open has to carry them
  // over.
  const int voice = device.CreateVoice();
  ASSERT_TRUE(device.Open());
  device.Play(voice, Tone("a", 440, 0.1, 0.8f));
  ASSERT_TRUE(WaitUntilSilent(voice));
  EXPECT_EQ(PeakS16(CloseAndReadOutput()), 0);
}

TEST_F(SdlMixerAudioDeviceTest, StopIsImmediateAndReleasesTheClip) {
  UnsetDriverEnvironment();
  ASSERT_TRUE(device.Open({.driver = "dummy"}));
  const int voice = device.CreateVoice();
  // Two seconds is long enough that the clip cannot plausibly end by itself before the checks
  // around Stop.
  auto clip = Tone("long", 440, 2.0, 0.4f);
  std::weak_ptr<AudioClip> watch = clip;
  device.Play(voice, std::move(clip));
  EXPECT_TRUE(device.IsPlaying(voice));
  // The owner dropped it, yet the mixer still reads its samples: the voice must hold it.
  EXPECT_FALSE(watch.expired());
  device.Stop(voice);
  EXPECT_FALSE(device.IsPlaying(voice));
  // The clip must be gone as soon as Stop returns, not at some later callback or the next play.
  EXPECT_TRUE(watch.expired());
}

TEST_F(SdlMixerAudioDeviceTest, ClipsFinishOnTheirOwn) {
  UnsetDriverEnvironment();
  ASSERT_TRUE(device.Open({.driver = "dummy"}));
  const int voice = device.CreateVoice();
  device.Play(voice, Tone("short", 440, 0.1, 0.4f));
  EXPECT_TRUE(device.IsPlaying(voice));
  EXPECT_TRUE(WaitUntilSilent(voice, 2.0));
}

// SDL_mixer starts with 8 channels. Three voices made before the open and seventeen after it make
// 20, so the device has to ask for more.
TEST_F(SdlMixerAudioDeviceTest, VoicesGrowPastTheMixersFirstChannels) {
  UnsetDriverEnvironment();
  std::vector<int> voices;
  for (int i = 0; i < 3; ++i) voices.push_back(device.CreateVoice());
  ASSERT_TRUE(device.Open({.driver = "dummy"}));
  for (int i = 0; i < 17; ++i) voices.push_back(device.CreateVoice());
  auto clip = Tone("long", 440, 1.0, 0.01f);
  for (int v : voices) device.Play(v, clip);
  for (int v : voices) EXPECT_TRUE(device.IsPlaying(v)) << "voice " << v;
  // Destroying one voice must silence that one alone: its id returns idle while its neighbour
  // plays on.
  device.DestroyVoice(voices[5]);
  EXPECT_EQ(device.CreateVoice(), voices[5]);
  EXPECT_FALSE(device.IsPlaying(voices[5]));
  EXPECT_TRUE(device.IsPlaying(voices[6]));
}

TEST_F(SdlMixerAudioDeviceTest, PlaysNothingWhileClosed) {
  UnsetDriverEnvironment();
  const int voice = device.CreateVoice();
  device.Play(voice, Tone("a", 440, 0.5, 0.4f));
  EXPECT_FALSE(device.IsPlaying(voice));
  ASSERT_TRUE(device.Open({.driver = "dummy"}));
  // The play made while closed is dropped, not queued until the device opens.
  EXPECT_FALSE(device.IsPlaying(voice));
  device.Play(voice, Tone("a", 440, 0.5, 0.4f));
  EXPECT_TRUE(device.IsPlaying(voice));
  device.Close();
  EXPECT_FALSE(device.IsPlaying(voice));
  EXPECT_EQ(device.DriverName(), "");
}

// With the disk variables cleared first, whether a file is named is all that decides between the
// two fallback drivers.
struct FallbackCase {
  const char* name;
  bool diskFileSet;
  const char* expectedDriver;
};

class SdlMixerFallback : public SdlMixerAudioDeviceTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(SdlMixerFallback, ABrokenDriverFallsBackAndStillPlays) {
  UnsetDriverEnvironment();
  if (GetParam().diskFileSet) NameDiskFile();
  // Open still returns true here, because a fallback counts as success. The log is what tells that
  // the requested driver failed.
  ASSERT_TRUE(device.Open({.driver = "no-such-driver"}));
  EXPECT_EQ(device.DriverName(), GetParam().expectedDriver);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no-such-driver"));
  EXPECT_TRUE(log.Contains(std::string("falling back to '") + GetParam().expectedDriver + "'"));
  const int voice = device.CreateVoice();
  device.Play(voice, Tone("a", 440, 0.05, 0.4f));
  EXPECT_TRUE(device.IsPlaying(voice));
  EXPECT_TRUE(WaitUntilSilent(voice));
}

INSTANTIATE_TEST_SUITE_P(Cases, SdlMixerFallback,
                         ::testing::Values(FallbackCase{"ToDummy", false, "dummy"},
                                           FallbackCase{"ToDiskWhenAFileIsNamed", true, "disk"}),
                         [](const auto& info) { return std::string(info.param.name); });

// On a machine with no sound card SDL's own choice fails and the device falls back; with one it opens
// the card. Either way it opens and plays.
TEST_F(SdlMixerAudioDeviceTest, OpensWithWhateverThisMachineHas) {
  UnsetDriverEnvironment();
  ASSERT_TRUE(device.Open());
  EXPECT_FALSE(device.DriverName().empty());
  EXPECT_TRUE(log.Contains(LogLevel::Info, "on the '" + device.DriverName() + "' driver"));
  const int voice = device.CreateVoice();
  // Zero amplitude keeps a real sound card quiet, while the clip still has samples and so counts
  // as playing.
  device.Play(voice, Tone("a", 440, 0.05, 0.0f));
  EXPECT_TRUE(device.IsPlaying(voice));
}

TEST_F(SdlMixerAudioDeviceTest, OnlyOneDeviceIsOpenAtATime) {
  UnsetDriverEnvironment();
  ASSERT_TRUE(device.Open({.driver = "dummy"}));
  SdlMixerAudioDevice second;
  // The mixer is state shared by the whole process, so a second device is refused until the first
  // one closes.
  EXPECT_FALSE(second.Open({.driver = "dummy"}));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "already open"));
  device.Close();
  EXPECT_TRUE(second.Open({.driver = "dummy"}));
}

// Voices made before and after the failed open keep working, silently, and the mixer is left free.
TEST_F(SdlMixerAudioDeviceTest, WithoutTheMixerModuleItStaysSilentWithOneErrorLine) {
  UnsetDriverEnvironment();
  quembly::test::TempFolder dir{"quembly-mixer-module"};
  // The path lies in a newly made folder that holds no such file, so loading the module must fail.
  SharedModule missing((dir.dir() / "libquembly_mixer.so").string());
  SdlMixerAudioDevice silent(&missing);
  const int before = silent.CreateVoice();
  // Drops earlier lines, so the count below covers the failed open alone.
  log.Clear();
  EXPECT_FALSE(silent.Open({.driver = "dummy"}));
  EXPECT_FALSE(silent.IsOpen());
  int errors = 0;
  // The comparison adds 1 for an error line and 0 for any other level.
  for (const LogLine& line : log.Lines()) errors += line.level == LogLevel::Error;
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "sound is off"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, missing.path()));
  const int after = silent.CreateVoice();
  for (int voice : {before, after}) {
    silent.SetVolume(voice, 0.5f);
    silent.Play(voice, Tone("a", 440, 0.05, 0.4f));
    EXPECT_FALSE(silent.IsPlaying(voice));
  }
  // Closing a device that never opened must do no harm, and the mixer must still be free for the
  // fixture's device.
  silent.Close();
  ASSERT_TRUE(device.Open({.driver = "dummy"})) << "the failed open holds no mixer";
}

}  // namespace
}  // namespace qb
