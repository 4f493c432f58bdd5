// What the graphics hand the renderer: fills, group alpha, nine-slice pieces, aspect fitting, raw
// images, and the order quads come in.
#include "UiFixture.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Shapes.h"

namespace qb::uitest {
namespace {

class GraphicsTest : public UiTest {
 protected:
  // The default size is in canvas units. At this fixture's half a pixel a unit, 200 x 100 units
  // come out as 100 x 50 pixels, centred at (270, 480) on the screen.
  Image* MakeImage(const std::string& name, Transform* parent, Vector2 at = {0, 0}, Vector2 size = {200, 100}) {
    return Element(name, parent, at, size)->AddComponent<Image>();
  }
};

TEST_F(GraphicsTest, FillAmountIsClampedWhereverItIsWritten) {
  Image* ring = MakeImage("Ring", canvasObject->transform());
  ring->sprite = Shapes::Ring(128, 12);
  ring->type = Image::Type::Filled;
  ring->fillMethod = Image::FillMethod::Radial360;
  ring->fillOrigin = Image::kRadialTop;
  ring->fillClockwise = false;
  struct Case {
    float written, held;
  };
  const Case cases[] = {{-1, 0}, {0, 0}, {0.5f, 0.5f}, {1, 1}, {2, 1}, {-0.05f, 0}, {0.95f, 0.95f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    // Plain assignment must clamp just as SetFillAmount does, so both ways of writing are tried
    // with each case.
    ring->fillAmount = c.written;
    EXPECT_FLOAT_EQ(ring->fillAmount, c.held);
    ring->SetFillAmount(c.written);
    EXPECT_FLOAT_EQ(ring->fillAmount, c.held);

    RenderFrame f = Collect();
    if (c.held == 0) {
      EXPECT_TRUE(f.ui.empty()) << "an empty fill draws nothing";
      // There is no quad to look at, so the checks on f.ui[0] must be skipped.
      continue;
    }
    ASSERT_EQ(f.ui.size(), 1u);
    EXPECT_EQ(f.ui[0].fill, UiFill::Radial360);
    EXPECT_EQ(f.ui[0].fillOrigin, 2);
    EXPECT_FALSE(f.ui[0].fillClockwise);
    EXPECT_FLOAT_EQ(f.ui[0].fillAmount, c.held);
    // The quad carries a bare pointer, so the sprite has to keep its texture alive while the frame
    // is in use.
    EXPECT_EQ(f.ui[0].texture, ring->sprite->texture.get());
  }
}

TEST_F(GraphicsTest, BarFillsTravelWithTheirOrigin) {
  Image* bar = MakeImage("Bar", canvasObject->transform());
  bar->type = Image::Type::Filled;
  bar->fillMethod = Image::FillMethod::Horizontal;
  bar->fillOrigin = Image::kOriginRight;
  bar->fillAmount = 0.25f;
  RenderFrame f = Collect();
  ASSERT_EQ(f.ui.size(), 1u);
  EXPECT_EQ(f.ui[0].fill, UiFill::Horizontal);
  EXPECT_EQ(f.ui[0].fillOrigin, 1);
  EXPECT_FLOAT_EQ(f.ui[0].fillAmount, 0.25f);
  // 200 units at half a pixel each give 100. Cutting it here to the 0.25 fill would give 25 and
  // make the renderer cut it twice.
  EXPECT_FLOAT_EQ(f.ui[0].rect.width, 100) << "the rect is whole; the renderer cuts it";

  bar->type = Image::Type::Simple;
  EXPECT_EQ(Collect().ui[0].fill, UiFill::None) << "the fill only counts for a filled image";
}

TEST_F(GraphicsTest, GroupAlphaMultipliesDownNestedGroupsIntoTheQuadColour) {
  GameObject* panel = Element("Panel", canvasObject->transform(), {0, 0}, {800, 800});
  panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
  GameObject* inner = Element("Inner", panel->transform(), {0, 0}, {600, 600});
  inner->AddComponent<CanvasGroup>()->alpha = 0.4f;
  // Sits between the groups and the image to show that alpha passes through an object that has no
  // group.
  GameObject* plain = GameObject::Create("Plain", inner->transform());  // no group of its own
  Image* image = MakeImage("Image", plain->transform());
  image->color = Color(0.2f, 0.4f, 0.6f, 0.5f);
  canvasObject->AddComponent<CanvasGroup>()->alpha = 0.8f;

  RenderFrame f = Collect();
  ASSERT_EQ(f.ui.size(), 1u);
  // Panel 0.5, inner 0.4, the image's own 0.5 and the canvas 0.8 multiply to 0.08.
  EXPECT_FLOAT_EQ(f.ui[0].color.a, 0.5f * 0.4f * 0.5f * 0.8f);
  EXPECT_FLOAT_EQ(f.ui[0].color.r, 0.2f) << "alpha only: the colour itself is straight";
  EXPECT_FLOAT_EQ(f.ui[0].color.b, 0.6f);
  // EffectOn counts the groups alone, so the image's own 0.5 is left out: 0.16 rather than 0.08.
  EXPECT_FLOAT_EQ(CanvasGroup::EffectOn(image->gameObject()).alpha, 0.5f * 0.4f * 0.8f);

  // Two groups on one object multiply as well; a disabled one does not count.
  auto* second = panel->AddComponent<CanvasGroup>();
  second->alpha = 0.5f;
  EXPECT_FLOAT_EQ(Collect().ui[0].color.a, 0.5f * 0.5f * 0.4f * 0.5f * 0.8f);
  second->SetEnabled(false);
  EXPECT_FLOAT_EQ(Collect().ui[0].color.a, 0.5f * 0.4f * 0.5f * 0.8f);

  // Group values outside 0..1 are held to it, and a group at 0 hides the subtree.
  inner->GetComponent<CanvasGroup>()->alpha = 3;
  // The 3 is held to 1 and the second panel group is still disabled, which leaves panel 0.5 *
  // image 0.5 * canvas 0.8 = 0.2.
  EXPECT_FLOAT_EQ(Collect().ui[0].color.a, 0.5f * 0.5f * 0.8f);
  inner->GetComponent<CanvasGroup>()->alpha = 0;
  // At 0 no quads are made at all, rather than transparent ones.
  EXPECT_TRUE(Collect().ui.empty());
}

TEST_F(GraphicsTest, QuadsComeInDrawingOrder) {
  GameObject* panel = Element("Panel", canvasObject->transform(), {0, 0}, {800, 800});
  // Each image gets a colour of its own so that its quad can be recognised by its place in the
  // list.
  panel->AddComponent<Image>()->color = Color(1, 0, 0);
  MakeImage("First", panel->transform())->color = Color(0, 1, 0);
  MakeImage("Second", panel->transform())->color = Color(0, 0, 1);
  MakeImage("Hidden", panel->transform())->gameObject()->SetActive(false);
  GameObject* top = GameObject::Create("Top");
  // A root canvas of its own, not a child of canvasObject, so it is ordered by sortOrder and
  // outlives the switching off of the other canvas below.
  top->AddComponent<Canvas>()->sortOrder = 5;
  MakeImage("OnTop", top->transform())->color = Color(1, 1, 0);

  RenderFrame f = Collect();
  // Five images were made and one is inactive.
  ASSERT_EQ(f.ui.size(), 4u);
  EXPECT_EQ(f.ui[0].color, Color(1, 0, 0)) << "a parent before its children";
  EXPECT_EQ(f.ui[1].color, Color(0, 1, 0));
  EXPECT_EQ(f.ui[2].color, Color(0, 0, 1));
  EXPECT_EQ(f.ui[3].color, Color(1, 1, 0)) << "the higher canvas last";

  // Moves the blue image ahead of the green one among the panel's children. The panel is still
  // first, so blue is now at index 1.
  panel->transform()->Find("Second")->SetAsFirstSibling();
  f = Collect();
  EXPECT_EQ(f.ui[1].color, Color(0, 0, 1));

  canvasObject->SetActive(false);
  EXPECT_EQ(Collect().ui.size(), 1u) << "an inactive canvas draws nothing";
}

TEST_F(GraphicsTest, ASlicedImageKeepsItsCornersAndStretchesTheMiddle) {
  // A 40 x 40 texture with 10 pixel borders, on a 400 x 200 unit rect (200 x 100 pixels here).
  auto sprite = Sprite::FromTexture(Texture::Solid(255, 255, 255));
  sprite->texture = Texture::FromPixels(40, 40, std::vector<uint8_t>(40 * 40 * 4, 255));
  sprite->rect = {0, 0, 40, 40};
  // Borders are in texture pixels: 10 of 40 on each side, which leaves a 20 x 20 middle.
  sprite->border = {10, 10, 10, 10};
  Image* panel = MakeImage("Panel", canvasObject->transform(), {0, 0}, {400, 200});
  panel->sprite = sprite;
  panel->type = Image::Type::Sliced;

  RenderFrame f = Collect();
  // Three rows of three pieces. A piece's index is row * 3 + column with the bottom row as 0, so 4
  // is the middle and 8 the top right.
  ASSERT_EQ(f.ui.size(), 9u);
  // The frame's top-left corner piece first (bottom row first, left to right; rows go up).
  const UiQuad& bottomLeft = f.ui[0];
  const UiQuad& middle = f.ui[4];
  const UiQuad& topRight = f.ui[8];
  // Borders of 10 units are 5 pixels at this screen's scale.
  EXPECT_FLOAT_EQ(bottomLeft.rect.width, 5);
  EXPECT_FLOAT_EQ(bottomLeft.rect.height, 5);
  // The 200 x 100 pixel rect is centred at (270, 480), so it spans x 170 to 370 and y 430 to 530,
  // with y growing downwards.
  EXPECT_FLOAT_EQ(bottomLeft.rect.x, 170);
  EXPECT_FLOAT_EQ(bottomLeft.rect.y, 530 - 5) << "bottom row sits at the bottom of the rect";
  // The middle takes what the borders leave: 200 - 2 * 5 = 190 across and 100 - 2 * 5 = 90 down.
  EXPECT_FLOAT_EQ(middle.rect.width, 190);
  EXPECT_FLOAT_EQ(middle.rect.height, 90);
  EXPECT_FLOAT_EQ(topRight.rect.x, 365);
  EXPECT_FLOAT_EQ(topRight.rect.y, 430);
  // Texture rows run top first: the bottom-left piece reads the texture's bottom-left corner.
  EXPECT_FLOAT_EQ(bottomLeft.uv.x, 0);
  // The bottom border starts at texture row 30 of 40, counted from the top: 30 / 40 = 0.75.
  EXPECT_FLOAT_EQ(bottomLeft.uv.y, 0.75f);
  EXPECT_FLOAT_EQ(bottomLeft.uv.width, 0.25f);
  EXPECT_FLOAT_EQ(bottomLeft.uv.height, 0.25f);
  EXPECT_FLOAT_EQ(topRight.uv.x, 0.75f);
  EXPECT_FLOAT_EQ(topRight.uv.y, 0);
  EXPECT_FLOAT_EQ(middle.uv.width, 0.5f);

  // Too small for its borders: they shrink in proportion and the middle disappears.
  panel->GetComponent<RectTransform>()->sizeDelta = {10, 10};
  f = Collect();
  ASSERT_EQ(f.ui.size(), 4u);
  EXPECT_FLOAT_EQ(f.ui[0].rect.width, 2.5f);

  // A sprite without borders is drawn whole.
  sprite->border = {};
  EXPECT_EQ(Collect().ui.size(), 1u);
}

TEST_F(GraphicsTest, PreserveAspectFitsTheSpriteAroundThePivot) {
  auto sprite = Sprite::FromTexture(Texture::FromPixels(200, 100, std::vector<uint8_t>(200 * 100 * 4, 255)));
  Image* image = MakeImage("Picture", canvasObject->transform(), {0, 0}, {400, 400});
  image->sprite = sprite;
  // The 2:1 picture is fitted into a 200 pixel square, giving 200 x 100. The spare 100 pixels of
  // height are shared out by the pivot: at its middle, 50 above and 50 below, so y is 380 + 50 =
  // 430.
  image->preserveAspect = true;
  RenderFrame f = Collect();
  ASSERT_EQ(f.ui.size(), 1u);
  EXPECT_FLOAT_EQ(f.ui[0].rect.width, 200);
  EXPECT_FLOAT_EQ(f.ui[0].rect.height, 100);
  EXPECT_FLOAT_EQ(f.ui[0].rect.x, 170);
  EXPECT_FLOAT_EQ(f.ui[0].rect.y, 430) << "centred in the 200 pixel square";

  // Changing the pivot also moves the rect: its bottom left corner now sits at (270, 480), so the
  // square spans y 280 to 480.
  image->GetComponent<RectTransform>()->pivot = {0, 0};  // the spare room all goes above
  f = Collect();
  EXPECT_FLOAT_EQ(f.ui[0].rect.y, 480 - 100) << "now its bottom edge is the rect's bottom edge";

  image->preserveAspect = false;
  // Without the fit the picture is stretched over the whole 200 pixel square.
  EXPECT_FLOAT_EQ(Collect().ui[0].rect.height, 200);
}

TEST_F(GraphicsTest, RawImagesAndCornersReachTheQuad) {
  auto texture = Texture::Solid(10, 20, 30);
  auto* raw = Element("Promo", canvasObject->transform(), {0, 0}, {400, 200})->AddComponent<RawImage>();
  raw->texture = texture;
  // The chosen part of the texture, the middle half of its width at full height, must reach the
  // quad unchanged.
  raw->uvRect = {0.25f, 0, 0.5f, 1};
  raw->cornerRadius = 40;
  Image* plain = MakeImage("Plain", canvasObject->transform());
  plain->cornerRadius = 20;

  RenderFrame f = Collect();
  ASSERT_EQ(f.ui.size(), 2u);
  EXPECT_EQ(f.ui[0].texture, texture.get());
  EXPECT_EQ(f.ui[0].uv, (Rect2D{0.25f, 0, 0.5f, 1}));
  EXPECT_FLOAT_EQ(f.ui[0].cornerRadius, 20) << "40 units at half a pixel a unit";
  EXPECT_EQ(f.ui[1].texture, nullptr) << "no sprite: a plain colour";
  EXPECT_FLOAT_EQ(f.ui[1].cornerRadius, 10);
}

TEST_F(GraphicsTest, AMirroringScaleFlipsTheImageNotTheRect) {
  Image* image = MakeImage("Arrow", canvasObject->transform());
  image->sprite = Shapes::Drawn("test-arrow", 32, [](sdf::P p) {
    return sdf::Union(sdf::Segment(p, {0.2f, 0.5f}, {0.8f, 0.5f}, 0.06f),
                      sdf::Segment(p, {0.8f, 0.5f}, {0.55f, 0.25f}, 0.06f));
  });
  // A negative x scale must not give a negative width. The texture is read backwards instead, from
  // u = 1 across a width of -1 to u = 0, while the rect stays 100 pixels wide.
  image->transform()->SetLocalScale({-1, 1, 1});
  RenderFrame f = Collect();
  ASSERT_EQ(f.ui.size(), 1u);
  EXPECT_FLOAT_EQ(f.ui[0].rect.width, 100);
  EXPECT_FLOAT_EQ(f.ui[0].uv.x, 1);
  EXPECT_FLOAT_EQ(f.ui[0].uv.width, -1);
}

}  // namespace
}  // namespace qb::uitest
