/*
 * Checks native ads, whose texts and textures are handed to the game to lay out itself. The
 * loading tests go through LoadInto, which builds a loader, subscribes both outcomes and starts
 * the load; the result may be read once WaitIdle has returned. The remaining tests build a
 * NativeAd directly from assets, to try registering game objects for clicks and reading parts that
 * are absent.
 */
#include <gtest/gtest.h>

#include "AdsFixture.h"
#include "platform/ads/AdLoader.h"
#include "platform/ads/NativeAd.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace qb;
using namespace qb::adstest;

namespace {

constexpr const char* kUnit = "qbads-pub-7305118264920473/2204458811";

// Filled in by handlers on the network's thread under the mutex. The tests read it without
// locking, which is sound only after WaitIdle. It must outlive the load, since the handlers hold a
// reference to it.
struct Loaded {
  std::mutex mutex;
  std::shared_ptr<NativeAd> ad;
  std::string failure;
  int events = 0;
};

// Passing false for `unified` leaves the builder without any format, which makes the load fail.
// Handlers are subscribed before LoadAd so that no outcome can be missed.
std::shared_ptr<AdLoader> LoadInto(Loaded& out, const std::string& unit, bool unified = true) {
  AdLoader::Builder b(unit);
  if (unified) b.ForUnifiedNativeAd();
  auto loader = b.Build();
  loader->onUnifiedNativeAdLoaded.Subscribe([&out](AdLoader&, const NativeAdEventArgs& e) {
    std::lock_guard lock(out.mutex);
    // Sharing ownership here keeps the ad usable after the event and the loader are gone.
    out.ad = e.nativeAd;
    ++out.events;
  });
  loader->onAdFailedToLoad.Subscribe([&out](AdLoader&, const AdErrorEventArgs& e) {
    std::lock_guard lock(out.mutex);
    out.failure = e.message;
    ++out.events;
  });
  loader->LoadAd(AdRequest::Builder().Build());
  return loader;
}

}  // namespace

TEST_F(AdsTest, ANativeLoadHandsOutACompleteSampleAd) {
  AdNetwork ads(engine, FastDef());
  Loaded got;
  LoadInto(got, kUnit);  // the loader itself is let go at once
  ASSERT_TRUE(ads.WaitIdle());
  ASSERT_EQ(got.events, 1);
  ASSERT_TRUE(got.ad);
  EXPECT_EQ(got.ad->GetHeadlineText(), "Sample ad");
  EXPECT_TRUE(got.ad->GetBodyText());
  EXPECT_EQ(got.ad->GetCallToActionText(), "Install");
  EXPECT_TRUE(got.ad->GetAdvertiserText());
  auto icon = got.ad->GetIconTexture();
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width(), icon->height());
  EXPECT_EQ(got.ad->GetIconTexture(), icon) << "drawn once, then kept";
  ASSERT_EQ(got.ad->GetImageTextures().size(), 1u);
  EXPECT_GT(got.ad->GetImageTextures()[0]->width(), got.ad->GetImageTextures()[0]->height());
  EXPECT_TRUE(got.ad->GetAdChoicesLogoTexture());
}

// Each case spoils one thing: the fill, the identifier or the requested format. The messages are
// compared by their beginning only.
TEST_F(AdsTest, NativeLoadsFailLikeTheOtherFormats) {
  struct Case {
    AdFill fill;
    const char* unit;
    bool unified;
    const char* failure;
  };
  const Case cases[] = {
      {AdFill::NoFill, kUnit, true, "No fill"},
      {AdFill::Fill, "banner-unit", true, "Invalid request"},
      {AdFill::Fill, kUnit, false, "No ad format"},
  };
  for (const Case& c : cases) {
    AdNetworkDef def = FastDef();
    def.fill = c.fill;
    AdNetwork ads(engine, def);
    Loaded got;
    LoadInto(got, c.unit, c.unified);
    ASSERT_TRUE(ads.WaitIdle());
    EXPECT_FALSE(got.ad);
    EXPECT_EQ(got.failure.rfind(c.failure, 0), 0u) << got.failure;
  }
}

TEST_F(AdsTest, RegistrationNeedsALiveObjectThePointerCanHit) {
  AdNetwork ads(engine, FastDef());
  // Made from sample assets without a load, so clicks can be tested with no waiting.
  auto ad = std::make_shared<NativeAd>(NativeAdAssets::Sample(kUnit));
  GameObject* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<Canvas>();
  GameObject* headline = GameObject::Create("Headline", canvas->transform());
  headline->AddComponent<RectTransform>();
  headline->AddComponent<Text>();
  // Has neither a RectTransform nor a graphic, so a pointer could never land on it.
  GameObject* bare = GameObject::Create("Bare", canvas->transform());

  EXPECT_TRUE(ad->RegisterHeadlineTextGameObject(headline));
  EXPECT_FALSE(ad->RegisterBodyTextGameObject(bare)) << "nothing to hit";
  // A null object is refused with false, like one that cannot be hit, and is no error for the
  // caller to guard against.
  EXPECT_FALSE(ad->RegisterCallToActionGameObject(nullptr));
  EXPECT_EQ(ad->Registered(NativeAd::Part::Headline), headline);
  EXPECT_EQ(ad->Registered(NativeAd::Part::Body), nullptr);

  // A press on a registered object is a click on the ad.
  engine.SetInputSource(&input);
  // The centre of the headline's world rectangle is used directly as the pointer position, so the
  // press is sure to fall on it.
  Rect2D r = headline->GetComponent<RectTransform>()->GetWorldRect();
  input.Press({r.x + r.width / 2, r.y + r.height / 2}).Release();
  Frames(2);
  EXPECT_EQ(ad->clicks(), 1);
}

TEST_F(AdsTest, PartsAnAdLacksReadAsMissing) {
  AdNetwork ads(engine, FastDef());
  // The texts are left at their defaults, which read as missing; the pictures have to be switched
  // off one by one.
  NativeAdAssets bare;
  bare.icon = false;
  bare.adChoicesLogo = false;
  bare.imageCount = 0;
  NativeAd ad(bare);
  EXPECT_FALSE(ad.GetHeadlineText());
  EXPECT_FALSE(ad.GetCallToActionText());
  EXPECT_EQ(ad.GetIconTexture(), nullptr);
  EXPECT_EQ(ad.GetAdChoicesLogoTexture(), nullptr);
  EXPECT_TRUE(ad.GetImageTextures().empty());
}
