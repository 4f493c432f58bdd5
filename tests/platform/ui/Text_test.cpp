// Labels: glyphs rendered with the DejaVu font into a texture kept until something that changes
// the pixels changes, placed by alignment, and a text that still works with no font at all.
#include <cstdlib>
#include <filesystem>

#include "UiFixture.h"
#include "platform/log/Log.h"
#include "platform/ui/Text.h"
#include "support/TempFolder.h"

namespace qb::uitest {
namespace {

// Opaque-ish pixels in a texture (its alpha channel).
int InkedPixels(const Texture& t) {
  // Starts at byte 3 and steps by 4, so only alpha is read. Pixels at 128 or less, such as faint
  // antialiased edges, do not count as ink.
  int n = 0;
  const auto& px = t.pixels();
  for (size_t i = 3; i < px.size(); i += 4) n += px[i] > 128;
  return n;
}

class TextTest : public UiTest {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so no test meets the null label.
    if (!Text::FontAvailable()) GTEST_SKIP() << "no DejaVu font on this machine";
    label = Element("Label", canvasObject->transform(), {0, 0}, {600, 200})->AddComponent<Text>();
    label->text = "Level 12";
    label->fontSize = 60;
    label->alignment = TextAnchor::MiddleCenter;
  }
  Text* label = nullptr;
};

TEST_F(TextTest, GlyphsBecomeATextureTheSizeTheyAreDrawn) {
  // Has to come before Collect(), which is what renders the glyphs.
  EXPECT_EQ(label->texture(), nullptr) << "nothing is rendered before the first draw";
  RenderFrame f = Collect();
  ASSERT_NE(label->texture(), nullptr);
  const Texture& t = *label->texture();
  EXPECT_GT(InkedPixels(t), 50);
  EXPECT_GE(t.height(), 30) << "60 units at half a pixel a unit: a 30 pixel font";
  // The upper bound leaves room for a line taller than its nominal size, but not for a second
  // line.
  EXPECT_LT(t.height(), 45);
  ASSERT_EQ(f.ui.size(), 1u);
  EXPECT_EQ(f.ui[0].texture, &t);
  EXPECT_FLOAT_EQ(f.ui[0].rect.width, static_cast<float>(t.width())) << "one texel a pixel";
  EXPECT_FLOAT_EQ(f.ui[0].rect.height, static_cast<float>(t.height()));
  // The label's rect spans x 120 to 420 and y 430 to 530, so its middle is (270, 480). Snapping to
  // whole pixels can move the run a little, hence the tolerance.
  EXPECT_NEAR(f.ui[0].rect.x + f.ui[0].rect.width / 2, 270, 1);
  EXPECT_NEAR(f.ui[0].rect.y + f.ui[0].rect.height / 2, 480, 1);
  EXPECT_EQ(f.ui[0].rect.x, std::round(f.ui[0].rect.x)) << "snapped to whole pixels";
}

TEST_F(TextTest, TheTextureIsMadeAgainOnlyWhenItsPixelsWouldChange) {
  Collect();
  // The baseline is taken after the first draw, so that first rendering is not counted against the
  // changes below.
  int renders = label->renderCount();
  const Texture* first = label->texture();

  label->color = Color(1, 0, 0, 0.5f);
  RenderFrame f = Collect();
  EXPECT_EQ(label->renderCount(), renders) << "colour is the quad's";
  EXPECT_EQ(f.ui[0].color, Color(1, 0, 0, 0.5f));
  EXPECT_EQ(label->texture(), first);

  label->transform()->SetLocalScale({1.3f, 1.3f, 0});  // the score pulse
  f = Collect();
  EXPECT_EQ(label->renderCount(), renders) << "a pulse stretches the texture";
  EXPECT_NEAR(f.ui[0].rect.width, first->width() * 1.3f, 0.01f);
  // The pulse is undone, so the counts below come from the listed changes alone.
  label->transform()->SetLocalScale({1, 1, 1});

  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  // The changes pile up: none is undone before the next, so each entry must differ from the state
  // the earlier ones left.
  const Change changes[] = {
      {"text", [&] { label->text = "Level 13"; }},
      {"size", [&] { label->fontSize = 80; }},
      {"bold", [&] { label->bold = true; }},
      {"outline", [&] { label->outline = true; }},
      {"canvas scale", [&] { engine.SetScreenSize(1080, 1920); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    int before = label->renderCount();
    c.apply();
    Collect();
    // Exactly one more: zero would show stale pixels, and two would mean work done twice in a
    // frame.
    EXPECT_EQ(label->renderCount(), before + 1);
    Collect();
    EXPECT_EQ(label->renderCount(), before + 1) << "and kept after that";
  }
}

TEST_F(TextTest, AlignmentPlacesTheRunInTheRect) {
  // The rect is 300 x 100 pixels: x 120..420, y 430..530 from the top.
  struct Case {
    TextAnchor anchor;
    int column, row;  // 0 left/top, 1 centre, 2 right/bottom
  };
  // MiddleCenter is left out here because the fixture's label already uses it in the first test.
  const Case cases[] = {
      {TextAnchor::UpperLeft, 0, 0},   {TextAnchor::UpperCenter, 1, 0}, {TextAnchor::UpperRight, 2, 0},
      {TextAnchor::MiddleLeft, 0, 1},  {TextAnchor::MiddleRight, 2, 1}, {TextAnchor::LowerLeft, 0, 2},
      {TextAnchor::LowerCenter, 1, 2}, {TextAnchor::LowerRight, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.anchor));
    label->alignment = c.anchor;
    RenderFrame f = Collect();
    ASSERT_EQ(f.ui.size(), 1u);
    const Rect2D& r = f.ui[0].rect;
    // The free width is shared out by column: a run 200 pixels wide leaves 100, so it starts at
    // 120, 170 or 220.
    float expectX = 120 + (300 - r.width) * 0.5f * static_cast<float>(c.column);
    float expectY = 430 + (100 - r.height) * 0.5f * static_cast<float>(c.row);
    // Half a pixel is the most that rounding to whole pixels can move the run.
    EXPECT_NEAR(r.x, expectX, 0.5f);
    EXPECT_NEAR(r.y, expectY, 0.5f);
  }
}

TEST_F(TextTest, LongTextWrapsAtTheRectWidth) {
  Collect();
  // The height of the short text is the yardstick for one line, so no font metric is written into
  // the test.
  int oneLine = label->texture()->height();
  label->text = "Drag your finger here to move hole";
  Collect();
  ASSERT_NE(label->texture(), nullptr);
  EXPECT_LE(label->texture()->width(), 300);
  EXPECT_GE(label->texture()->height(), oneLine * 2) << "more than one line";

  // The same string again, so the width and height can only differ because of the wrapping.
  label->wrap = false;
  Collect();
  EXPECT_GT(label->texture()->width(), 300) << "unwrapped, it overflows";
  EXPECT_LT(label->texture()->height(), oneLine * 2);
}

TEST_F(TextTest, AnOutlineIsDrawnUnderTheGlyphsInItsOwnColour) {
  label->outline = true;
  label->outlineWidth = 4;  // 2 pixels here
  label->outlineColor = Color(0, 0, 0, 0.5f);
  RenderFrame f = Collect();
  ASSERT_EQ(f.ui.size(), 2u);
  // Quads are drawn in list order, so the outline has to come first to lie beneath the glyphs.
  EXPECT_EQ(f.ui[0].texture, label->outlineTexture());
  EXPECT_EQ(f.ui[1].texture, label->texture());
  EXPECT_EQ(f.ui[0].color, Color(0, 0, 0, 0.5f));
  // The 2 pixel outline sticks out on both sides: the quad starts 2 further left and is 2 + 2 = 4
  // wider.
  EXPECT_NEAR(f.ui[0].rect.x, f.ui[1].rect.x - 2, 0.01f);
  EXPECT_NEAR(f.ui[0].rect.width, f.ui[1].rect.width + 4, 0.01f);
}

TEST_F(TextTest, BoldGlyphsAreHeavier) {
  Collect();
  int regular = InkedPixels(*label->texture());
  label->bold = true;
  Collect();
  // At least a tenth more ink in whole numbers: 200 regular pixels need more than 220 bold ones.
  EXPECT_GT(InkedPixels(*label->texture()), regular * 11 / 10);
  EXPECT_NE(Text::FontPath(true), Text::FontPath(false));
}

TEST_F(TextTest, AnEmptyTextDrawsNothing) {
  label->text.clear();
  // The label has never been drawn when its text is cleared, so no texture from an earlier frame
  // can be left over.
  EXPECT_TRUE(Collect().ui.empty());
  EXPECT_EQ(label->texture(), nullptr);
}

// Points the font search at an empty folder for one test.
class NoFontTest : public UiTest {
 protected:
  void SetUp() override { Text::SetFontDirectories({empty_.path()}); }
  // The font folders are shared by the whole program. An empty list brings back the usual search,
  // without which later tests would find no font. TearDown runs before the folder member is
  // destroyed, so the search never points at a removed folder.
  void TearDown() override { Text::SetFontDirectories({}); }
  quembly::test::TempFolder empty_{"quembly-no-fonts"};
};

TEST_F(NoFontTest, TextIsKeptAndReadableButDrawsNothingAndTheLackIsLoggedOnce) {
  LogCapture log;
  auto* label = Element("Score", canvasObject->transform(), {0, 0}, {600, 200})->AddComponent<Text>();
  label->text = "42";
  EXPECT_FALSE(Text::FontAvailable());
  EXPECT_TRUE(Collect().ui.empty());
  // A new text makes the label try to render again, which is what could log the lack a second
  // time.
  label->text = "43";
  EXPECT_TRUE(Collect().ui.empty());
  EXPECT_EQ(label->text, "43");
  EXPECT_EQ(label->texture(), nullptr);
  EXPECT_EQ(log.Count("no DejaVuSans.ttf found"), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, empty_.path()));

  // Nothing on the label is touched from here on: the change of folders alone must make it render.
  Text::SetFontDirectories({});
  if (!Text::FontAvailable()) GTEST_SKIP() << "no DejaVu font on this machine";
  Collect();
  EXPECT_NE(label->texture(), nullptr) << "the fonts come back once found";
}

}  // namespace
}  // namespace qb::uitest
