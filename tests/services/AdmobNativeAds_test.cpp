/*
 * Exercises the native advertisement panel from request to display, including missing parts,
 * failed registrations, late arrivals and retries. Loading and showing are separate steps: the
 * loaded event only stores the advertisement and raises a flag, and a later frame fills the slots,
 * shows the panel and clears the flag. Some tests let the simulated network deliver the
 * advertisement, while others go up without any fill and pass one straight to the handler. The
 * static native identifier has to be set before a panel is made, because the panel takes its copy
 * then.
 */
#include <gtest/gtest.h>

#include "ServicesFixture.h"
#include "platform/ads/NativeAd.h"
#include "platform/render/Texture.h"
#include "services/AdmobNativeAds.h"
#include "services/GoogleMobileAdsDemoScript.h"

using namespace quembly;
using namespace quembly::servicestest;

namespace {

class NativePanelTest : public ServicesTest {
 protected:
  // As the ad manager leaves it at start-up, before any play scene makes its panel.
  void SetUp() override { GoogleMobileAdsDemoScript::NativeId = GameSettings::Current().nativeId; }

  // Hands `ad` to the panel as its loaded event would.
  static void Arrive(AdmobNativeAds* panel, std::shared_ptr<qb::NativeAd> ad) {
    // The handler's signature asks for a loader. This one is built only to be passed along and
    // requests nothing itself.
    qb::AdLoader& loader = *qb::AdLoader::Builder("test").Build();
    panel->HandleUnifiedNativeAdLoaded(loader, qb::NativeAdEventArgs{std::move(ad)});
  }
  static qb::RawImage* Picture(const qb::Ref<qb::GameObject>& slot) { return slot->GetComponent<qb::RawImage>(); }
  static qb::Text* Label(const qb::Ref<qb::GameObject>& slot) { return slot->GetComponent<qb::Text>(); }
  // Puts something recognisable in every slot, as the scene would have it.
  static void Mark(AdmobNativeAds* panel, const std::shared_ptr<qb::Texture>& marker) {
    // With a known marker in each slot, a slot that was skipped can be told from one that was
    // filled, as it still holds the marker or the scene text.
    for (auto* slot : {&panel->adChoiceTexture, &panel->appIcon, &panel->bigImage}) Picture(*slot)->texture = marker;
    for (auto* slot : {&panel->headlines, &panel->bodyText, &panel->buttonText}) Label(*slot)->text = "scene text";
  }
  // No connection and no fill mean that no advertisement turns up on its own, so in the tests that
  // use this the only ones to reach a panel come from Arrive.
  OnlineDef Offline() {
    OnlineDef def;
    def.internetReachable = false;
    def.ads.fill = qb::AdFill::NoFill;
    return def;
  }
};

}  // namespace

TEST_F(NativePanelTest, ARequestHidesThePanelAndTheAdShowsInTheFrameAfterItArrives) {
  Up();
  AdmobNativeAds* panel = MakeNativePanel();
  Frames(1);
  panel->nativObject->SetActive(true);  // showing an earlier ad
  panel->RequestNativeAd();
  EXPECT_FALSE(panel->nativObject->activeSelf()) << "hidden at once";
  // This waits for the network without running a frame, which exposes the state between the event
  // and the display: the flag is up, yet the panel is hidden and the headline empty.
  ASSERT_TRUE(network().WaitIdle());
  EXPECT_TRUE(panel->unifiedNativeAdLoaded);
  EXPECT_TRUE(log.Contains("Unified Native ad loaded."));
  EXPECT_FALSE(panel->nativObject->activeSelf()) << "nothing is put on screen by the event";
  EXPECT_EQ(Label(panel->headlines)->text, "");
  Frames(1);
  EXPECT_TRUE(panel->nativObject->activeSelf());
  EXPECT_FALSE(panel->unifiedNativeAdLoaded);
  std::shared_ptr<qb::NativeAd> ad = panel->nativeAd.Load();
  ASSERT_TRUE(ad);
  EXPECT_EQ(Label(panel->headlines)->text, "Sample ad");
  EXPECT_EQ(Label(panel->buttonText)->text, "Install");
  EXPECT_EQ(Picture(panel->appIcon)->texture, ad->GetIconTexture());
  EXPECT_EQ(Picture(panel->bigImage)->texture, ad->GetImageTextures()[0]);
  EXPECT_EQ(Picture(panel->adChoiceTexture)->texture, ad->GetAdChoicesLogoTexture());
  using Part = qb::NativeAd::Part;
  // Each part is registered with the object that displays it, so the expected value is the slot's
  // own game object.
  EXPECT_EQ(ad->Registered(Part::Headline), panel->headlines.get());
  EXPECT_EQ(ad->Registered(Part::Body), panel->bodyText.get());
  EXPECT_EQ(ad->Registered(Part::Icon), panel->appIcon.get());
  EXPECT_EQ(ad->Registered(Part::AdChoicesLogo), panel->adChoiceTexture.get());
  EXPECT_EQ(ad->Registered(Part::CallToAction), panel->buttonText.get());
  // The panel is hidden by hand while the flag is down. If frames filled it again without a new
  // arrival, it would reappear within the next two.
  panel->nativObject->SetActive(false);
  Frames(2);
  EXPECT_FALSE(panel->nativObject->activeSelf()) << "filled once per arrived ad";
}

TEST_F(NativePanelTest, MissingPartsLeaveTheirSlotsAsTheyWere) {
  using Part = qb::NativeAd::Part;
  // One row of the table: strip removes parts from a complete sample before the advertisement is
  // made, and check looks at the slots and registrations after the panel has processed it.
  struct Case {
    const char* name;
    std::function<void(qb::NativeAdAssets&)> strip;
    bool smallNative;
    std::function<void(AdmobNativeAds*, qb::NativeAd&, const std::shared_ptr<qb::Texture>&)> check;
  };
  const std::vector<Case> cases = {
      {"no icon", [](qb::NativeAdAssets& a) { a.icon = false; }, false,
       [](AdmobNativeAds* p, qb::NativeAd& ad, const std::shared_ptr<qb::Texture>& marker) {
         EXPECT_EQ(Picture(p->appIcon)->texture, marker);
         EXPECT_EQ(ad.Registered(Part::Icon), nullptr);
         EXPECT_EQ(Label(p->headlines)->text, "Sample ad") << "the rest is filled";
       }},
      {"no call to action", [](qb::NativeAdAssets& a) { a.callToAction.reset(); }, false,
       [](AdmobNativeAds* p, qb::NativeAd& ad, const std::shared_ptr<qb::Texture>&) {
         EXPECT_EQ(Label(p->buttonText)->text, "scene text");
         // The call to action differs from the other parts here: its slot is registered even when
         // there is no text to put in it, whereas a missing icon, headline, body or logo leaves
         // its part unregistered.
         EXPECT_EQ(ad.Registered(Part::CallToAction), p->buttonText.get()) << "registered in every case";
       }},
      {"no headline or body",
       [](qb::NativeAdAssets& a) {
         a.headline.reset();
         a.body.reset();
       },
       false,
       [](AdmobNativeAds* p, qb::NativeAd& ad, const std::shared_ptr<qb::Texture>&) {
         EXPECT_EQ(Label(p->headlines)->text, "scene text");
         EXPECT_EQ(Label(p->bodyText)->text, "scene text");
         EXPECT_EQ(ad.Registered(Part::Headline), nullptr);
         EXPECT_EQ(ad.Registered(Part::Body), nullptr);
       }},
      {"no images",
       [](qb::NativeAdAssets& a) {
         a.imageCount = 0;
         a.adChoicesLogo = false;
       },
       false,
       [](AdmobNativeAds* p, qb::NativeAd& ad, const std::shared_ptr<qb::Texture>& marker) {
         EXPECT_EQ(Picture(p->bigImage)->texture, marker);
         EXPECT_EQ(Picture(p->adChoiceTexture)->texture, marker);
         EXPECT_EQ(ad.Registered(Part::AdChoicesLogo), nullptr);
       }},
      {"small layout", [](qb::NativeAdAssets& a) { a.imageCount = 2; }, true,
       [](AdmobNativeAds* p, qb::NativeAd&, const std::shared_ptr<qb::Texture>& marker) {
         // There are two images to choose from, so the marker stays because of the small layout
         // and not for want of a picture. The next case has the same images and differs only in
         // the layout.
         EXPECT_EQ(Picture(p->bigImage)->texture, marker) << "the main image slot is never touched";
       }},
      {"large layout", [](qb::NativeAdAssets& a) { a.imageCount = 2; }, false,
       [](AdmobNativeAds* p, qb::NativeAd& ad, const std::shared_ptr<qb::Texture>&) {
         EXPECT_EQ(Picture(p->bigImage)->texture, ad.GetImageTextures()[0]) << "the first image";
       }},
  };
  Up(Offline());
  auto marker = qb::Texture::Solid(1, 2, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A capture for each case keeps a failure logged by one from being counted against the next.
    qb::LogCapture caseLog;
    AdmobNativeAds* panel = MakeNativePanel();
    // The layout is chosen before the advertisement arrives, since it decides whether the main
    // image slot gets filled.
    panel->isSmallNative = c.smallNative;
    Frames(1);
    // The marking has to come before Arrive and the frame after it, or it would overwrite what the
    // panel had just filled in.
    Mark(panel, marker);
    qb::NativeAdAssets assets = qb::NativeAdAssets::Sample("qbads-pub-1111111111111111/1000000004");
    c.strip(assets);
    auto ad = std::make_shared<qb::NativeAd>(assets);
    Arrive(panel, ad);
    Frames(1);
    // The panel appears in each case, so a missing part does not hold back the rest.
    ASSERT_TRUE(panel->nativObject->activeSelf());
    c.check(panel, *ad, marker);
    EXPECT_FALSE(caseLog.Contains("registration failed")) << "a missing part logs nothing";
    // The panel is removed and a frame run before the next case makes its own, so the cases do not
    // work on each other's panel.
    qb::Destroy(panel->gameObject());
    Frames(1);
  }
}

TEST_F(NativePanelTest, AFailedRegistrationIsLoggedAndTheRestGoesOn) {
  Up(Offline());
  AdmobNativeAds* panel = MakeNativePanel();
  // A headline slot the pointer cannot hit: nothing there to register.
  panel->headlines = qb::GameObject::Create("BareHeadline", panel->nativObject->transform());
  Frames(1);
  auto ad = std::make_shared<qb::NativeAd>(qb::NativeAdAssets::Sample("x"));
  Arrive(panel, ad);
  Frames(1);
  EXPECT_TRUE(log.Contains(qb::LogLevel::Info, "Headline registration failed"));
  // Exactly one failure is expected: the headline's is logged and the remaining parts are still
  // filled and registered, as the checks below show for the body and the button.
  EXPECT_EQ(log.Count("registration failed"), 1);
  EXPECT_EQ(Label(panel->bodyText)->text, ad->GetBodyText().value());
  EXPECT_EQ(ad->Registered(qb::NativeAd::Part::CallToAction), panel->buttonText.get());
}

TEST_F(NativePanelTest, AnAdArrivingAfterTheCloseStaysStoredAndHidden) {
  Up(Offline());
  AdmobNativeAds* panel = MakeNativePanel();
  Frames(1);
  // The close comes before the arrival. From then on a stored advertisement stays waiting, and
  // frames do not show it until a new request lifts the closed state.
  panel->DestroyObject();
  auto late = std::make_shared<qb::NativeAd>(qb::NativeAdAssets::Sample("x"));
  Arrive(panel, late);
  Frames(3);
  EXPECT_FALSE(panel->nativObject->activeSelf());
  EXPECT_EQ(panel->nativeAd.Load(), late) << "stored";
  EXPECT_TRUE(panel->unifiedNativeAdLoaded) << "and still waiting";
  // A request resets both the closed state and the waiting flag. Without the second reset, the
  // next frame would show the late advertisement as though it answered this request.
  panel->RequestNativeAd();
  EXPECT_FALSE(panel->destroyOrNot);
  EXPECT_FALSE(panel->unifiedNativeAdLoaded) << "the waiting ad is discarded";
  Frames(2);
  EXPECT_FALSE(panel->nativObject->activeSelf());
}

TEST_F(NativePanelTest, FailedLoadsAreRetriedWhileOnlineOnly) {
  for (bool online : {true, false}) {
    SCOPED_TRACE(online ? "online" : "offline");
    // Each pass needs its own start with its own definition, so whatever is still up is taken down
    // first.
    Down();
    // This local capture hides the fixture's log of the same name, so the count below covers the
    // current pass only.
    qb::LogCapture log;
    OnlineDef def;
    def.ads.fill = qb::AdFill::NoFill;
    def.internetReachable = online;
    Up(def);
    AdmobNativeAds* panel = MakeNativePanel();
    Frames(1);
    panel->RequestNativeAd();
    // Eight rounds leave time for a series of requests to fail and be repeated. Online, at least
    // five failures must show up, which leaves room for timing; offline, the first request fails
    // once and nothing follows it.
    for (int i = 0; i < 8; ++i) Settle(1);
    int failures = log.Count("Native ad failed to load: No fill");
    if (online) {
      EXPECT_GE(failures, 5) << "an unbroken series of requests";
    } else {
      EXPECT_EQ(failures, 1);
    }
    EXPECT_FALSE(panel->nativObject->activeSelf());
  }
}

TEST_F(NativePanelTest, APanelKeepsTheNativeIdentifierItWasMadeWith) {
  Up(Offline());
  GoogleMobileAdsDemoScript::NativeId = "qbads-pub-1111111111111111/1000000004";
  AdmobNativeAds* first = MakeNativePanel();
  EXPECT_EQ(AdmobNativeAds::instance.get(), first);
  // The identifier changes after the first panel was made. The first keeps its old value, and only
  // the panel made next picks up the new one.
  GoogleMobileAdsDemoScript::NativeId = "qbads-pub-2222222222222222/2000000004";
  EXPECT_EQ(first->adId, "qbads-pub-1111111111111111/1000000004");
  AdmobNativeAds* next = MakeNativePanel();  // the next play scene's
  EXPECT_EQ(next->adId, "qbads-pub-2222222222222222/2000000004");
  EXPECT_EQ(AdmobNativeAds::instance.get(), next) << "the panel made last";
}
