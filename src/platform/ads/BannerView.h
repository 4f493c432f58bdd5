#pragma once
// A banner: a strip at the top or bottom of the screen that the network draws once it has loaded
// and been shown. Events (on the network's thread): loaded, failed to load, opening (the player
// clicked it), closed (back from the click) and leaving the application.
//
// Made with Create() on the main thread; Show and Hide are safe from any thread (a loaded handler
// shows its banner). After Destroy the banner draws nothing and raises no event; Destroy returns
// only once none of its handlers is running.
#include <atomic>
#include <memory>
#include <string>

#include "platform/ads/AdEvents.h"
#include "platform/ads/AdRequest.h"
#include "platform/ads/AdSize.h"

namespace qb {

namespace ads_detail {
class AdCore;
}

class BannerView : public std::enable_shared_from_this<BannerView> {
  struct Token {};

 public:
  static std::shared_ptr<BannerView> Create(std::string adUnitId, AdSize size, AdPosition position);
  BannerView(Token, std::string adUnitId, AdSize size, AdPosition position);
  ~BannerView();
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  AdEvent<BannerView, EventArgs> onAdLoaded;
  AdEvent<BannerView, AdErrorEventArgs> onAdFailedToLoad;
  AdEvent<BannerView, EventArgs> onAdOpening;
  AdEvent<BannerView, EventArgs> onAdClosed;
  AdEvent<BannerView, EventArgs> onAdLeavingApplication;

  // Starts loading; a load in flight is superseded. Main thread.
  void LoadAd(const AdRequest& request);
  void Show() { shown_.store(true); }
  void Hide() { shown_.store(false); }
  void Destroy();

  bool IsLoaded() const;
  bool IsShown() const { return shown_.load(); }
  bool IsDestroyed() const;
  // Loaded, shown and not destroyed: on the screen.
  bool IsOnScreen() const { return IsLoaded() && IsShown() && !IsDestroyed(); }

  const std::string& adUnitId() const;
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }
  // The banner's height on the current screen.
  float GetHeightInPixels() const;

 private:
  friend class AdNetwork;
  void Clicked();

  std::shared_ptr<ads_detail::AdCore> core_;
  AdSize size_;
  AdPosition position_;
  std::atomic<bool> shown_{false};
};

}  // namespace qb
