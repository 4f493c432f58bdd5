// The generated sprites: cached by their parameters, antialiased edges, and shapes that are there.
#include <gtest/gtest.h>

#include <set>

#include "platform/ui/Shapes.h"

namespace qb {
namespace {

// Pixels are four bytes each in rows without padding, alpha last: (3, 3) in a 64 wide texture is
// byte (3 * 64 + 3) * 4 + 3 = 783. x and y must lie inside the texture, as nothing here checks
// them.
uint8_t AlphaAt(const Sprite& s, int x, int y) {
  const Texture& t = *s.texture;
  return t.pixels()[(static_cast<size_t>(y) * t.width() + x) * 4 + 3];
}
// The pointer leads into the texture's own pixels, so the sprite has to stay alive while it is
// read.
const uint8_t* PixelAt(const Sprite& s, int x, int y) {
  const Texture& t = *s.texture;
  return &t.pixels()[(static_cast<size_t>(y) * t.width() + x) * 4];
}

TEST(ShapesTest, TheSameParametersGiveTheSameSprite) {
  // What is compared is the handle, not the pixels: equal means the very same cached sprite.
  EXPECT_EQ(Shapes::Disc(64), Shapes::Disc(64));
  EXPECT_NE(Shapes::Disc(64), Shapes::Disc(65));
  EXPECT_EQ(Shapes::Ring(128, 10), Shapes::Ring(128, 10));
  EXPECT_NE(Shapes::Ring(128, 10), Shapes::Ring(128, 12));
  EXPECT_EQ(Shapes::RoundedRect(24, 4), Shapes::RoundedRect(24, 4));
  RoundedRectDef tinted;
  tinted.borderColor = Color(1, 0, 0);
  tinted.border = 4;
  tinted.radius = 24;
  // The same 24 and 4 as in the plain call, so a key made of the sizes alone would mix the two up.
  EXPECT_NE(Shapes::RoundedRect(tinted), Shapes::RoundedRect(24, 4)) << "colours are part of the key";
  auto dot = [](sdf::P p) { return sdf::Circle(p, {0.5f, 0.5f}, 0.2f); };
  // All three checks pass the same function, so only the size and then the name can tell the
  // sprites apart.
  EXPECT_EQ(Shapes::Drawn("dot", 64, dot), Shapes::Drawn("dot", 64, dot));
  EXPECT_NE(Shapes::Drawn("dot", 64, dot), Shapes::Drawn("dot", 32, dot));
  EXPECT_NE(Shapes::Drawn("dot", 64, dot), Shapes::Drawn("spot", 64, dot));
}

TEST(ShapesTest, ADiscIsSolidInsideClearOutsideAndSoftAtTheEdge) {
  auto disc = Shapes::Disc(64);
  ASSERT_EQ(disc->texture->width(), 64);
  EXPECT_EQ(AlphaAt(*disc, 32, 32), 255);
  EXPECT_EQ(AlphaAt(*disc, 0, 0), 0);
  // The middle of pixel (3, 3) is 28.5 * 1.41 = 40.3 pixels from the centre, well past a radius of
  // 32.
  EXPECT_EQ(AlphaAt(*disc, 3, 3), 0);
  // Around the rim (some 190 pixels long) coverage is partial: antialiased, not stepped.
  int partial = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      uint8_t a = AlphaAt(*disc, x, y);
      // The comparison adds 1 or 0. Fully clear and fully solid pixels are both left out.
      partial += a > 0 && a < 255;
    }
  EXPECT_GT(partial, 100);
  // Premultiplied white: the colour channels follow alpha.
  const uint8_t* edge = PixelAt(*disc, 10, 10);
  // Pixel (10, 10) is about 30.4 pixels from the centre, close to the rim. With white, red equals
  // alpha at whatever coverage it has.
  EXPECT_EQ(edge[0], edge[3]);
}

TEST(ShapesTest, ARingIsHollow) {
  auto ring = Shapes::Ring(100, 10);
  EXPECT_EQ(AlphaAt(*ring, 50, 50), 0);
  EXPECT_EQ(AlphaAt(*ring, 50, 5), 255) << "on the band, 1 to 11 pixels in from the edge";
  // 20 pixels in is past the inner rim at 11, so the hole has begun.
  EXPECT_EQ(AlphaAt(*ring, 50, 20), 0);
}

TEST(ShapesTest, ARoundedRectIsANineSliceWithRoundCorners) {
  auto panel = Shapes::RoundedRect(16);
  const Texture& t = *panel->texture;
  EXPECT_EQ(t.width(), t.height());
  // The border must pass 16, so with one on either side the texture has to be wider than 32
  // pixels.
  EXPECT_GT(panel->border.x, 16) << "the corner piece holds the whole curve";
  EXPECT_EQ(panel->border.x, panel->border.w);
  EXPECT_LT(panel->border.x * 2, t.width()) << "a middle is left to stretch";
  EXPECT_EQ(AlphaAt(*panel, 0, 0), 0) << "the corner is cut";
  EXPECT_EQ(AlphaAt(*panel, t.width() / 2, 0), 255) << "the straight edge runs to the texture's edge";
  EXPECT_EQ(AlphaAt(*panel, t.width() / 2, t.height() / 2), 255);

  RoundedRectDef frame;
  frame.radius = 16;
  frame.border = 4;
  frame.fill = Color::clear();
  frame.borderColor = Color(1, 0, 0);
  auto outline = Shapes::RoundedRect(frame);
  int mid = outline->texture->width() / 2;
  EXPECT_EQ(AlphaAt(*outline, mid, mid), 0) << "an outline only";
  // Row 1 lies within the 4 pixel border. Its alpha is full, so premultiplying leaves the red as
  // it was given.
  const uint8_t* band = PixelAt(*outline, mid, 1);
  EXPECT_EQ(band[3], 255);
  EXPECT_EQ(band[0], 255);
  EXPECT_EQ(band[1], 0);
}

TEST(ShapesTest, AStarHasPointsAndNotches) {
  auto star = Shapes::Star(100);
  EXPECT_EQ(AlphaAt(*star, 50, 55), 255);
  // Only some coverage is asked for here, since a tip is narrow and may not fill a pixel.
  EXPECT_GT(AlphaAt(*star, 50, 10), 0) << "the top point";
  EXPECT_EQ(AlphaAt(*star, 20, 15), 0) << "between the top point and the upper left one";
}

TEST(ShapesTest, AGlowFadesOutFromItsMiddle) {
  auto glow = Shapes::Glow(64);
  // One more than the largest alpha, so the first sample passes whatever it is.
  int previous = 256;
  for (int x = 32; x < 64; x += 4) {
    int a = AlphaAt(*glow, x, 32);
    // Equal neighbours are allowed, so the fade may have flat stretches but may never rise. The
    // samples end at x = 60, and the last column is checked on its own below.
    EXPECT_LE(a, previous);
    previous = a;
  }
  EXPECT_GT(AlphaAt(*glow, 32, 32), 240);
  EXPECT_EQ(AlphaAt(*glow, 63, 32), 0);
}

TEST(ShapesTest, ADrawnShapeFollowsItsDistanceOnTheUnitSquare) {
  // A disc of radius 0.25 left of the centre: solid there, clear to the right and in the corners.
  auto s = Shapes::Drawn("left-dot", 64, [](sdf::P p) { return sdf::Circle(p, {0.3f, 0.5f}, 0.25f); });
  ASSERT_EQ(s->texture->width(), 64);
  ASSERT_EQ(s->texture->height(), 64);
  EXPECT_EQ(AlphaAt(*s, 19, 32), 255);
  EXPECT_EQ(AlphaAt(*s, 50, 32), 0);
  EXPECT_EQ(AlphaAt(*s, 0, 0), 0);
  const uint8_t* inside = PixelAt(*s, 19, 32);
  EXPECT_EQ(inside[0], 255) << "white, for tinting";
  int edge = AlphaAt(*s, 35, 32);  // 0.55 of the width: right at the rim
  // The rim is at 0.55 * 64 = 35.2, so it crosses pixel 35, which spans 35 to 36.
  EXPECT_GT(edge, 0);
  EXPECT_LT(edge, 255);
}

}  // namespace
}  // namespace qb
