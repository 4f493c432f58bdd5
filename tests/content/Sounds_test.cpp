/*
 * Checks the generated sound effects by reading them back as a player would. SoundWav turns a name
 * into WAV bytes, ParseWav turns those into samples, and the tests judge the samples on format,
 * length, loudness, smoothness and the direction of the pitch. The later tests compare clips from
 * SoundClip across two threads and with freshly built ones, then cover an unknown name and the
 * full list, which is also written to disk.
 */
#include "content/Sounds.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <span>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "content/Catalogue.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/WavFile.h"
#include "platform/log/Log.h"

namespace quembly {
namespace {

struct SoundCase {
  // Names the sound to generate; the two bounds that follow are in seconds and inclusive.
  std::string_view name;
  double minSeconds;
  double maxSeconds;
};

class GeneratedSound : public ::testing::TestWithParam<SoundCase> {};

// Rising zero crossings per second over a stretch: a rough pitch that is enough to tell up from down.
double CrossingRate(std::span<const float> x) {
  int count = 0;
  // Zero counts as the upper side, so a wave leaving silence upwards adds nothing, while one
  // coming up from below to exactly 0 adds one.
  for (std::size_t i = 1; i < x.size(); ++i) count += x[i - 1] < 0.0f && x[i] >= 0.0f;
  // Scaled to a second so that stretches of different length compare: 10 crossings in 4410 samples
  // give 100. The stretch must not be empty.
  return count * 44100.0 / static_cast<double>(x.size());
}

TEST_P(GeneratedSound, IsACleanMonoWavOfTheRightLength) {
  const SoundCase& c = GetParam();
  const std::vector<std::uint8_t> wav = SoundWav(c.name);
  std::string error;
  std::optional<qb::WavData> data = qb::ParseWav(wav, &error);
  ASSERT_TRUE(data) << error;
  EXPECT_EQ(data->sampleRate, 44100);
  EXPECT_EQ(data->channels, 1);
  EXPECT_EQ(data->bitsPerSample, 16);
  const std::vector<float>& x = data->samples;
  // With one channel, samples and time steps are the same count: 0.04 to 0.08 s means 1764 to 3528
  // samples.
  const double seconds = static_cast<double>(x.size()) / 44100.0;
  EXPECT_GE(seconds, c.minSeconds);
  EXPECT_LE(seconds, c.maxSeconds);

  // Starting and ending on silence, with no jump in between, is what keeps a sound from clicking.
  EXPECT_EQ(x.front(), 0.0f);
  EXPECT_EQ(x.back(), 0.0f);
  float peak = 0.0f, step = 0.0f;
  for (std::size_t i = 0; i < x.size(); ++i) {
    peak = std::max(peak, std::abs(x[i]));
    if (i) step = std::max(step, std::abs(x[i] - x[i - 1]));
  }
  EXPECT_GT(peak, 0.3f) << "too quiet to hear over play";
  EXPECT_LT(peak, 0.95f) << "no headroom left for two voices";
  EXPECT_LT(step, 0.4f);
  EXPECT_EQ(SoundWav(c.name), wav) << "the same bytes on every run";
}

INSTANTIATE_TEST_SUITE_P(Sounds, GeneratedSound,
                         ::testing::Values(SoundCase{"Btn_Click", 0.04, 0.08}, SoundCase{"Obj_Get", 0.09, 0.15},
                                           SoundCase{"Win", 1.0, 1.4}, SoundCase{"Loose1", 0.6, 1.0},
                                           SoundCase{"Rate", 0.4, 0.6}, SoundCase{"Hit", 0.25, 0.4},
                                           SoundCase{"Combo", 0.35, 0.55}, SoundCase{"Firework", 0.4, 0.6}),
                         [](const auto& info) { return std::string(info.param.name); });

// Returns a copy, since the parsed data is gone when the call ends. A name that does not parse
// must not be passed.
std::vector<float> Samples(std::string_view name) { return qb::ParseWav(SoundWav(name))->samples; }

TEST(GeneratedSounds, WinRisesAndLoose1Falls) {
  const std::vector<float> win = Samples("Win");
  // The last half second against the first tenth. Win lasts at least 1.0 s, so both windows fit
  // without overlapping.
  EXPECT_GT(CrossingRate(std::span(win).last(22050)), 1.5 * CrossingRate(std::span(win).first(4410)));
  const std::vector<float> lost = Samples("Loose1");
  EXPECT_LT(CrossingRate(std::span(lost).last(8820)), 0.8 * CrossingRate(std::span(lost).first(8820)));
}

// The play scene's preparation makes the clips on a worker while the main thread may ask for the
// same ones: both get one clip per name, and it is the one made on the spot, sample for sample.
TEST(GeneratedSounds, ClipsMadeOnAWorkerAreTheOnesTheMainThreadGetsAndTheSameAsMadeOnTheSpot) {
  std::vector<std::string_view> names(kSoundNames.begin(), kSoundNames.end());
  names.insert(names.end(), kFeedbackSoundNames.begin(), kFeedbackSoundNames.end());
  // Sized before the thread starts: the worker only fills existing slots, and nothing here reads
  // them until after the join.
  std::vector<std::shared_ptr<qb::AudioClip>> onWorker(names.size());
  std::thread worker([&] {
    for (std::size_t i = 0; i < names.size(); ++i) onWorker[i] = content::SoundClip(names[i]);
  });
  std::vector<std::shared_ptr<qb::AudioClip>> onMain;
  // Walks the names backwards so the two threads start from opposite ends; inserting at the front
  // restores the order of names.
  for (auto it = names.rbegin(); it != names.rend(); ++it) onMain.insert(onMain.begin(), content::SoundClip(*it));
  worker.join();
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Needed before the pointer comparison, which two null clips would pass.
    ASSERT_NE(onMain[i], nullptr) << names[i];
    EXPECT_EQ(onMain[i], onWorker[i]) << names[i] << ": one clip per name, whichever thread made it";
    qb::AudioClip now = qb::AudioClip::FromWav(std::string(names[i]), SoundWav(names[i]));
    ASSERT_FALSE(now.Empty()) << names[i];
    EXPECT_TRUE(std::ranges::equal(onMain[i]->Samples(), now.Samples())) << names[i];
  }
}

TEST(GeneratedSounds, UnknownNameIsEmptyAndLogged) {
  // Must exist before the call whose message it is to catch.
  qb::LogCapture log;
  EXPECT_TRUE(SoundWav("Jump").empty());
  EXPECT_TRUE(log.Contains(qb::LogLevel::Error, "'Jump'"));
}

// Also leaves the sounds in the build folder, so a person can listen to them.
TEST(GeneratedSounds, AllComeInNameOrderAndAreWrittenOut) {
  const std::vector<NamedSound> all = AllSoundWavs();
  // Stops here on a mismatch, because the loop uses one index for both lists.
  ASSERT_EQ(all.size(), kSoundNames.size());
  const std::filesystem::path dir = std::filesystem::path(QUEMBLY_TEST_BINARY_DIR) / "sounds";
  std::filesystem::create_directories(dir);
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].name, kSoundNames[i]);
    EXPECT_EQ(all[i].wav, SoundWav(kSoundNames[i]));
    // Binary mode keeps bytes that look like line ends from being translated on some platforms.
    std::ofstream out(dir / (all[i].name + ".wav"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(all[i].wav.data()), static_cast<std::streamsize>(all[i].wav.size()));
    EXPECT_TRUE(out.good()) << (dir / all[i].name).string();
  }
}

}  // namespace
}  // namespace quembly
