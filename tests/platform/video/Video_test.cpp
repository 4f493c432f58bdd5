/*
 * Checks video at two levels: a file opened and read frame by frame, and a player component that
 * advances with engine time. Each test gets a freshly made clip, 160x120 at 10 frames a second for
 * 2 s, so 20 frames, and the expected numbers follow from that. Player tests choose the decode
 * mode before SetUrl, which starts playback, then move time in steps of 0.02 s. Bad files and
 * unusable decoder modules must give an error text from the file and leave the player stopped.
 */
#include <gtest/gtest.h>

#include <fcntl.h>

#include <fstream>

#include "VideoTestFiles.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SharedModule.h"
#include "platform/log/Log.h"
#include "platform/render/Texture.h"
#include "platform/video/VideoFile.h"
#include "platform/video/VideoPlayer.h"
#include "support/TempFolder.h"

using namespace qb;

namespace {

class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    video = dir.Sub("promo.mp4");
    // A skip in SetUp also keeps the test body from running, so the tests can rely on the clip
    // being there.
    if (!test::MakeTestVideo(video)) GTEST_SKIP() << "ffmpeg cannot make a test video here";
  }
  VideoPlayer* MakePlayer(VideoDecode decode) {
    auto* p = GameObject::Create("Video")->AddComponent<VideoPlayer>();
    p->decode = decode;
    return p;
  }
  // Members are destroyed in reverse order, so the engine and its players go before the folder
  // that holds the clip.
  quembly::test::TempFolder dir;
  std::string video;
  Engine engine;
};

}  // namespace

TEST_F(VideoTest, OpeningTellsSizeLengthAndRate) {
  std::string error;
  auto file = VideoFile::Open(video, &error);
  ASSERT_TRUE(file) << error;
  EXPECT_EQ(file->info().width, 160);
  EXPECT_EQ(file->info().height, 120);
  EXPECT_NEAR(file->info().durationSeconds, 2.0, 0.11);
  EXPECT_NEAR(file->info().frameRate, 10.0, 0.01);
  EXPECT_EQ(file->info().codec, "h264");
}

TEST_F(VideoTest, EveryFrameDecodesInOrderAndRewindStartsAgain) {
  auto file = VideoFile::Open(video);
  ASSERT_TRUE(file);
  std::vector<uint8_t> rgba;
  double at = 0, last = -1;
  int frames = 0;
  while (file->NextFrame(rgba, at)) {
    // Starting `last` at -1 lets the first frame, at time 0, pass the strict comparison.
    EXPECT_GT(at, last);
    last = at;
    ++frames;
    ASSERT_EQ(rgba.size(), 160u * 120 * 4);
  }
  EXPECT_EQ(frames, 20);
  // Twenty frames 0.1 s apart, the first at 0, put the last at 1.9 s and not at 2.0.
  EXPECT_NEAR(last, 1.9, 0.01);
  int lit = 0;
  // Adds 1 for each pixel whose red, green and blue sum to over 60; alpha is left out. This reads
  // the buffer after the NextFrame that returned false, so that call must leave the last picture
  // in place.
  for (std::size_t i = 0; i < rgba.size(); i += 4) lit += rgba[i] + rgba[i + 1] + rgba[i + 2] > 60;
  EXPECT_GT(lit, 160 * 120 / 2) << "the test pattern is mostly bright";
  ASSERT_TRUE(file->Rewind());
  ASSERT_TRUE(file->NextFrame(rgba, at));
  EXPECT_NEAR(at, 0.0, 0.01);
}

TEST_F(VideoTest, HeadlessPlayingChecksTheFileAndKeepsTimeWithoutDecoding) {
  VideoPlayer* player = MakePlayer(VideoDecode::Auto);  // no RenderSystem: nothing is drawn
  player->SetUrl(video);
  ASSERT_TRUE(player->isPlaying());
  EXPECT_EQ(player->targetTexture->width(), 160) << "the first picture is there at once";
  // 3 s of a 2 s clip is one wrap and 1 s into the second pass.
  engine.RunFrames(150, 0.02f);  // 3 s
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(player->framesDecoded(), 1);
  EXPECT_EQ(player->loops(), 1);
  EXPECT_NEAR(player->time(), 1.0, 0.05);
}

TEST_F(VideoTest, DrawnPlayingDecodesWhatTimeReachesAndLoops) {
  VideoPlayer* player = MakePlayer(VideoDecode::EveryFrame);
  player->SetUrl(video);
  engine.RunFrames(50, 0.02f);  // 1 s: the frames up to 1.0 s
  // Frames at 0.0, 0.1 up to 1.0 s make 11; the upper bound leaves room for two more.
  EXPECT_GE(player->framesDecoded(), 11);
  EXPECT_LE(player->framesDecoded(), 13);
  // Now 2.5 s in all, past the end once.
  engine.RunFrames(75, 0.02f);
  EXPECT_EQ(player->loops(), 1);
  EXPECT_TRUE(player->isPlaying());
  uint64_t before = player->targetTexture->version();
  // 0.2 s spans two frame periods, so a new picture is due.
  engine.RunFrames(10, 0.02f);
  EXPECT_GT(player->targetTexture->version(), before) << "the picture moves on";
}

TEST_F(VideoTest, WithoutLoopingItStopsAtTheEnd) {
  VideoPlayer* player = MakePlayer(VideoDecode::FirstFrameOnly);
  player->isLooping = false;
  player->SetUrl(video);
  // 2.2 s, just past the end of the clip.
  engine.RunFrames(110, 0.02f);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(player->loops(), 0);
}

TEST_F(VideoTest, WhatIsNotAPlayableVideoIsRefused) {
  std::ofstream(dir.Sub("text.mp4")) << "this is not a video at all";
  // A playlist would have the demuxer open other files (or addresses): not something to follow.
  std::ofstream(dir.Sub("list.m3u8")) << "#EXTM3U\n#EXTINF:2,\n" << video << "\n#EXT-X-ENDLIST\n";
  // Both lists name the real, playable clip, so a refusal cannot come from a missing target.
  std::ofstream(dir.Sub("concat.txt")) << "ffconcat version 1.0\nfile '" << video << "'\n";
  std::string wide = dir.Sub("wide.mp4");
  bool haveWide = test::MakeTestVideo(wide, "4112x16", 1, 1);
  struct Case {
    std::string path;
    const char* error;
  };
  std::vector<Case> cases = {
      {dir.Sub("text.mp4"), "cannot open"},
      {dir.Sub("missing.mp4"), "cannot open"},
      {dir.Sub("list.m3u8"), "cannot open"},
      {dir.Sub("concat.txt"), "cannot open"},
  };
  // The oversized case is left out when ffmpeg could not make the file.
  if (haveWide) cases.push_back({wide, "out of bounds"});
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(VideoFile::Open(c.path, &error)) << c.path;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.path << ": " << error;
  }
  LogCapture log;
  VideoPlayer* player = MakePlayer(VideoDecode::Auto);
  player->SetUrl(dir.Sub("text.mp4"));
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(player->targetTexture->width(), 1) << "the picture stays as it was";
  EXPECT_TRUE(log.Contains(LogLevel::Error, "video: cannot play"));
}

TEST_F(VideoTest, WithoutItsModuleAVideoFailsToOpenAsABrokenFileDoes) {
  std::ofstream(dir.Sub("broken.so")) << "not a shared library";
  for (const std::string& path : {dir.Sub("missing.so"), dir.Sub("broken.so")}) {
    // The module is declared before the guard so that it outlives it: the guard switches back
    // first, and the pointer never dangles.
    SharedModule module(path);
    test::ScopedDecoderModule use(module);
    std::string error;
    EXPECT_FALSE(VideoFile::Open(video, &error)) << path;
    EXPECT_NE(error.find("no video decoding"), std::string::npos) << error;
    EXPECT_NE(error.find(path), std::string::npos) << "the module is named: " << error;

    // Capturing starts after the direct Open, so the single error counted below is the player's
    // own, and five more frames must not repeat it.
    LogCapture log;
    VideoPlayer* player = MakePlayer(VideoDecode::Auto);
    player->SetUrl(video);
    EXPECT_FALSE(player->isPlaying()) << path;
    engine.RunFrames(5, 0.02f);
    EXPECT_FALSE(player->isPlaying()) << path;
    EXPECT_EQ(player->targetTexture->width(), 1) << "the picture stays as it was";
    int errors = 0;
    for (const LogLine& line : log.Lines()) errors += line.level == LogLevel::Error;
    EXPECT_EQ(errors, 1) << path;
    EXPECT_TRUE(log.Contains(LogLevel::Error, "video: cannot play " + video)) << path;
  }
  std::string error;
  EXPECT_TRUE(VideoFile::Open(video, &error)) << "the module beside the program is back: " << error;
}
