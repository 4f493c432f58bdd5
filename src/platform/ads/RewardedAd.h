#pragma once
// A full-screen ad the player chooses to watch for a reward. Events (on the network's thread):
// loaded, failed to load, opening, failed to show (with a message), user earned reward (only when
// watched to its end, just before closed) and closed. A rewarded ad shows once and has no destroy:
// one that is let go while loading still finishes its load and raises its events.
//
// Made with Create() on the main thread; LoadAd and Show are main-thread calls.
#include <memory>
#include <string>

#include "platform/ads/AdEvents.h"
#include "platform/ads/AdRequest.h"

namespace qb {

namespace ads_detail {
class AdCore;
}

class RewardedAd : public std::enable_shared_from_this<RewardedAd> {
  struct Token {};

 public:
  static std::shared_ptr<RewardedAd> Create(std::string adUnitId);
  RewardedAd(Token, std::string adUnitId);
  ~RewardedAd();
  RewardedAd(const RewardedAd&) = delete;
  RewardedAd& operator=(const RewardedAd&) = delete;

  AdEvent<RewardedAd, EventArgs> onAdLoaded;
  AdEvent<RewardedAd, AdErrorEventArgs> onAdFailedToLoad;
  AdEvent<RewardedAd, EventArgs> onAdOpening;
  AdEvent<RewardedAd, AdErrorEventArgs> onAdFailedToShow;
  AdEvent<RewardedAd, Reward> onUserEarnedReward;
  AdEvent<RewardedAd, EventArgs> onAdClosed;

  void LoadAd(const AdRequest& request);
  // Loaded and not yet shown. Safe from any thread.
  bool IsLoaded() const;
  // Covers the game with the ad; when it is not loaded, or another ad covers the game, raises
  // failed to show instead.
  void Show();

  const std::string& adUnitId() const;

 private:
  std::shared_ptr<ads_detail::AdCore> core_;
};

}  // namespace qb
