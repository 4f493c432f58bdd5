/*
 * Requests a native ad and moves the outcome onto the main thread. RequestNativeAd hides the panel
 * and starts a loader; a loaded ad raises a flag that Update turns into a visible, filled panel,
 * while a failure queues a retry that Update runs. DestroyObject blocks the showing until another
 * request lifts the block.
 */
#include "services/AdmobNativeAds.h"

#include "platform/device/Device.h"
#include "platform/log/Log.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "services/GoogleMobileAdsDemoScript.h"

namespace quembly {

qb::Ref<AdmobNativeAds> AdmobNativeAds::instance;

AdmobNativeAds::~AdmobNativeAds() { guard_.Release(); }

void AdmobNativeAds::Awake() {
  instance = this;
  adId = GoogleMobileAdsDemoScript::NativeId;
}

void AdmobNativeAds::OnDestroy() { guard_.Release(); }

void AdmobNativeAds::RequestNativeAd() {
  destroyOrNot = false;
  // Cleared before the load starts: the loaded event comes from another thread, and a later reset
  // could wipe out its signal.
  unifiedNativeAdLoaded = false;
  nativObject->SetActive(false);
  std::shared_ptr<qb::AdLoader> loader = qb::AdLoader::Builder(adId).ForUnifiedNativeAd().Build();
  loader->onUnifiedNativeAdLoaded.Subscribe(guard_.Bind(&AdmobNativeAds::HandleUnifiedNativeAdLoaded));
  loader->onAdFailedToLoad.Subscribe(guard_.Bind(&AdmobNativeAds::HandleNativeAdFailedToLoad));
  loader->LoadAd(qb::AdRequest::Builder().Build());
}

void AdmobNativeAds::HandleUnifiedNativeAdLoaded(qb::AdLoader&, const qb::NativeAdEventArgs& args) {
  qb::Log::Info("Unified Native ad loaded.");
  // The ad first, then the flag: the frame that sees the flag always finds the ad.
  nativeAd.Store(args.nativeAd);
  unifiedNativeAdLoaded = true;
}

void AdmobNativeAds::HandleNativeAdFailedToLoad(qb::AdLoader&, const qb::AdErrorEventArgs& args) {
  qb::Log::Info("Native ad failed to load: " + args.message);
  mainThread_.Post([this] {
    // Reachability is read when Update runs this, not when the failure arrives. If the device is
    // offline then, no retry follows and the panel waits for another RequestNativeAd.
    qb::Device* device = qb::Device::Current();
    if (device && device->InternetReachable()) RequestNativeAd();
  });
}

void AdmobNativeAds::Update() {
  // Comes before the early return, since a retry is queued just when no ad has arrived to raise
  // the flag.
  mainThread_.RunPending();
  if (!unifiedNativeAdLoaded || destroyOrNot) return;
  // Lowered before the ad is read: if another ad lands in between, its flag survives and the next
  // frame fills the panel again. Lowering it afterwards could lose that signal.
  unifiedNativeAdLoaded = false;
  nativObject->SetActive(true);
  std::shared_ptr<qb::NativeAd> ad = nativeAd.Load();
  if (ad) Fill(*ad);
}

// A part the ad does not bring is skipped and its slot keeps its earlier content. A failed
// registration is only logged, and the remaining parts are still filled.
void AdmobNativeAds::Fill(qb::NativeAd& ad) {
  auto rawImage = [](qb::GameObject* slot) { return slot ? slot->GetComponent<qb::RawImage>() : nullptr; };
  auto text = [](qb::GameObject* slot) { return slot ? slot->GetComponent<qb::Text>() : nullptr; };

  if (std::shared_ptr<qb::Texture> logo = ad.GetAdChoicesLogoTexture()) {
    if (qb::RawImage* image = rawImage(adChoiceTexture)) image->texture = logo;
    if (!ad.RegisterAdChoicesLogoGameObject(adChoiceTexture)) qb::Log::Info("AdChoices logo registration failed");
  }
  if (std::shared_ptr<qb::Texture> icon = ad.GetIconTexture()) {
    if (qb::RawImage* image = rawImage(appIcon)) image->texture = icon;
    if (!ad.RegisterIconImageGameObject(appIcon)) qb::Log::Info("Icon registration failed");
  }
  if (std::optional<std::string> headline = ad.GetHeadlineText()) {
    if (qb::Text* label = text(headlines)) label->text = *headline;
    if (!ad.RegisterHeadlineTextGameObject(headlines)) qb::Log::Info("Headline registration failed");
  }
  if (std::optional<std::string> body = ad.GetBodyText()) {
    if (qb::Text* label = text(bodyText)) label->text = *body;
    if (!ad.RegisterBodyTextGameObject(bodyText)) qb::Log::Info("Body text registration failed");
  }
  if (!isSmallNative) {
    std::vector<std::shared_ptr<qb::Texture>> images = ad.GetImageTextures();
    if (!images.empty())
      if (qb::RawImage* image = rawImage(bigImage)) image->texture = images[0];
  }
  if (std::optional<std::string> action = ad.GetCallToActionText())
    if (qb::Text* label = text(buttonText)) label->text = *action;
  // Stands outside the text check, unlike the registrations above, so the button is registered
  // even when the ad brings no action text.
  if (!ad.RegisterCallToActionGameObject(buttonText)) qb::Log::Info("Call to action registration failed");
}

void AdmobNativeAds::DestroyObject() {
  unifiedNativeAdLoaded = false;
  nativObject->SetActive(false);
  destroyOrNot = true;
}

}  // namespace quembly
