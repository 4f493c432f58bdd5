// The UI on screen: a settings-style panel drawn offscreen through the GL renderer (read back and
// saved as ui_panel.png in the build folder), and the UI joining a RenderSystem as its overlay.
#include <cstdlib>
#include <memory>

#include "PanelOnScreen.h"
#include "UiFixture.h"
#include "platform/log/Log.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/Png.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/ui/Shapes.h"
#include "platform/ui/Text.h"

namespace qb::uitest {
namespace {

// A white pictogram drawn through Shapes::Drawn: a bar, tilted by the name's length.
std::shared_ptr<Sprite> Pictogram(const std::string& name) {
  float lean = 0.05f * static_cast<float>(name.size() % 5);
  return Shapes::Drawn(name, 128, [lean](sdf::P p) {
    return sdf::Segment(p, {0.3f, 0.5f + lean}, {0.7f, 0.5f - lean}, 0.1f);
  });
}

TEST_F(PanelOnScreenTest, ASettingsPanelLooksTheWayItIsLaidOut) {
  Transform* root = canvasObject->transform();
  // A dimmed backdrop at half alpha through a group, the panel on it.
  GameObject* dim = GameObject::Create("Dim", root);
  dim->AddComponent<RectTransform>()->Stretch();
  dim->AddComponent<Image>()->color = Color(0, 0, 0, 1);
  dim->AddComponent<CanvasGroup>()->alpha = 0.5f;

  RoundedRectDef look;
  look.radius = 40;
  look.border = 6;
  look.borderColor = Color::Hex(0x3a2f6b);
  Image* panel = Img("Panel", root, {0, 0}, {860, 1000}, Shapes::RoundedRect(look), Color::white());
  panel->type = Image::Type::Sliced;

  auto* title = Element("Title", panel->transform(), {0, 380}, {700, 140})->AddComponent<Text>();
  title->text = "SETTINGS";
  title->fontSize = 90;
  title->bold = true;
  title->alignment = TextAnchor::MiddleCenter;
  title->color = Color::Hex(0x3a2f6b);

  // Two round toggles with icons, a countdown ring at 60 %, a progress bar at 40 %, a star.
  Img("SoundDisc", panel->transform(), {-180, 150}, {220, 220}, Shapes::Disc(128), Color::Hex(0x2ecc71));
  Img("SoundIcon", panel->transform(), {-180, 150}, {150, 150}, Pictogram("test-speaker"), Color::white());
  Img("VibeDisc", panel->transform(), {180, 150}, {220, 220}, Shapes::Disc(128), Color::Hex(0xe74c3c));
  Img("VibeIcon", panel->transform(), {180, 150}, {150, 150}, Pictogram("test-phone"), Color::white());

  Image* ring = Img("Ring", panel->transform(), {-200, -180}, {260, 260}, Shapes::Ring(256, 40), Color::Hex(0xf39c12));
  ring->type = Image::Type::Filled;
  ring->fillMethod = Image::FillMethod::Radial360;
  ring->fillOrigin = Image::kRadialTop;
  ring->fillAmount = 0.6f;
  auto* number = Element("Number", ring->transform(), {0, 0}, {200, 200})->AddComponent<Text>();
  number->text = "6";
  number->fontSize = 110;
  number->bold = true;
  number->alignment = TextAnchor::MiddleCenter;
  number->color = Color::Hex(0xf39c12);
  Img("Star", panel->transform(), {200, -180}, {240, 240}, Shapes::Star(128), Color::Hex(0xf1c40f));

  Img("BarBack", panel->transform(), {0, -400}, {700, 60}, Shapes::RoundedRect(12), Color(0.85f, 0.85f, 0.9f))->type =
      Image::Type::Sliced;
  Image* bar = Img("Bar", panel->transform(), {0, -400}, {700, 60}, nullptr, Color::Hex(0x3498db));
  bar->type = Image::Type::Filled;
  bar->fillMethod = Image::FillMethod::Horizontal;
  bar->fillAmount = 0.4f;

  Draw();
  std::string path = std::string(QUEMBLY_TEST_BINARY_DIR) + "/ui_panel.png";
  EXPECT_TRUE(WritePng(path, width_, static_cast<int>(pixels_.size() / 4 / width_), pixels_));

  // Behind the half-alpha backdrop the sky is darkened to half.
  Rgb outside = At({500, 900});
  EXPECT_NEAR(outside.r, 0x8f / 2, 12);
  EXPECT_NEAR(outside.b, 0xf4 / 2, 12);
  // The panel is white, its rounded corner shows the backdrop, its border the ink colour.
  Rgb inside = At({0, 250});
  EXPECT_GT(inside.r, 245);
  EXPECT_GT(inside.b, 245);
  Rgb corner = At({-428, 498});
  EXPECT_LT(corner.r, 100) << "the corner is cut round";
  Rgb border = At({0, 497});
  EXPECT_LT(border.g, 120);
  EXPECT_GT(border.b, border.g);
  // The toggles: green and red discs with white pictograms on them.
  Rgb green = At({-180, 150 - 95});
  EXPECT_GT(green.g, 150);
  EXPECT_LT(green.r, 100);
  // The ring is filled clockwise from the top through 60 %: its right side is drawn, the upper
  // left quarter is not.
  Rgb ringRight = At({-200 + 110, -180});
  EXPECT_GT(ringRight.r, 200);
  EXPECT_LT(ringRight.b, 100);
  Rgb ringUpperLeft = At({-200 - 78, -180 + 78});
  EXPECT_GT(ringUpperLeft.b, 200) << "still the white panel";
  // The bar: blue over its first 40 %, the pale track after.
  Rgb barStart = At({-300, -400});
  EXPECT_GT(barStart.b, 180);
  EXPECT_LT(barStart.r, 100);
  Rgb barEnd = At({300, -400});
  EXPECT_GT(barEnd.r, 190);
  if (Text::FontAvailable()) {
    // The title's glyphs darken some of its rect.
    int inked = 0;
    for (float x = -300; x <= 300; x += 4) {
      Rgb p = At({x, 380});
      inked += p.r < 150;
    }
    EXPECT_GT(inked, 10);
  }
}

TEST(UiOverRenderSystem, TheUiJoinsTheRenderSystemAndLeavesItQuietly) {
  Engine engine;
  NullRenderer renderer;
  RenderSystem rs(engine, renderer);
  {
    UiSystem ui(engine);
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* box = GameObject::Create("Box", canvas->transform());
    box->AddComponent<RectTransform>();
    box->AddComponent<Image>();
    engine.RunFrames(2);
    EXPECT_EQ(rs.frame().ui.size(), 1u);
    engine.RunFrames(1);
    EXPECT_EQ(rs.frame().ui.size(), 1u) << "added once, not once a frame";
  }
  engine.RunFrames(1);
  EXPECT_TRUE(rs.frame().ui.empty()) << "a UiSystem that is gone draws nothing";
}

TEST(UiOverRenderSystem, AUiMadeBeforeTheRenderSystemFindsItAtItsFirstFrame) {
  Engine engine;
  UiSystem ui(engine);
  NullRenderer renderer;
  RenderSystem rs(engine, renderer);
  GameObject* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<Canvas>();
  GameObject::Create("Box", canvas->transform())->AddComponent<Image>();
  engine.RunFrames(1);
  EXPECT_EQ(rs.frame().ui.size(), 1u);
}

}  // namespace
}  // namespace qb::uitest
