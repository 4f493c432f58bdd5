// Where elements land on screens of different shapes: the canvas scale, anchors, pivots, offsets,
// nesting and local scale, in pointer space (bottom-left) and in the overlay's top-left space.
#include "UiFixture.h"

namespace qb::uitest {
namespace {

// Places a fixed set of elements on a canvas and compares where they land with rectangles worked
// out by hand. The fixture builds the set before each test, and the large table then resizes the
// screen and looks the elements up by path, while other tests use the kept pointers. Canvas units
// become screen pixels through the canvas scale, which is 0.5 on the fixture's 540x960 screen.
// Expected rectangles are in pixels from the bottom-left, except where a test asks for local
// units, top-left rows or a frame of another size.
struct Expected {
  float x, y, w, h;
};

// The tolerance of 0.05 leaves room for table values rounded to two decimals, such as 355.56 for
// 200 * 16 / 9. The trace names the element in a failure, since the same four checks run for all
// of them.
void ExpectRect(const Rect2D& r, const Expected& e, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_NEAR(r.x, e.x, 0.05f);
  EXPECT_NEAR(r.y, e.y, 0.05f);
  EXPECT_NEAR(r.width, e.w, 0.05f);
  EXPECT_NEAR(r.height, e.h, 0.05f);
}

class LayoutTest : public UiTest {
 protected:
  void SetUp() override {
    Element("Centred", canvasObject->transform(), {0, 0}, {200, 100});

    panel = GameObject::Create("Panel", canvasObject->transform())->AddComponent<RectTransform>();
    panel->Stretch(20);

    // Anchor and pivot both sit in the corner, so anchoredPosition is the offset of the element's
    // own lower left corner: 30, 40 units give 15, 20 pixels at scale 0.5.
    auto* bl = GameObject::Create("BottomLeft", canvasObject->transform())->AddComponent<RectTransform>();
    bl->SetAnchors({0, 0}, {0, 0});
    bl->pivot = {0, 0};
    bl->anchoredPosition = {30, 40};
    bl->sizeDelta = {100, 50};
    bottomLeft = bl;

    // With the pivot at the top right, a negative offset moves inwards. On a 1080x1920 canvas the
    // left edge is 1080 - 10 - 100 = 970 and the bottom is 1920 - 10 - 50 = 1860.
    auto* tr = GameObject::Create("TopRight", canvasObject->transform())->AddComponent<RectTransform>();
    tr->SetAnchors({1, 1}, {1, 1});
    tr->pivot = {1, 1};
    tr->anchoredPosition = {-10, -10};
    tr->sizeDelta = {100, 50};

    // Stretched across the middle half of the panel, standing on its centre line.
    auto* band = GameObject::Create("Band", panel->transform())->AddComponent<RectTransform>();
    band->SetAnchors({0.25f, 0.5f}, {0.75f, 0.5f});
    band->pivot = {0.5f, 0};
    band->anchoredPosition = {0, 10};
    // Across, the anchors are apart and sizeDelta is added to their span, so 0 means exactly that
    // span. Upwards they coincide, so 80 is the height itself.
    band->sizeDelta = {0, 80};

    // Scaled twice about its pivot, with a child that inherits the scale.
    GameObject* big = Element("Scaled", canvasObject->transform(), {0, 0}, {100, 50});
    // Doubled about its centre, 100x50 covers the same 200x100 as Centred. The child's offset
    // doubles along with its size: 25 becomes 50 units and 10 becomes 20.
    big->transform()->SetLocalScale({2, 2, 1});
    Element("ScaledChild", big->transform(), {25, 0}, {10, 10});
  }

  // Takes a path from the canvas, with a slash between levels as in "Panel/Band". The path must
  // lead to an existing object with a RectTransform, as both lookups are used directly.
  Rect2D WorldRectOf(const char* name) {
    GameObject* go = canvasObject->transform()->Find(name)->gameObject();
    return go->GetComponent<RectTransform>()->GetWorldRect();
  }

  RectTransform* panel = nullptr;
  RectTransform* bottomLeft = nullptr;
};

TEST_F(LayoutTest, ElementsLandWhereTheirAnchorsAndPivotsSay) {
  struct Case {
    const char* screen;
    int width, height;
    float match;
    float scale;
    Expected centred, panel, bottomLeft, topRight, band, scaled, scaledChild;
  };
  // For Band at scale 1 on 1080x1920, the panel is 1040 wide from x = 20, so a quarter in is 20 +
  // 260 = 280 and half its width is 520. Its centre line is at 960, and the offset of 10 puts the
  // bottom at 970.
  const Case cases[] = {
      {"phone 540x960",
       540,
       960,
       0.5f,
       0.5f,
       {220, 455, 100, 50},
       {10, 10, 520, 940},
       {15, 20, 50, 25},
       {485, 930, 50, 25},
       {140, 485, 260, 40},
       {220, 455, 100, 50},
       {290, 475, 10, 10}},
      {"reference 1080x1920",
       1080,
       1920,
       0.5f,
       1.0f,
       {440, 910, 200, 100},
       {20, 20, 1040, 1880},
       {30, 40, 100, 50},
       {970, 1860, 100, 50},
       {280, 970, 520, 80},
       {440, 910, 200, 100},
       {580, 950, 20, 20}},
      // Landscape: at match 0.5 the two logs cancel and the scale is 1.
      {"wide 1920x1080",
       1920,
       1080,
       0.5f,
       1.0f,
       {860, 490, 200, 100},
       {20, 20, 1880, 1040},
       {30, 40, 100, 50},
       {1810, 1020, 100, 50},
       {490, 550, 940, 80},
       {860, 490, 200, 100},
       {1000, 530, 20, 20}},
      // Matching the width alone: 1920 / 1080 pixels a unit.
      {"wide 1920x1080, width matched",
       1920,
       1080,
       0.0f,
       1920.0f / 1080,
       {782.22f, 451.11f, 355.56f, 177.78f},
       {35.56f, 35.56f, 1848.89f, 1008.89f},
       {53.33f, 71.11f, 177.78f, 88.89f},
       {1724.44f, 973.33f, 177.78f, 88.89f},
       {497.78f, 557.78f, 924.44f, 142.22f},
       {782.22f, 451.11f, 355.56f, 177.78f},
       {1031.11f, 522.22f, 35.56f, 35.56f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    engine.SetScreenSize(c.width, c.height);
    // No frame is run between these changes and the checks, so the scale and the rectangles have
    // to follow the new screen size and match at once.
    canvas->match = c.match;
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
    ExpectRect(WorldRectOf("Centred"), c.centred, "centred");
    ExpectRect(WorldRectOf("Panel"), c.panel, "stretched panel, inset 20");
    ExpectRect(WorldRectOf("BottomLeft"), c.bottomLeft, "bottom-left corner, pivot at its corner");
    ExpectRect(WorldRectOf("TopRight"), c.topRight, "top-right corner, pivot at its corner");
    ExpectRect(WorldRectOf("Panel/Band"), c.band, "band across the panel's middle half");
    ExpectRect(WorldRectOf("Scaled"), c.scaled, "local scale 2 about the pivot");
    ExpectRect(WorldRectOf("Scaled/ScaledChild"), c.scaledChild, "child of the scaled element");
  }
}

TEST_F(LayoutTest, LocalRectIsRelativeToThePivotAndTheCanvasFillsTheScreen) {
  // Local rectangles are in canvas units, so the canvas scale of 0.5 does not shrink the 100x50.
  Rect2D r = bottomLeft->rect();
  EXPECT_FLOAT_EQ(r.x, 0);
  EXPECT_FLOAT_EQ(r.y, 0);
  EXPECT_FLOAT_EQ(r.width, 100);
  EXPECT_FLOAT_EQ(r.height, 50);
  Rect2D band = canvasObject->transform()->Find("Panel/Band")->gameObject()->GetComponent<RectTransform>()->rect();
  EXPECT_FLOAT_EQ(band.x, -260);  // pivot at the middle of the bottom edge
  EXPECT_FLOAT_EQ(band.y, 0);

  // The canvas rectangle is in pixels while size() is in units: 540 / 0.5 = 1080 and 960 / 0.5 =
  // 1920.
  Rect2D whole = canvasObject->GetComponent<RectTransform>()->GetWorldRect();
  EXPECT_FLOAT_EQ(whole.x, 0);
  EXPECT_FLOAT_EQ(whole.y, 0);
  EXPECT_FLOAT_EQ(whole.width, 540);
  EXPECT_FLOAT_EQ(whole.height, 960);
  EXPECT_FLOAT_EQ(canvas->size().x, 1080);
  EXPECT_FLOAT_EQ(canvas->size().y, 1920);
}

TEST_F(LayoutTest, TopLeftSpaceFlipsTheRowsOnly) {
  // 15..65 across and 20..45 up from the bottom of a 960 pixel screen: 915..940 down from the top.
  Rect2D r = bottomLeft->GetScreenRectTopLeft();
  EXPECT_FLOAT_EQ(r.x, 15);
  EXPECT_FLOAT_EQ(r.y, 915);
  EXPECT_FLOAT_EQ(r.width, 50);
  EXPECT_FLOAT_EQ(r.height, 25);
  EXPECT_TRUE(bottomLeft->ContainsScreenPoint({16, 21}));
  // This point would lie inside the rectangle in top-left space. It must miss, because
  // ContainsScreenPoint takes pointer space, where rows count from the bottom.
  EXPECT_FALSE(bottomLeft->ContainsScreenPoint({16, 916}));
}

TEST_F(LayoutTest, DrawnQuadsUseTheFramesPixels) {
  Element("Box", canvasObject->transform(), {0, 0}, {200, 100})->AddComponent<Image>();
  RenderFrame f;
  f.width = 1080;  // a drawable twice the screen's size (a dense display)
  f.height = 1920;
  ui.Collect(f);
  ASSERT_EQ(f.ui.size(), 1u);
  // On the 540x960 screen the box is at 220, 455 and 100x50 in size. The frame has twice the
  // pixels each way, so all four numbers double.
  EXPECT_FLOAT_EQ(f.ui[0].rect.x, 440);
  EXPECT_FLOAT_EQ(f.ui[0].rect.y, 910);
  EXPECT_FLOAT_EQ(f.ui[0].rect.width, 200);
  EXPECT_FLOAT_EQ(f.ui[0].rect.height, 100);
}

TEST_F(LayoutTest, AnObjectWithoutARectTransformFillsItsParent) {
  GameObject* plain = GameObject::Create("Plain", panel->transform());
  // The panel's centre is the screen's, 270, 480. Inner is 50 pixels square at scale 0.5, so its
  // corner lies 25 less each way.
  GameObject* inner = Element("Inner", plain->transform(), {0, 0}, {100, 100});
  Rect2D r = inner->GetComponent<RectTransform>()->GetWorldRect();
  EXPECT_FLOAT_EQ(r.x, 245);  // the panel's centre, as if Plain were not there
  EXPECT_FLOAT_EQ(r.y, 455);
}

}  // namespace
}  // namespace qb::uitest
