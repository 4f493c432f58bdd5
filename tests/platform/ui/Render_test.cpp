// The UI on screen: a settings-style panel drawn offscreen through the GL renderer (read back and
// saved as ui_panel.png in the build folder), and the UI joining a RenderSystem as its overlay.
#include <cstdlib>
#include <memory>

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

struct Rgb {
  int r, g, b;
};

class PanelOnScreenTest : public UiTest {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WindowDef def;
    def.width = 540;
    def.height = 960;
    def.offscreen = true;
    def.vsync = false;
    def.msaaSamples = 0;
    window_ = Window::Create(def).release();
    if (window_) renderer_ = GlRenderer::Create().release();
  }
  static void TearDownTestSuite() {
    delete renderer_;
    renderer_ = nullptr;
    delete window_;
    window_ = nullptr;
  }
  void SetUp() override {
    if (!window_) GTEST_SKIP() << "no OpenGL ES 3.0 context can be created here (SDL offscreen/EGL)";
    ASSERT_NE(renderer_, nullptr);
    engine.SetScreenSize(window_->drawableWidth(), window_->drawableHeight());
  }

  Image* Img(const std::string& name, Transform* parent, Vector2 at, Vector2 size, std::shared_ptr<Sprite> sprite,
             Color color) {
    Image* i = Element(name, parent, at, size)->AddComponent<Image>();
    i->sprite = std::move(sprite);
    i->color = color;
    return i;
  }

  // Draws the UI over a plain background and reads the pixels back.
  void Draw() {
    RenderFrame frame;
    frame.width = window_->drawableWidth();
    frame.height = window_->drawableHeight();
    frame.background = Color::Hex(0x8fd3f4);
    ui.Collect(frame);
    renderer_->BeginFrame();
    renderer_->Render(frame);
    pixels_ = window_->ReadPixels();
    window_->Swap();
    width_ = frame.width;
  }
  // The pixel at a point in canvas units from the screen's centre.
  Rgb At(Vector2 units) const {
    Vector2 p = ScreenAt(units);
    int x = static_cast<int>(p.x);
    int y = static_cast<int>(static_cast<float>(Screen::height()) - p.y);  // rows top first
    const uint8_t* px = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {px[0], px[1], px[2]};
  }

  static Window* window_;
  static GlRenderer* renderer_;
  std::vector<uint8_t> pixels_;
  int width_ = 0;
};
Window* PanelOnScreenTest::window_ = nullptr;
GlRenderer* PanelOnScreenTest::renderer_ = nullptr;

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
  Img("SoundIcon", panel->transform(), {-180, 150}, {150, 150}, Shapes::IconSprite(Icon::SpeakerOn), Color::white());
  Img("VibeDisc", panel->transform(), {180, 150}, {220, 220}, Shapes::Disc(128), Color::Hex(0xe74c3c));
  Img("VibeIcon", panel->transform(), {180, 150}, {150, 150}, Shapes::IconSprite(Icon::Vibration), Color::white());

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

  Img("BarBack", panel->transform(), {0, -400}, {700, 60}, Shapes::RoundedRect(12), Color(0.85f, 0.85f, 0.9f))
      ->type = Image::Type::Sliced;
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

TEST_F(PanelOnScreenTest, EveryIconShowsOnAButton) {
  const Icon icons[] = {Icon::Play, Icon::Gear,  Icon::SpeakerOn, Icon::SpeakerOff, Icon::Vibration, Icon::Lock,
                        Icon::Check, Icon::Arrow, Icon::Close,    Icon::Share,      Icon::Home,      Icon::Shirt};
  Transform* root = canvasObject->transform();
  std::vector<Vector2> centres;
  for (int i = 0; i < 12; ++i) {
    Vector2 at{-300.0f + 300.0f * static_cast<float>(i % 3), 600.0f - 300.0f * static_cast<float>(i / 3)};
    Image* button = Img("Button", root, at, {240, 240}, Shapes::RoundedRect(48), Color::Hex(0x34495e));
    button->type = Image::Type::Sliced;
    Img("Icon", button->transform(), {0, 0}, {180, 180}, Shapes::IconSprite(icons[i]), Color::white());
    centres.push_back(at);
  }
  Draw();
  std::string path = std::string(QUEMBLY_TEST_BINARY_DIR) + "/ui_icons.png";
  EXPECT_TRUE(WritePng(path, width_, static_cast<int>(pixels_.size() / 4 / width_), pixels_));
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(Shapes::IconName(icons[i]));
    int white = 0, dark = 0;
    for (float y = -90; y <= 90; y += 6)
      for (float x = -90; x <= 90; x += 6) {
        Rgb p = At(centres[i] + Vector2(x, y));
        white += p.r > 220 && p.g > 220 && p.b > 220;
        dark += p.r < 80;
      }
    EXPECT_GT(white, 40) << "the pictogram";
    EXPECT_GT(dark, 200) << "the button around it";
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
