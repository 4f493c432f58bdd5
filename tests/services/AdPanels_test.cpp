/*
 * Builds the play scene's interface with both advertisement slots on it and checks how they sit
 * and behave among the other panels. Each test brings the services up, calls Build, runs one frame
 * so that the promotion's download can start, and then polls until a slot reaches the state it
 * wants. Positions are compared as world rectangles and drawing order as sibling indexes, while
 * clicks go through the simulated pointer. Server replies have to be set before the frames that
 * fetch them, and Build has to follow Up.
 */
#include "content/AdPanels.h"

#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <string>
#include <vector>

#include "ServicesFixture.h"
#include "content/PlayUi.h"
#include "gameplay/GameManager.h"
#include "platform/ads/AdSize.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "services/AdmobNativeAds.h"
#include "services/CustomAds.h"
#include "services/GoogleMobileAdsDemoScript.h"

using namespace quembly;
using namespace quembly::servicestest;

namespace {

constexpr int kScreenW = 540, kScreenH = 960;

std::string Jpeg(int w, int h) {
  std::vector<uint8_t> rgb(static_cast<std::size_t>(w) * h * 3, 180);
  std::string out;
  // The encoder hands over its output through a callback that may run several times for one
  // picture, so each piece is appended to the string.
  stbi_write_jpg_to_func([](void* context, void* data,
                            int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), size); },
                         &out, w, h, 3, rgb.data(), 90);
  return out;
}

qb::Rect2D RectOf(qb::GameObject* go) { return go->GetComponent<qb::RectTransform>()->GetWorldRect(); }

// The comparisons are strict, so rectangles that merely share an edge do not overlap: a control
// starting at y 100 is clear of a strip that covers 0 to 100, because 100 < 100 is false.
bool Overlap(const qb::Rect2D& a, const qb::Rect2D& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Half a unit of slack on each side absorbs rounding in the layout: with an outer left edge at 0,
// an inner edge at -0.4 still counts as inside and one at -0.6 does not.
bool Inside(const qb::Rect2D& inner, const qb::Rect2D& outer) {
  const float e = 0.5f;
  return inner.x >= outer.x - e && inner.y >= outer.y - e && inner.x + inner.width <= outer.x + outer.width + e &&
         inner.y + inner.height <= outer.y + outer.height + e;
}

// Every control (an object with a Button) at or below `root`, hidden ones included.
void Controls(qb::GameObject* root, std::vector<qb::GameObject*>& out) {
  if (root->GetComponent<qb::Button>()) out.push_back(root);
  for (int i = 0; i < root->transform()->childCount(); ++i) Controls(root->transform()->GetChild(i)->gameObject(), out);
}

// The play scene's canvas as the game builds it, with a game controller in the state before play,
// and the two ad slots on it.
class AdPanelsTest : public ServicesTest {
 protected:
  // The preference store is offered here, before a test can call Up or Build, so it is in place
  // for whatever they create.
  AdPanelsTest() { qb::ServiceSlot<qb::PreferenceStore>::Offer(&prefs_); }
  ~AdPanelsTest() override {
    // The services go down while the store is still offered, and only then is it withdrawn. Both
    // must happen in this body, since prefs_ is destroyed right after it, before the base
    // destructor runs.
    Down();
    qb::ServiceSlot<qb::PreferenceStore>::Withdraw(&prefs_);
  }

  void Build() {
    engine().SetScreenSize(kScreenW, kScreenH);
    // What the ad manager sets at its start-up, before any play scene.
    GoogleMobileAdsDemoScript::NativeId = GameSettings::Current().nativeId;
    // The order is fixed by what each step takes: the interface needs the controller, and the
    // advertisement panels need the interface they are placed on.
    gm = qb::GameObject::Create("GameManager")->AddComponent<GameManager>();
    ui = BuildPlayUi(gm);
    panels = BuildAdPanels(ui);
  }

  qb::GameObject* Slot() { return panels.promotion->gameObject()->transform()->Find("Slot")->gameObject(); }

  // Presses and releases the pointer over `go`, through the UI.
  void Click(qb::GameObject* go) {
    qb::Rect2D r = RectOf(go);
    // The press goes to the centre of the rectangle as a real pointer would, so the click also
    // depends on what lies there, which invoking onClick directly would not test.
    input.Press({r.x + r.width / 2, r.y + r.height / 2}).Wait().Release();
    Frames(3);
  }

  // The picture's address points at the test server, so SetMedia has to supply promo.jpg. The link
  // is pasted in without escaping and must contain no quotes.
  std::string PromoReply(const std::string& link) const {
    return R"({"unity_ads":[{"preview_priority":"image","image_preview":")" + server.Url("/media/promo.jpg") +
           R"(","preview_store_link":")" + link + R"("}]})";
  }

  GameManager* gm = nullptr;
  PlayUi ui;
  AdPanels panels;

 private:
  qb::MemoryPreferenceStore prefs_;
};

TEST_F(AdPanelsTest, OfflineNeitherSlotShowsAndNothingIsLogged) {
  Up();
  // The address is changed before the panel exists, since the promotion's routine starts in the
  // first frame after it is built.
  GameSettings::Current().promoBase = ClosedAddress("");
  Build();
  log.Clear();
  Frames(1);
  // A frame has already run at this point. Asked any earlier, downloading() could be false merely
  // because nothing had begun, and the wait would end at once.
  ASSERT_TRUE(FramesUntil([&] { return !panels.promotion->downloading(); }));
  Frames(20);
  EXPECT_FALSE(panels.promotion->custom_ad->activeInHierarchy());
  EXPECT_FALSE(panels.native->nativObject->activeInHierarchy());
  for (const qb::LogLine& line : log.Lines()) {
    EXPECT_EQ(line.text.find("promotion"), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("Native"), std::string::npos) << line.text;
  }
}

TEST_F(AdPanelsTest, BothDrawAboveThePlayPanelsAndBelowEveryPanelThatOpensOverThem) {
  Up();
  Build();
  // Siblings are drawn in index order, so a larger index lies on top. Both slots must fall between
  // the two groups of panels below.
  int native = panels.native->transform()->GetSiblingIndex();
  int promo = panels.promotion->transform()->GetSiblingIndex();
  for (qb::GameObject* under : {ui.PlayPanel, ui.StartPanel, ui.ContinuePanel}) {
    EXPECT_LT(under->transform()->GetSiblingIndex(), native) << under->name;
    EXPECT_LT(under->transform()->GetSiblingIndex(), promo) << under->name;
  }
  for (qb::GameObject* over : {ui.TutorialPanel, ui.TutorialPanel1, ui.diePanel, ui.winPanel, ui.RatePanel,
                               ui.settingPanel, ui.skinPanel, ui.NoInetenet, ui.levelExitPanel}) {
    EXPECT_GT(over->transform()->GetSiblingIndex(), native) << over->name;
    EXPECT_GT(over->transform()->GetSiblingIndex(), promo) << over->name;
  }
}

TEST_F(AdPanelsTest, ANativeAdFillsTheBannersPlaceAndCoversNoControlOfPlay) {
  Up();
  Build();
  Frames(1);
  panels.native->RequestNativeAd();
  ASSERT_TRUE(FramesUntil([&] { return panels.native->nativObject->activeInHierarchy(); }));

  qb::Rect2D strip = RectOf(panels.native->gameObject());
  EXPECT_FLOAT_EQ(strip.x, 0);
  EXPECT_FLOAT_EQ(strip.y, 0);
  EXPECT_FLOAT_EQ(strip.width, kScreenW);
  // The banner's height is in density-independent units and is multiplied by the pixels per unit
  // before it is compared with the strip, which is measured in screen pixels.
  qb::AdSize banner = qb::AdSize::AnchoredAdaptive(qb::AdSize::FullWidth, kScreenW, kScreenH);
  EXPECT_GE(strip.height, banner.height * qb::AdSize::PixelsPerDp(kScreenW))
      << "the strip stands where the banner would";

  AdmobNativeAds* n = panels.native;
  for (qb::GameObject* slot :
       {n->appIcon.get(), n->headlines.get(), n->bodyText.get(), n->buttonText.get(), n->adChoiceTexture.get()}) {
    EXPECT_TRUE(slot->activeInHierarchy()) << slot->name;
    EXPECT_TRUE(Inside(RectOf(slot), strip)) << slot->name;
  }
  EXPECT_TRUE(n->isSmallNative);
  EXPECT_FALSE(n->bigImage->activeInHierarchy()) << "the small layout shows no main image";

  std::vector<qb::GameObject*> controls;
  // The panels are searched whether or not they are up now, so a control that appears only later
  // in play is held clear of the strip too.
  for (qb::GameObject* panel : {ui.StartPanel, ui.ContinuePanel, ui.PlayPanel, ui.TutorialPanel, ui.TutorialPanel1})
    Controls(panel, controls);
  ASSERT_FALSE(controls.empty());
  for (qb::GameObject* control : controls) EXPECT_FALSE(Overlap(RectOf(control), strip)) << control->name;
}

TEST_F(AdPanelsTest, ThePromotionShowsBeforePlayClearOfTheControlsAndFadesOutWhenPlayBegins) {
  const std::string link = "https://127.0.0.1:1/store/apps/details?id=com.other.game";
  server.SetPromo(PromoReply(link));
  server.SetMedia("promo.jpg", Jpeg(280, 380));
  Up();
  Build();
  Frames(1);
  ASSERT_TRUE(FramesUntil([&] { return panels.promotion->custom_ad->activeInHierarchy(); }));
  Frames(12);  // the fade in
  EXPECT_FLOAT_EQ(Slot()->GetComponent<qb::CanvasGroup>()->alpha, 1);

  qb::Rect2D card = RectOf(panels.promotion->custom_ad);
  EXPECT_TRUE(Inside(card, {0, 0, kScreenW, kScreenH}));
  EXPECT_FALSE(Overlap(card, RectOf(panels.native->gameObject())));
  std::vector<qb::GameObject*> controls;
  Controls(ui.StartPanel, controls);
  Controls(ui.ContinuePanel, controls);
  ASSERT_FALSE(controls.empty());
  for (qb::GameObject* control : controls) EXPECT_FALSE(Overlap(RectOf(control), card)) << control->name;

  // The card and its GET button both open the promoted game.
  Click(panels.promotion->download_butn);
  // The press lands on the title, away from the GET button, to show that the body of the card
  // takes clicks as well. With the click before it, the link is expected twice.
  Click(panels.promotion->custom_ad->transform()->Find("Title")->gameObject());
  const std::vector<std::string>& opened = device().openedAddresses();
  EXPECT_EQ(opened, (std::vector<std::string>{link, link}));

  gm->GameStarted = true;
  Frames(12);
  EXPECT_FALSE(Slot()->activeSelf()) << "gone once play has begun";
  gm->GameStarted = false;
  // GameStarted is false again, just as it was before play. GameEnded is what tells the two states
  // apart and keeps the promotion from coming back.
  gm->GameEnded = true;  // a lost level: the death panel is up
  Frames(12);
  EXPECT_FALSE(Slot()->activeSelf());
}

TEST_F(AdPanelsTest, ItsCloseControlTakesThePromotionAwayForTheRestOfTheLoad) {
  server.SetPromo(PromoReply("https://127.0.0.1:1/store"));
  server.SetMedia("promo.jpg", Jpeg(280, 380));
  Up();
  Build();
  Frames(1);
  ASSERT_TRUE(FramesUntil([&] { return panels.promotion->custom_ad->activeInHierarchy(); }));
  Frames(12);
  Click(panels.promotion->custom_ad->transform()->Find("CloseButton")->gameObject());
  Frames(12);
  EXPECT_FALSE(Slot()->activeSelf());
  EXPECT_TRUE(device().openedAddresses().empty()) << "closing is no click on the promotion";
  // Neither game flag has been set, so the conditions under which the promotion first appeared
  // still hold. Staying hidden for these frames therefore comes from the close alone.
  Frames(30);
  EXPECT_FALSE(Slot()->activeSelf()) << "still before play, but closed";
}

}  // namespace
