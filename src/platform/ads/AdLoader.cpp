/*
 * Builds native ad loaders and turns each load's outcome from the running network into one of two
 * events. The builder hands over its settings, LoadAd schedules the request, and the callback
 * raises the event.
 */
#include "platform/ads/AdLoader.h"

#include "platform/ads/AdNetwork.h"
#include "platform/ads/NativeAd.h"
#include "platform/log/Log.h"

namespace qb {

std::shared_ptr<AdLoader> AdLoader::Builder::Build() const {
  return std::make_shared<AdLoader>(Token{}, adUnitId_, unifiedNative_);
}

AdLoader::AdLoader(Token, std::string adUnitId, bool unifiedNative)
    : adUnitId_(std::move(adUnitId)), unifiedNative_(unifiedNative) {}

AdLoader::~AdLoader() = default;

void AdLoader::LoadAd(const AdRequest&) {
  AdNetwork* net = AdNetwork::Current();
  if (!net) {
    Log::Error("ad network: a native ad load with no network running is ignored");
    return;
  }
  // The callback owns this reference, so the loader outlives its caller's until the event is
  // raised.
  std::shared_ptr<AdLoader> self = shared_from_this();
  bool unified = unifiedNative_;
  net->ScheduleLoad(adUnitId_, [self, unified](bool ok, const std::string& message) {
    // A served load still fails unless ForUnifiedNativeAd was called on the builder.
    if (ok && !unified) {
      self->onAdFailedToLoad.Raise(*self, AdErrorEventArgs{"No ad format was asked for."});
      return;
    }
    if (!ok) {
      self->onAdFailedToLoad.Raise(*self, AdErrorEventArgs{message});
      return;
    }
    NativeAdEventArgs args;
    args.nativeAd = std::make_shared<NativeAd>(NativeAdAssets::Sample(self->adUnitId_));
    self->onUnifiedNativeAdLoaded.Raise(*self, args);
  });
}

}  // namespace qb
