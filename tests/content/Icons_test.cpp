// The game's pictograms: each one drawn, distinct from the others, with the holes that make it,
// and shown on a button on screen (saved as ui_icons.png in the build folder).
#include "content/Icons.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/render/Png.h"
#include "platform/render/Texture.h"
#include "platform/ui/PanelOnScreen.h"
#include "platform/ui/Shapes.h"

namespace quembly::content {
namespace {

using namespace qb;
using qb::uitest::PanelOnScreenTest;
using qb::uitest::Rgb;

// Each pixel is four bytes with alpha last, so (32, 39) in a 64-wide texture reads byte (39 * 64 +
// 32) * 4 + 3 = 10115. Nothing here checks the range; callers keep x and y inside the texture.
uint8_t AlphaAt(const Sprite& s, int x, int y) {
  const Texture& t = *s.texture;
  return t.pixels()[(static_cast<size_t>(y) * t.width() + x) * 4 + 3];
}

TEST(IconsTest, TheSameIconAndSizeGiveTheSameSprite) {
  // The returned handles are compared, not the pixels, so asking twice must yield one shared
  // sprite.
  EXPECT_EQ(IconSprite(Icon::Gear, 64), IconSprite(Icon::Gear, 64));
  EXPECT_NE(IconSprite(Icon::Gear, 64), IconSprite(Icon::Lock, 64));
  EXPECT_NE(IconSprite(Icon::Gear, 64), IconSprite(Icon::Gear, 32));
}

TEST(IconsTest, EveryIconIsADistinctPictogram) {
  const Icon icons[] = {Icon::Play,  Icon::Gear,  Icon::SpeakerOn, Icon::SpeakerOff, Icon::Vibration, Icon::Lock,
                        Icon::Check, Icon::Arrow, Icon::Close,     Icon::Share,      Icon::Home,      Icon::Shirt};
  std::set<std::vector<uint8_t>> seen;
  for (Icon icon : icons) {
    SCOPED_TRACE(IconName(icon));
    auto s = IconSprite(icon, 64);
    // The loops and limits below assume 64 columns; another width would make them sample the wrong
    // area.
    ASSERT_EQ(s->texture->width(), 64);
    int solid = 0, clear = 0;
    std::vector<uint8_t> alpha;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        uint8_t a = AlphaAt(*s, x, y);
        // Each comparison adds 0 or 1. Half-transparent edge pixels count in neither total.
        solid += a == 255;
        clear += a == 0;
        alpha.push_back(a);
      }
    // Something drawn, with room around it.
    EXPECT_GT(solid, 64 * 64 / 14);
    // Integer arithmetic: of 4096 pixels, 293 to 2729 may be solid, and at least 1025 must be
    // clear.
    EXPECT_LT(solid, 64 * 64 * 2 / 3);
    EXPECT_GT(clear, 64 * 64 / 4);
    EXPECT_EQ(AlphaAt(*s, 0, 0), 0) << "the corners stay clear";
    // Only an identical alpha mask fails here; a single differing pixel is enough to pass, and
    // colour is ignored.
    EXPECT_TRUE(seen.insert(alpha).second) << "looks like another icon";
  }
  // Holes that make the shape: the gear's axle, the lock's keyhole, the house's door.
  EXPECT_EQ(AlphaAt(*IconSprite(Icon::Gear, 64), 32, 32), 0);
  EXPECT_EQ(AlphaAt(*IconSprite(Icon::Lock, 64), 32, 39), 0);
  EXPECT_EQ(AlphaAt(*IconSprite(Icon::Home, 64), 32, 50), 0);
  // A solid point beside the door shows that the clear one is a hole in a filled wall.
  EXPECT_EQ(AlphaAt(*IconSprite(Icon::Home, 64), 20, 40), 255);
}

using IconsOnScreen = PanelOnScreenTest;

TEST_F(IconsOnScreen, EveryIconShowsOnAButton) {
  const Icon icons[] = {Icon::Play,  Icon::Gear,  Icon::SpeakerOn, Icon::SpeakerOff, Icon::Vibration, Icon::Lock,
                        Icon::Check, Icon::Arrow, Icon::Close,     Icon::Share,      Icon::Home,      Icon::Shirt};
  Transform* root = canvasObject->transform();
  std::vector<Vector2> centres;
  for (int i = 0; i < 12; ++i) {
    // Three columns, filled row by row: i = 7 is column 1, row 2, so (0, 0). The 300 step leaves
    // 60 between buttons 240 wide.
    Vector2 at{-300.0f + 300.0f * static_cast<float>(i % 3), 600.0f - 300.0f * static_cast<float>(i / 3)};
    Image* button = Img("Button", root, at, {240, 240}, Shapes::RoundedRect(48), Color::Hex(0x34495e));
    button->type = Image::Type::Sliced;
    Img("Icon", button->transform(), {0, 0}, {180, 180}, IconSprite(icons[i]), Color::white());
    centres.push_back(at);
  }
  Draw();
  std::string path = std::string(QUEMBLY_TEST_BINARY_DIR) + "/ui_icons.png";
  EXPECT_TRUE(WritePng(path, width_, static_cast<int>(pixels_.size() / 4 / width_), pixels_));
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(IconName(icons[i]));
    int white = 0, dark = 0;
    // The samples span the icon's 180 units exactly: 31 by 31, or 961 points per button.
    for (float y = -90; y <= 90; y += 6)
      for (float x = -90; x <= 90; x += 6) {
        Rgb p = At(centres[i] + Vector2(x, y));
        white += p.r > 220 && p.g > 220 && p.b > 220;
        // Red alone tells the button apart: its 0x34 is 52, while white is near 255. Blended edges
        // may count as neither.
        dark += p.r < 80;
      }
    EXPECT_GT(white, 40) << "the pictogram";
    EXPECT_GT(dark, 200) << "the button around it";
  }
}

}  // namespace
}  // namespace quembly::content
