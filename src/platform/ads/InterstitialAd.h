#pragma once
// A full-screen ad shown between levels. Events (on the network's thread): loaded, failed to load,
// opening (it covers the game), closed (it is gone again) and leaving the application (the player
// clicked the ad). An interstitial shows once: after Show it is no longer loaded.
//
// Made with Create() on the main thread; LoadAd, Show and Destroy are main-thread calls. After
// Destroy it raises no event; Destroy returns only once none of its handlers is running.
#include <memory>
#include <string>

#include "platform/ads/AdEvents.h"
#include "platform/ads/AdRequest.h"

namespace qb {

namespace ads_detail {
class AdCore;
}

class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
  struct Token {};

 public:
  static std::shared_ptr<InterstitialAd> Create(std::string adUnitId);
  InterstitialAd(Token, std::string adUnitId);
  ~InterstitialAd();
  InterstitialAd(const InterstitialAd&) = delete;
  InterstitialAd& operator=(const InterstitialAd&) = delete;

  AdEvent<InterstitialAd, EventArgs> onAdLoaded;
  AdEvent<InterstitialAd, AdErrorEventArgs> onAdFailedToLoad;
  AdEvent<InterstitialAd, EventArgs> onAdOpening;
  AdEvent<InterstitialAd, EventArgs> onAdClosed;
  AdEvent<InterstitialAd, EventArgs> onAdLeavingApplication;

  void LoadAd(const AdRequest& request);
  // Loaded and not yet shown. Safe from any thread.
  bool IsLoaded() const;
  // Covers the game with the ad when it is loaded and no other ad covers the game; otherwise logs
  // and does nothing.
  void Show();
  void Destroy();
  bool IsDestroyed() const;

  const std::string& adUnitId() const;

 private:
  std::shared_ptr<ads_detail::AdCore> core_;
};

}  // namespace qb
