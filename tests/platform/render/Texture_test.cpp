/*
 * Checks how a texture takes in raw bytes, painted pictures, SDL surfaces and image files, and
 * what it holds afterwards. Whatever the source, the result is read back through pixels() as RGBA
 * bytes, four to a pixel, multiplied by alpha unless the definition turns that off. The version
 * tells when a new upload is due: SetPixels raises it, while repainting a dropped picture does
 * not. A load that fails gives null and a line in the log.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include <SDL2/SDL.h>

#include "platform/log/Log.h"
#include "platform/render/Png.h"
#include "platform/render/Texture.h"

namespace qb {
namespace {

TEST(TextureTest, PixelsAreKeptPremultiplied) {
  // The same colour twice, opaque and at alpha 128. The opaque one is unchanged; the other becomes
  // 200 * 128 / 255 = 100, then 50 and 25, with alpha itself kept.
  auto t = Texture::FromPixels(2, 1, {200, 100, 50, 255, 200, 100, 50, 128});
  const auto& p = t->pixels();
  EXPECT_EQ(p[0], 200);
  EXPECT_EQ(p[4], 100);
  EXPECT_EQ(p[5], 50);
  EXPECT_EQ(p[6], 25);
  EXPECT_EQ(p[7], 128);

  TextureDef already;
  // For pixels that were multiplied before they came: a second pass would darken them, so the
  // bytes stay as given.
  already.premultiplyAlpha = false;
  auto kept = Texture::FromPixels(1, 1, {200, 100, 50, 128}, already);
  EXPECT_EQ(kept->pixels()[0], 200);
}

TEST(TextureTest, SetPixelsReplacesTheImageAndAsksForAnUpload) {
  auto t = Texture::Solid(1, 2, 3);
  uint64_t v = t->version();
  t->SetPixels(2, 2, std::vector<uint8_t>(16, 255));
  EXPECT_EQ(t->width(), 2);
  EXPECT_EQ(t->height(), 2);
  EXPECT_GT(t->version(), v);
}

TEST(TextureTest, APaintedTexturePaintsOnTheFirstReadAndAgainAfterItsPixelsWentOrNotAfterSetPixels) {
  int paints = 0;
  // The callback returns straight alpha and counts its calls by reference, so the checks below can
  // tell a repaint from a read of held pixels.
  auto t = Texture::Painted(2, 1, [&paints] {
    ++paints;
    return std::vector<uint8_t>{200, 100, 50, 255, 200, 100, 50, 128};
  });
  EXPECT_EQ(t->width(), 2);
  EXPECT_EQ(t->height(), 1);
  EXPECT_TRUE(t->painted());
  EXPECT_FALSE(t->holdsPixels());
  EXPECT_EQ(paints, 0);
  EXPECT_EQ(t->pixels(), (std::vector<uint8_t>{200, 100, 50, 255, 100, 50, 25, 128})) << "premultiplied as any";
  EXPECT_EQ(t->pixels().size(), 8u);
  EXPECT_EQ(paints, 1) << "painted once, then held";
  uint64_t v = t->version();
  // Lets the pixels go, as the callback can make them again; the next pixels() does so.
  t->DropPainted();
  EXPECT_FALSE(t->holdsPixels());
  EXPECT_EQ(t->pixels()[6], 25);
  EXPECT_EQ(paints, 2);
  EXPECT_EQ(t->version(), v) << "painted again, it is the same picture: no new upload";
  t->DropPainted();
  t->Paint();
  EXPECT_TRUE(t->holdsPixels()) << "painted ahead, on the caller's thread";
  t->Paint();
  EXPECT_EQ(t->pixels()[6], 25);
  EXPECT_EQ(paints, 3) << "painting ahead a picture held paints nothing more";

  // From here on it is an ordinary texture: the callback is not called again, and the count stays
  // at 3.
  t->SetPixels(1, 1, {1, 2, 3, 255});
  EXPECT_FALSE(t->painted());
  t->DropPainted();
  EXPECT_TRUE(t->holdsPixels()) << "pixels given by SetPixels cannot be painted again, so they stay";
  EXPECT_EQ(t->pixels(), (std::vector<uint8_t>{1, 2, 3, 255}));
  EXPECT_EQ(paints, 3);

  auto plain = Texture::Solid(1, 2, 3);
  plain->DropPainted();
  EXPECT_EQ(plain->pixels(), (std::vector<uint8_t>{1, 2, 3, 255}));
}

TEST(TextureTest, SurfacesOfAnyFormatBecomeRgbaRowsTopFirst) {
  // A 2 x 2 BGRA surface with a padded pitch, the way SDL_ttf and decoders hand them over.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_BGRA32);
  ASSERT_NE(s, nullptr);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 255));
  SDL_Rect topLeft{0, 0, 1, 1}, bottomRight{1, 1, 1, 1};
  SDL_FillRect(s, &topLeft, SDL_MapRGBA(s->format, 255, 0, 0, 255));
  SDL_FillRect(s, &bottomRight, SDL_MapRGBA(s->format, 0, 0, 255, 255));
  auto t = Texture::FromSurface(s);
  // Freed before the pixels are read, so the texture must have its own copy by now.
  SDL_FreeSurface(s);
  ASSERT_NE(t, nullptr);
  const auto& p = t->pixels();
  EXPECT_EQ(std::vector<uint8_t>(p.begin(), p.begin() + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
  // Pixel (1, 1) is the fourth of four, so it starts at byte 3 * 4 = 12.
  EXPECT_EQ(std::vector<uint8_t>(p.begin() + 12, p.end()), (std::vector<uint8_t>{0, 0, 255, 255}));
}

TEST(TextureTest, PngWrittenIsDecodedBackToTheSamePixels) {
  // All four pixels are opaque, so premultiplying on load changes nothing and the bytes can be
  // compared exactly.
  std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255};
  std::string path = std::string(QUEMBLY_TEST_BINARY_DIR) + "/render_texture_test.png";
  ASSERT_TRUE(WritePng(path, 2, 2, rgba));
  auto fromFile = Texture::FromFile(path);
  ASSERT_NE(fromFile, nullptr);
  EXPECT_EQ(fromFile->pixels(), rgba);

  std::ifstream in(path, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto fromBytes = Texture::FromEncoded(bytes.data(), bytes.size());
  ASSERT_NE(fromBytes, nullptr);
  EXPECT_EQ(fromBytes->width(), 2);
  EXPECT_EQ(fromBytes->pixels(), rgba);
  std::remove(path.c_str());
}

TEST(TextureTest, BadInputIsLoggedAndGivesNoTexture) {
  LogCapture log;
  const char junk[] = "not an image at all";
  EXPECT_EQ(Texture::FromEncoded(junk, sizeof junk), nullptr);
  EXPECT_EQ(Texture::FromEncoded(nullptr, 0), nullptr);
  EXPECT_EQ(Texture::FromFile("/nonexistent/picture.png"), nullptr);
  EXPECT_EQ(Texture::FromSurface(nullptr), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "/nonexistent/picture.png"));
  EXPECT_GE(log.Count("Texture:"), 4);
  // A 3 x 3 image needs 36 bytes and gets 3, so it is refused for its size. The next call has the
  // right 4 bytes and fails on its path alone.
  EXPECT_FALSE(WritePng(std::string(QUEMBLY_TEST_BINARY_DIR) + "/render_bad.png", 3, 3, {1, 2, 3}));
  EXPECT_FALSE(WritePng("/nonexistent/dir/shot.png", 1, 1, {1, 2, 3, 4}));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "/nonexistent/dir/shot.png"));
}

}  // namespace
}  // namespace qb
