#pragma once
// The game's one ad manager. It starts the ad network and its mediation partner, fetches the
// remote configuration once a run (which may replace the built-in ad unit identifiers and choose
// a native ad instead of the banner), and owns the banner, the interstitial and the rewarded ad.
// Other controllers read its two loaded flags and call its five operations through Instance.
//
// It lives for the whole run: the first one keeps its object across scene loads, and a later
// copy destroys its own object. Its object must be a root, made before the play scene's game
// controller starts.
//
// Threads: the operations, start-up, the remote configuration completions and WaitForAds run on
// the main thread. The ad network raises its events on its own thread; the handlers there only
// set and clear the atomic flags, call the ad network and write the log. Requesting the next ad
// after a close replaces one of the ad objects, so a handler hands that request to the main
// thread, where it runs at the start of the next frame's update.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/ads/AdEvents.h"
#include "platform/ads/AdHandlerGuard.h"
#include "platform/ads/AdRequest.h"
#include "platform/ads/BannerView.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/ads/MainThreadQueue.h"
#include "platform/ads/RewardedAd.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/remoteconfig/RemoteConfig.h"

namespace quembly {

class GoogleMobileAdsDemoScript : public qb::Component {
 public:
  // Shared by the class, in the game's declaration order.
  static qb::Ref<GoogleMobileAdsDemoScript> Instance;
  static std::string BannerId;
  static std::string InterstitialId;
  static std::string RewardedId;
  static std::string MO_BannerId;
  static std::string MO_InterstitialId;
  static std::string MO_RewardedId;
  static std::string NativeId;

  // Fields of the ad manager, in the game's declaration order.
  std::shared_ptr<qb::BannerView> bannerView;
  std::shared_ptr<qb::InterstitialAd> interstitial;
  std::shared_ptr<qb::RewardedAd> rewardedAd;
  std::atomic<bool> _isRewardfinish{false};
  std::atomic<bool> _is_interstitial_loaded{false};
  std::atomic<bool> _is_rewarded_loaded{false};
  qb::DependencyStatus dependencyStatus = qb::DependencyStatus::UnavailableOther;
  std::string is_native_enable;
  std::atomic<bool> _btn_clicked{false};

  // How a full-screen ad ended, told on the main thread in the frame after its closed event
  // (the ad network's thread only posts it). By default it hands the ad back to the action that
  // is waiting for it (HandRewardToPendingAction); a test or tool may put its own hook here.
  enum class ClosedAd { Interstitial, Rewarded };
  std::function<void(ClosedAd ad, bool rewardEarned)> fullScreenAdClosed = &HandRewardToPendingAction;

  // The game's reward hand-over, main thread only. A closed interstitial or rewarded ad first
  // sets GameManager._isRewardfinish of the live game controller to `rewardEarned` (whether the
  // reward was earned on that showing; never for an interstitial), then runs the pending-reward
  // callback GameManager::call_back_delegate once, if one is stored and its object still lives.
  // A callback whose object went with a scene reload is dropped, never run. Whether the stored
  // callback is cleared is up to the handler it runs. Does nothing without a game controller.
  static void HandRewardToPendingAction(ClosedAd ad, bool rewardEarned);
  // The game controller sits above the ad manager: it puts its part of that hand-over here when
  // it wakes (GameManager::TakeClosedAd). Empty until then.
  static void (*pendingRewardHandOver)(bool rewardEarned);

  GoogleMobileAdsDemoScript();
  ~GoogleMobileAdsDemoScript() override;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // The operations other controllers call, on the main thread.
  void RequestBanner();
  void RequestInterstitial();
  void RequestRewardedVideoAds();
  void ShowInterstitial();
  void ShowRewardedAd();

  // Internal operations.
  qb::AdRequest CreateAdRequest();
  void FetchDataAsync();
  void FetchComplete(const qb::FetchTask& task);
  void RefrectProperties();
  qb::Routine WaitForAds();
  void No_Ad_Available();

  // Ad network events (on the network's thread).
  void HandleAdLoaded(qb::BannerView& sender, const qb::EventArgs& args);
  void HandleAdFailedToLoad(qb::BannerView& sender, const qb::AdErrorEventArgs& args);
  void HandleAdOpened(qb::BannerView& sender, const qb::EventArgs& args);
  void HandleAdClosed(qb::BannerView& sender, const qb::EventArgs& args);
  void HandleAdLeftApplication(qb::BannerView& sender, const qb::EventArgs& args);
  void HandleInterstitialLoaded(qb::InterstitialAd& sender, const qb::EventArgs& args);
  void HandleInterstitialFailedToLoad(qb::InterstitialAd& sender, const qb::AdErrorEventArgs& args);
  void HandleInterstitialOpened(qb::InterstitialAd& sender, const qb::EventArgs& args);
  void HandleInterstitialClosed(qb::InterstitialAd& sender, const qb::EventArgs& args);
  void HandleInterstitialLeftApplication(qb::InterstitialAd& sender, const qb::EventArgs& args);
  void HandleRewardedAdLoaded(qb::RewardedAd& sender, const qb::EventArgs& args);
  void HandleRewardedAdFailedToLoad(qb::RewardedAd& sender, const qb::AdErrorEventArgs& args);
  void HandleRewardedAdOpening(qb::RewardedAd& sender, const qb::EventArgs& args);
  void HandleRewardedAdFailedToShow(qb::RewardedAd& sender, const qb::AdErrorEventArgs& args);
  void HandleUserEarnedReward(qb::RewardedAd& sender, const qb::Reward& args);
  void HandleRewardedAdClosed(qb::RewardedAd& sender, const qb::EventArgs& args);

  // Whether this copy found another ad manager alive and is on its way out.
  bool isDuplicate() const { return duplicate_; }

 private:
  void DependencyChecked(qb::DependencyStatus status);

  qb::AdHandlerGuard<GoogleMobileAdsDemoScript> guard_{this};
  qb::MainThreadQueue mainThread_;
  bool duplicate_ = false;
};

}  // namespace quembly
