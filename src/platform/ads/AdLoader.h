#pragma once
// Loads native ads for one ad unit. Each LoadAd raises, on the network's thread, either
// onUnifiedNativeAdLoaded with a new NativeAd or onAdFailedToLoad with a message. A loader that
// is let go while loading still finishes its load and raises its events.
//
//   auto loader = qb::AdLoader::Builder(id).ForUnifiedNativeAd().Build();
//   loader->onUnifiedNativeAdLoaded.Subscribe(...);
//   loader->LoadAd(qb::AdRequest::Builder().Build());
#include <memory>
#include <string>

#include "platform/ads/AdEvents.h"
#include "platform/ads/AdRequest.h"

namespace qb {

class AdLoader : public std::enable_shared_from_this<AdLoader> {
  struct Token {};

 public:
  class Builder {
   public:
    explicit Builder(std::string adUnitId) : adUnitId_(std::move(adUnitId)) {}
    // Asks for the unified native format (the only one the network serves).
    Builder& ForUnifiedNativeAd() {
      unifiedNative_ = true;
      return *this;
    }
    std::shared_ptr<AdLoader> Build() const;

   private:
    std::string adUnitId_;
    bool unifiedNative_ = false;
  };

  AdLoader(Token, std::string adUnitId, bool unifiedNative);
  ~AdLoader();
  AdLoader(const AdLoader&) = delete;
  AdLoader& operator=(const AdLoader&) = delete;

  AdEvent<AdLoader, NativeAdEventArgs> onUnifiedNativeAdLoaded;
  AdEvent<AdLoader, AdErrorEventArgs> onAdFailedToLoad;

  // Main thread.
  void LoadAd(const AdRequest& request);

  const std::string& adUnitId() const { return adUnitId_; }

 private:
  std::string adUnitId_;
  bool unifiedNative_;
};

}  // namespace qb
