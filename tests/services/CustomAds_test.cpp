/*
 * Runs the promotion panel's download routine against a local test server and checks what is
 * fetched, written, shown and logged. A test prepares the reply and media, brings the services up,
 * makes a bare panel and runs frames until the routine has ended. The reply's first entry chooses
 * picture or video, the chosen medium is saved under a fixed name in the data directory, and the
 * panel is then shown with its clicks tied to the store link. The later tests cover unusable
 * replies, failed downloads and obstacles in the place of the target file.
 */
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <fstream>
#include <iterator>

#include "ServicesFixture.h"
#include "platform/engine/SharedModule.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/video/VideoPlayer.h"
#include "platform/video/VideoTestFiles.h"
#include "services/CustomAds.h"
#include "support/PromotionPanel.h"

using namespace quembly;
using namespace quembly::servicestest;

namespace {

// A w x h JPEG, as the promotion server sends its pictures.
std::string Jpeg(int w, int h) {
  std::vector<uint8_t> rgb(static_cast<std::size_t>(w) * h * 3, 200);
  std::string out;
  // The output may come in several pieces, so the callback appends to the string instead of
  // assigning.
  stbi_write_jpg_to_func([](void* context, void* data,
                            int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), size); },
                         &out, w, h, 3, rgb.data(), 90);
  return out;
}

// Both media addresses are given whatever the priority, so the priority alone decides which one is
// fetched. The arguments go into the JSON unescaped and must hold no quotes or backslashes.
std::string Entry(const std::string& priority, const std::string& base, const std::string& storeLink) {
  return R"({"preview_priority":")" + priority + R"(","image_preview":")" + base + R"(/media/promo.jpg",)" +
         R"("video_preview":")" + base + R"(/media/promo.mp4","preview_store_link":")" + storeLink + R"("})";
}

// Binary mode keeps the bytes as they are for exact comparison. A file that cannot be opened gives
// an empty string, the same as an empty file.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CustomAdsTest : public ServicesTest {
 protected:
  CustomAds* MakePanel() { return test::MakeBarePromotionPanel(); }
  // Runs frames until the routine has ended (it starts in the first of them).
  void RunRoutine(CustomAds* ads) {
    // The first frame is needed because the routine has not begun before it, and the wait could
    // otherwise end before any work was done. The two frames at the end let the results settle
    // before they are checked.
    Frames(1);
    EXPECT_TRUE(FramesUntil([&] { return !ads->downloading(); }, 0.02f, 2000));
    Frames(2);
  }
  // The names are fixed, so a new promotion meets whatever an earlier one left at the same path.
  // Several tests below rely on that by placing something there first.
  std::string ImageFile() const { return dataDir.Sub("imageFile.jpg"); }
  std::string VideoFile() const { return dataDir.Sub("videoFile.mp4"); }
  const std::string store = "https://store.example/store/apps/details?id=com.other.game";
};

}  // namespace

TEST_F(CustomAdsTest, APictureIsDownloadedShownAndOpensTheStoreLink) {
  // Width and height differ so that swapping them, or stretching the picture to a fixed size,
  // would show in the checks on the sprite.
  std::string jpeg = Jpeg(64, 32);
  server.SetMedia("promo.jpg", jpeg);
  server.SetPromo(R"({"unity_ads":[)" + Entry("image", server.Base(), store) + "]}");
  Up();
  CustomAds* ads = MakePanel();
  RunRoutine(ads);
  EXPECT_EQ(server.PromoPackage(), "com.quembly.game");
  EXPECT_EQ(server.PromoParams(), 1) << "a form of exactly one field";
  ASSERT_TRUE(ads->custom_ad->activeSelf());
  EXPECT_TRUE(ads->Image->activeSelf());
  EXPECT_FALSE(ads->Video->activeSelf());
  EXPECT_EQ(ReadAll(ImageFile()), jpeg) << "the bytes as received";
  auto sprite = ads->Image->GetComponent<qb::Image>()->sprite;
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->texture->width(), 64) << "the picture's own size";
  EXPECT_EQ(sprite->texture->height(), 32);
  EXPECT_EQ(sprite->rect, (qb::Rect2D{0, 0, 64, 32}));
  EXPECT_EQ(sprite->pivot, (qb::Vector2{0, 0}));
  EXPECT_TRUE(log.Contains(qb::LogLevel::Error, R"({"unity_ads":[)")) << "the reply goes to the log";

  // The card and the download button are separate controls with the same link, so two clicks must
  // give the same address twice.
  ads->custom_ad->GetComponent<qb::Button>()->onClick.Invoke();
  ads->download_butn->GetComponent<qb::Button>()->onClick.Invoke();
  EXPECT_EQ(device().openedAddresses(), (std::vector<std::string>{store, store}));
}

TEST_F(CustomAdsTest, AnythingButExactlyImageChoosesTheVideo) {
  std::string movie = dataDir.Sub("made.mp4");
  bool haveVideo = qb::test::MakeTestVideo(movie);
  // When no test video can be made, plain text is served in its place. The choice of medium, the
  // saving and the display are still checked, and only the check that the player is prepared is
  // left out.
  server.SetMedia("promo.mp4", haveVideo ? ReadAll(movie) : std::string("not really a video"));
  // The capital letter is the point: the priority is compared exactly, so "Image" does not match
  // "image" and the video is taken.
  server.SetPromo(R"({"unity_ads":[)" + Entry("Image", server.Base(), store) + "]}");
  Up();
  CustomAds* ads = MakePanel();
  RunRoutine(ads);
  ASSERT_TRUE(ads->custom_ad->activeSelf());
  EXPECT_TRUE(ads->Video->activeSelf());
  EXPECT_FALSE(ads->Image->activeSelf());
  EXPECT_TRUE(log.Contains(qb::LogLevel::Info, server.Base() + "/media/promo.mp4"));
  EXPECT_TRUE(log.Contains(qb::LogLevel::Info, "File Saved!"));
  EXPECT_EQ(ads->video_player->url(), VideoFile());
  EXPECT_FALSE(ReadAll(VideoFile()).empty());
  if (haveVideo) {
    EXPECT_TRUE(ads->video_player->isPrepared());
  }
  // Only the chosen medium is requested, although the entry also names a picture.
  EXPECT_EQ(server.Count("media"), 1);
}

TEST_F(CustomAdsTest, WithoutTheVideoModuleAVideoPromotionStillShowsAndLinks) {
  std::string movie = dataDir.Sub("made.mp4");
  if (!qb::test::MakeTestVideo(movie)) GTEST_SKIP() << "ffmpeg cannot make a test video here";
  server.SetMedia("promo.mp4", ReadAll(movie));
  server.SetPromo(R"({"unity_ads":[)" + Entry("video", server.Base(), store) + "]}");
  // Nothing exists at this path, so loading the decoder fails. The override is in place before the
  // panel is made and ends with the test.
  qb::SharedModule missing(dataDir.Sub("libquembly_video.so"));
  qb::test::ScopedDecoderModule use(missing);
  Up();
  CustomAds* ads = MakePanel();
  RunRoutine(ads);
  ASSERT_TRUE(ads->custom_ad->activeSelf());
  EXPECT_TRUE(ads->Video->activeSelf());
  EXPECT_FALSE(ads->video_player->isPrepared());
  EXPECT_FALSE(ads->video_player->isPlaying());
  // The failure is reported once and not again in each frame, while the panel still shows and its
  // link still works.
  EXPECT_EQ(log.Count("video: cannot play"), 1);
  EXPECT_TRUE(log.Contains(qb::LogLevel::Error, missing.path()));
  ads->custom_ad->GetComponent<qb::Button>()->onClick.Invoke();
  EXPECT_EQ(device().openedAddresses(), (std::vector<std::string>{store}));
}

TEST_F(CustomAdsTest, OnlyTheFirstEntryCounts) {
  server.SetMedia("promo.jpg", Jpeg(8, 8));
  // Laid out over several lines, as a server may send it: it still goes to the log as one line.
  server.SetPromo("{\n  \"unity_ads\": [\n    " + Entry("image", server.Base(), store) + ",\n    " +
                  Entry("video", server.Base(), "https://store.example/second") + "\n  ]\n}\n");
  Up();
  CustomAds* ads = MakePanel();
  RunRoutine(ads);
  EXPECT_TRUE(ads->Image->activeSelf());
  ads->OpenStoreLink();
  EXPECT_EQ(device().openedAddresses(), std::vector<std::string>{store});
  // The log writes a line break as the four characters \x0a, which keeps a reply of several lines
  // in one entry. The loop below checks that no logged line contains a real break.
  EXPECT_TRUE(log.Contains(qb::LogLevel::Error, "{\\x0a  \"unity_ads\""));
  for (const qb::LogLine& line : log.Lines()) EXPECT_EQ(line.text.find('\n'), std::string::npos) << line.text;
}

TEST_F(CustomAdsTest, AnOfflineStartSaysNothingAndShowsNothing) {
  Up();
  GameSettings::Current().promoBase = ClosedAddress("");
  // Capturing begins after the services are up, so their own start-up lines are not taken for the
  // promotion's.
  qb::LogCapture quiet;
  CustomAds* ads = MakePanel();
  RunRoutine(ads);
  EXPECT_FALSE(ads->custom_ad->activeSelf());
  // Debug lines are allowed even offline. A line at another level fails the test.
  for (const qb::LogLine& line : quiet.Lines())
    EXPECT_EQ(line.level, qb::LogLevel::Debug) << "a line from the promotion: " << line.text;
  EXPECT_EQ(server.Count("media"), 0);
}

TEST_F(CustomAdsTest, RepliesItCannotUseEndWithAnErrorAndNoPanel) {
  struct Case {
    const char* name;
    std::string reply;
    const char* error;
  };
  const std::string base = "http://127.0.0.1:1";
  // The rows go from text that is no JSON to valid JSON with one field missing. The 200 nested
  // brackets exceed the limit of 64, and the string of 17 << 20 characters, about 17.8 million, is
  // refused although it is well formed. The last row does have a picture address, which shows that
  // a video entry does not fall back on it.
  const Case cases[] = {
      {"not JSON", "<html>sorry</html>", "the reply cannot be read"},
      {"too deep", std::string(200, '[') + std::string(200, ']'), "nested deeper than 64"},
      {"huge", "\"" + std::string(17u << 20, 'x') + "\"", "the reply cannot be read"},
      {"no list", R"({"ads":[]})", "no \"unity_ads\""},
      {"empty list", R"({"unity_ads":[]})", "no \"unity_ads\""},
      {"list of texts", R"({"unity_ads":["image"]})", "no \"unity_ads\""},
      {"no priority", R"({"unity_ads":[{"image_preview":"x"}]})", "no \"preview_priority\""},
      {"no picture address", R"({"unity_ads":[{"preview_priority":"image"}]})", "no \"image_preview\""},
      {"no video address", R"({"unity_ads":[{"preview_priority":"video","image_preview":"x"}]})",
       "no \"video_preview\""},
  };
  Up();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qb::LogCapture caseLog;
    // The reply is replaced before the panel is made, so each routine fetches the one for its own
    // case.
    server.SetPromo(c.reply);
    CustomAds* ads = MakePanel();
    RunRoutine(ads);
    EXPECT_FALSE(ads->custom_ad->activeSelf());
    EXPECT_TRUE(caseLog.Contains(qb::LogLevel::Error, c.error));
    qb::Destroy(ads->gameObject());
    Frames(1);
  }
  // The count covers the whole table: in each case the routine stopped before it asked for any
  // media.
  EXPECT_EQ(server.Count("media"), 0);
}

TEST_F(CustomAdsTest, AnErrorStatusIsReadLikeAnyReply) {
  server.SetMedia("promo.jpg", Jpeg(8, 8));
  // The body is usable and only the status says failure, so showing the panel proves that the
  // status does not stop the reply from being read.
  server.SetPromo(R"({"unity_ads":[)" + Entry("image", server.Base(), store) + "]}", 500);
  Up();
  CustomAds* ads = MakePanel();
  RunRoutine(ads);
  EXPECT_TRUE(ads->custom_ad->activeSelf());
}

TEST_F(CustomAdsTest, WhatTheDownloadBringsIsUsedUnchecked) {
  // No picture at all (404 with an empty body), and a store link that is no web address.
  server.SetPromo(R"({"unity_ads":[{"preview_priority":"image","image_preview":")" + server.Base() +
                  R"(/media/missing.jpg","preview_store_link":"file:///etc/passwd"}]})");
  // The old content makes the later check meaningful: the file is empty afterwards only if the
  // routine really rewrote it.
  std::ofstream(ImageFile()) << "left from an earlier run";
  Up();
  CustomAds* ads = MakePanel();
  RunRoutine(ads);
  ASSERT_TRUE(ads->custom_ad->activeSelf());
  EXPECT_EQ(ReadAll(ImageFile()), "") << "rewritten with what arrived: nothing";
  auto sprite = ads->Image->GetComponent<qb::Image>()->sprite;
  ASSERT_TRUE(sprite);
  // An empty file cannot be decoded, so the texture keeps its initial 140 by 190 size and the
  // sprite is made from it all the same.
  EXPECT_EQ(sprite->texture->width(), 140) << "the texture as made, the decode having failed";
  EXPECT_EQ(sprite->texture->height(), 190);
  // The link has the file scheme, so the call leaves the list of opened addresses empty.
  ads->OpenStoreLink();
  EXPECT_TRUE(device().openedAddresses().empty()) << "only http and https addresses are opened";
}

TEST_F(CustomAdsTest, WithoutAStoreLinkTheClicksOnlyLog) {
  server.SetMedia("promo.jpg", Jpeg(8, 8));
  // The entry has all that showing the picture needs and lacks only the store link, so the panel
  // appears and the missing link matters only to the click.
  server.SetPromo(R"({"unity_ads":[{"preview_priority":"image","image_preview":")" + server.Base() +
                  R"(/media/promo.jpg"}]})");
  Up();
  CustomAds* ads = MakePanel();
  RunRoutine(ads);
  ASSERT_TRUE(ads->custom_ad->activeSelf());
  ads->download_butn->GetComponent<qb::Button>()->onClick.Invoke();
  EXPECT_TRUE(log.Contains(qb::LogLevel::Error, "no \"preview_store_link\""));
  EXPECT_TRUE(device().openedAddresses().empty());
}

TEST_F(CustomAdsTest, AFolderItCannotWriteEndsWithAnError) {
  server.SetMedia("promo.jpg", Jpeg(8, 8));
  server.SetPromo(R"({"unity_ads":[)" + Entry("image", server.Base(), store) + "]}");
  // A directory of the same name cannot be replaced by the downloaded file, so saving fails after
  // the download and the panel stays hidden.
  std::filesystem::create_directory(ImageFile());  // a folder where the file should go
  Up();
  CustomAds* ads = MakePanel();
  RunRoutine(ads);
  EXPECT_FALSE(ads->custom_ad->activeSelf());
  EXPECT_TRUE(log.Contains(qb::LogLevel::Error, "promotion: cannot write"));
}

TEST_F(CustomAdsTest, ALinkInPlaceOfAMediaFileIsReplacedNotWrittenThrough) {
  struct Case {
    const char* priority;
    std::string file;
    std::string bytes;
  };
  // Both kinds of media are tried, since each has its own file name. The video bytes are plain
  // text, which is enough because only the saving and the display are checked.
  const Case cases[] = {{"image", ImageFile(), Jpeg(8, 8)}, {"video", VideoFile(), "the promotion's video bytes"}};
  server.SetMedia("promo.jpg", cases[0].bytes);
  server.SetMedia("promo.mp4", cases[1].bytes);
  Up();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.priority);
    const std::string outside = dataDir.Sub(std::string("outside-") + c.priority);
    std::ofstream(outside) << "not the game's";
    // Opening the path for writing in the usual way would follow the link and overwrite the file
    // outside. The checks below require that file to keep its text while the new bytes stand at
    // the path itself.
    std::filesystem::create_symlink(outside, c.file);
    server.SetPromo(R"({"unity_ads":[)" + Entry(c.priority, server.Base(), store) + "]}");
    CustomAds* ads = MakePanel();
    RunRoutine(ads);
    EXPECT_TRUE(ads->custom_ad->activeSelf());
    EXPECT_EQ(ReadAll(outside), "not the game's") << "the link's target is untouched";
    // symlink_status looks at the path without following it. The plain status call would report
    // the target, a regular file, and the check would pass even with the link still there.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(c.file))) << "the link is replaced";
    EXPECT_EQ(ReadAll(c.file), c.bytes);
    // A name containing ".part-" would be a temporary file left behind by the saving, so none may
    // remain once the routine has ended.
    for (const auto& entry : std::filesystem::directory_iterator(dataDir.dir()))
      EXPECT_EQ(entry.path().string().find(".part-"), std::string::npos) << "no half-written file is left";
    qb::Destroy(ads->gameObject());
    Frames(1);
  }
}
