/*
 * Runs a rewarded ad on a shared AdCore: StartLoad fills it, and Show asks the network to cover
 * the game, passing callbacks for opening, reward and closing. A Show that is turned down while a
 * network runs reports back through onAdFailedToShow.
 */
#include "platform/ads/RewardedAd.h"

#include "platform/ads/AdNetwork.h"
#include "platform/ads/internal/AdCore.h"
#include "platform/ads/internal/AdLoad.h"
#include "platform/log/Log.h"

namespace qb {

using ads_detail::AdState;

std::shared_ptr<RewardedAd> RewardedAd::Create(std::string adUnitId) {
  return std::make_shared<RewardedAd>(Token{}, std::move(adUnitId));
}

RewardedAd::RewardedAd(Token, std::string adUnitId)
    : core_(std::make_shared<ads_detail::AdCore>(std::move(adUnitId))) {}

RewardedAd::~RewardedAd() = default;

void RewardedAd::LoadAd(const AdRequest&) { ads_detail::StartLoad(shared_from_this(), core_, "a rewarded ad load"); }

bool RewardedAd::IsLoaded() const { return core_->state() == AdState::Loaded; }

void RewardedAd::Show() {
  AdNetwork* net = AdNetwork::Current();
  // With no network there is nothing to post the failure event through, so a log line is the only
  // sign.
  if (!net) {
    Log::Error("ad network: a rewarded ad shown with no network running is ignored");
    return;
  }
  std::shared_ptr<RewardedAd> self = shared_from_this();
  // Posted and not raised on the spot, so the handler does not run inside the caller's Show. The
  // message and the ad are captured by value to last until then.
  auto failed = [self, net](std::string message) {
    net->Post([self, message] {
      self->core_->Dispatch([&] { self->onAdFailedToShow.Raise(*self, AdErrorEventArgs{message}); });
    });
  };
  if (!IsLoaded()) {
    failed("The ad is not ready to be shown.");
    return;
  }
  auto raise = [self](AdEvent<RewardedAd, EventArgs> RewardedAd::*event) {
    return [self, event] { self->core_->Dispatch([&] { ((*self).*event).Raise(*self, EventArgs{}); }); };
  };
  AdNetwork::CoverRequest cover;
  cover.rewarded = true;
  cover.adUnitId = core_->adUnitId();
  cover.onOpening = raise(&RewardedAd::onAdOpening);
  cover.onClosed = raise(&RewardedAd::onAdClosed);
  // Copied at Show, so the callback does not need the network's definition later.
  Reward reward = net->def().reward;
  cover.onEarned = [self, reward] { self->core_->Dispatch([&] { self->onUserEarnedReward.Raise(*self, reward); }); };
  if (!net->BeginCover(std::move(cover))) {
    failed("Another ad is showing.");
    return;
  }
  // Comes after the cover is accepted, so an ad refused because of another one stays Loaded for a
  // later try.
  core_->SetState(AdState::Showing);
}

const std::string& RewardedAd::adUnitId() const { return core_->adUnitId(); }

}  // namespace qb
