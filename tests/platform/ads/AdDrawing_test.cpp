// What the player sees of the network: banners and the cover drawn over the game and its UI, and
// presses on the cover kept from the game underneath.
#include <gtest/gtest.h>

#include "AdsFixture.h"
#include "platform/ads/BannerView.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/engine/GameObject.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

using namespace qb;
using namespace qb::adstest;

namespace {

// Sixteen digits, a slash and ten digits behind the exact prefix: the form the network accepts, so
// loads here do not fail on the identifier.
constexpr const char* kUnit = "qbads-pub-7305118264920473/4022915837";

// A button over the whole screen, standing for the game's UI under an ad.
struct ScreenButton {
  // The click handler captures `this`, so the struct has to stay where it was built for as long as
  // presses can reach the button.
  ScreenButton() {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>();
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    GameObject* go = GameObject::Create("Play", canvas->transform());
    go->AddComponent<RectTransform>()->Stretch();
    go->AddComponent<Image>();
    go->AddComponent<Button>()->onClick.AddListener([this] { ++clicks; });
  }
  int clicks = 0;
};

// Each component may differ by less than half a pixel, which absorbs float rounding when units are
// scaled to pixels but still tells the 81-pixel strip from the whole screen.
bool SameRect(const Rect2D& a, const Rect2D& b) {
  return std::abs(a.x - b.x) < 0.5f && std::abs(a.y - b.y) < 0.5f && std::abs(a.width - b.width) < 0.5f &&
         std::abs(a.height - b.height) < 0.5f;
}

}  // namespace

class AdDrawingTest : public AdsTest {
 protected:
  // Declared before `render`, which is constructed from it. Both go away before the engine, which
  // belongs to the base fixture.
  NullRenderer renderer;
  RenderSystem render{engine, renderer};
};

TEST_F(AdDrawingTest, AShownBannerIsDrawnOverTheUiAtTheBottom) {
  UiSystem ui(engine);
  ScreenButton game;
  AdNetwork ads(engine, FastDef());
  auto banner = BannerView::Create(
      kUnit, AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(AdSize::FullWidth), AdPosition::Bottom);
  banner->LoadAd(AdRequest::Builder().Build());
  ASSERT_TRUE(ads.WaitIdle());
  // The banner is loaded by now but not shown, so these frames prove that loading alone draws
  // nothing.
  Frames(2);
  const Rect2D whole{0, 0, 540, 960};
  const Rect2D strip{0, 960 - 81, 540, 81};  // 54 units of 1.5 pixels, top-left origin
  // Asks for the current frame on each call, so the same check serves before Show, after it and
  // after Destroy.
  auto has = [&](const Rect2D& r) {
    for (const UiQuad& q : render.frame().ui)
      if (SameRect(q.rect, r)) return true;
    return false;
  };
  EXPECT_TRUE(has(whole)) << "the game's button";
  EXPECT_FALSE(has(strip)) << "drawn before it was shown";
  banner->Show();
  Frames(2);
  ASSERT_TRUE(has(strip));
  // A higher index is drawn later and so lies on top. The first whole-screen quad is taken for the
  // button and the last matching strip for the banner.
  int buttonAt = -1, bannerAt = -1;
  for (int i = 0; i < static_cast<int>(render.frame().ui.size()); ++i) {
    if (SameRect(render.frame().ui[i].rect, whole) && buttonAt < 0) buttonAt = i;
    if (SameRect(render.frame().ui[i].rect, strip)) bannerAt = i;
  }
  EXPECT_LT(buttonAt, bannerAt) << "the banner lies over the UI";
  banner->Destroy();
  Frames(1);
  EXPECT_FALSE(has(strip));
}

TEST_F(AdDrawingTest, TheCoverHidesEverythingAndKeepsItsPressesFromTheUi) {
  AdNetwork ads(engine, FastDef());  // before the UI, as the app makes them
  UiSystem ui(engine);
  ScreenButton game;
  engine.SetInputSource(&input);
  auto ad = InterstitialAd::Create(kUnit);
  ad->LoadAd(AdRequest::Builder().Build());
  ASSERT_TRUE(ads.WaitIdle());
  ad->Show();
  Frames(1);
  const auto& quads = render.frame().ui;
  // The button fills the screen too, so the last match is the one to examine: it has to be the
  // backdrop, with the game's quads at lower indices.
  int lastWhole = -1;
  for (int i = 0; i < static_cast<int>(quads.size()); ++i)
    if (SameRect(quads[i].rect, {0, 0, 540, 960})) lastWhole = i;
  ASSERT_GE(lastWhole, 0);
  EXPECT_EQ(quads[lastWhole].color.a, 1.0f) << "an opaque backdrop";
  EXPECT_EQ(quads[lastWhole].texture, nullptr);
  EXPECT_GT(lastWhole, 0) << "drawn after the game's button";

  // Press and release are kept apart by a wait, so both halves of the click must be withheld from
  // the button, even as the cover goes away.
  input.Press(ads.Cover().closeControlCenter).Wait(1).Release();
  Frames(4);
  EXPECT_FALSE(ads.IsCoveringGame());
  EXPECT_EQ(game.clicks, 0) << "the close press went through to the game";
  // The middle of the 540 by 960 screen, which the button covers. The count going from 0 to 1
  // shows that the cover leaves no block on input behind.
  input.Press({270, 480}).Release();
  Frames(3);
  EXPECT_EQ(game.clicks, 1) << "the game takes presses again once the ad is gone";
}
