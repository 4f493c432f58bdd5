#pragma once
// The play scene's native ad panel, shown in place of the banner when the remote configuration
// chooses "native". It loads one native ad at a time; when one has arrived it fills its own UI
// objects with the ad's pictures and texts in the next frame, and registers each filled object
// with the ad as the part it shows. It is rebuilt with the play scene on every level reload.
//
// Scene contract: the panel component sits on an object that stays active (its per-frame filling
// must run while the panel is hidden); `nativObject` is the part that shows and hides. The slots
// hold a RawImage (pictures) or a Text (texts).
//
// Threads: the ad network's loaded and failed events arrive on its own thread. The loaded handler
// only stores the ad and then sets the flag; a retry after a failure is carried out on the main
// thread, because a request hides a scene object.
#include <atomic>
#include <memory>
#include <string>

#include "platform/ads/AdEvents.h"
#include "platform/ads/AdHandlerGuard.h"
#include "platform/ads/AdLoader.h"
#include "platform/ads/MainThreadQueue.h"
#include "platform/ads/NativeAd.h"
#include "platform/ads/SharedSlot.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace quembly {

class AdmobNativeAds : public qb::Component {
 public:
  // Fields in the game's declaration order.
  static qb::Ref<AdmobNativeAds> instance;
  std::string adId;
  qb::SharedSlot<qb::NativeAd> nativeAd;
  std::atomic<bool> unifiedNativeAdLoaded{false};
  qb::Ref<qb::GameObject> nativObject;
  qb::Ref<qb::GameObject> adChoiceTexture;
  qb::Ref<qb::GameObject> appIcon;
  qb::Ref<qb::GameObject> headlines;
  qb::Ref<qb::GameObject> bodyText;
  qb::Ref<qb::GameObject> bigImage;
  qb::Ref<qb::GameObject> buttonText;
  bool isSmallNative = false;
  bool destroyOrNot = false;

  ~AdmobNativeAds() override;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // Hides the panel and loads a new native ad (main thread).
  void RequestNativeAd();
  // Hides the panel and keeps it hidden until the next request.
  void DestroyObject();

  // Ad network events (on the network's thread).
  void HandleUnifiedNativeAdLoaded(qb::AdLoader& sender, const qb::NativeAdEventArgs& args);
  void HandleNativeAdFailedToLoad(qb::AdLoader& sender, const qb::AdErrorEventArgs& args);

 private:
  // Puts the arrived ad on screen (the per-frame filling).
  void Fill(qb::NativeAd& ad);

  qb::AdHandlerGuard<AdmobNativeAds> guard_{this};
  qb::MainThreadQueue mainThread_;
};

}  // namespace quembly
