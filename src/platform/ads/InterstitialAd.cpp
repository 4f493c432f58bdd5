/*
 * Runs a full-screen ad through its states on a shared AdCore: StartLoad fills it, and Show asks
 * the network to cover the game. Show hands over callbacks that raise the ad's events through the
 * core's Dispatch.
 */
#include "platform/ads/InterstitialAd.h"

#include "platform/ads/AdNetwork.h"
#include "platform/ads/internal/AdCore.h"
#include "platform/ads/internal/AdLoad.h"
#include "platform/log/Log.h"

namespace qb {

using ads_detail::AdState;

std::shared_ptr<InterstitialAd> InterstitialAd::Create(std::string adUnitId) {
  return std::make_shared<InterstitialAd>(Token{}, std::move(adUnitId));
}

InterstitialAd::InterstitialAd(Token, std::string adUnitId)
    : core_(std::make_shared<ads_detail::AdCore>(std::move(adUnitId))) {}

InterstitialAd::~InterstitialAd() = default;

void InterstitialAd::LoadAd(const AdRequest&) {
  ads_detail::StartLoad(shared_from_this(), core_, "an interstitial load");
}

// Asks for both, so a destroyed ad counts as not loaded whatever state its core was left in.
bool InterstitialAd::IsLoaded() const { return core_->state() == AdState::Loaded && !core_->destroyed(); }

void InterstitialAd::Show() {
  AdNetwork* net = AdNetwork::Current();
  if (!net || !IsLoaded()) {
    Log::Infof("ad network: interstitial {} is not loaded; nothing shown", core_->adUnitId());
    return;
  }
  std::shared_ptr<InterstitialAd> self = shared_from_this();
  // Turns a pointer to an event member into a callback that raises that event. Each callback holds
  // the ad by shared_ptr, so it stays alive for as long as the network keeps the cover's
  // callbacks.
  auto raise = [self](AdEvent<InterstitialAd, EventArgs> InterstitialAd::*event) {
    return [self, event] { self->core_->Dispatch([&] { ((*self).*event).Raise(*self, EventArgs{}); }); };
  };
  AdNetwork::CoverRequest cover;
  cover.rewarded = false;
  cover.adUnitId = core_->adUnitId();
  cover.onOpening = raise(&InterstitialAd::onAdOpening);
  cover.onClosed = raise(&InterstitialAd::onAdClosed);
  cover.onLeaving = raise(&InterstitialAd::onAdLeavingApplication);
  if (!net->BeginCover(std::move(cover))) {
    Log::Infof("ad network: interstitial {} not shown: another ad covers the game", core_->adUnitId());
    return;
  }
  // Set only once the cover is accepted: a refused ad stays Loaded and can be shown later. From
  // here IsLoaded is false, so a second Show stops at the check above.
  core_->SetState(AdState::Showing);
}

void InterstitialAd::Destroy() { core_->Destroy(); }
bool InterstitialAd::IsDestroyed() const { return core_->destroyed(); }
const std::string& InterstitialAd::adUnitId() const { return core_->adUnitId(); }

}  // namespace qb
