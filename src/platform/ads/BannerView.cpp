/*
 * Ties a banner to a shared AdCore, which answers for its load state and whether it is destroyed;
 * the banner itself keeps size, place and the shown flag. Create enters the banner with the
 * running network, and LoadAd hands it to StartLoad along with the core. A click becomes three
 * events, posted to the network and raised through the core's Dispatch.
 */
#include "platform/ads/BannerView.h"

#include <cassert>

#include "platform/ads/AdNetwork.h"
#include "platform/ads/internal/AdCore.h"
#include "platform/ads/internal/AdLoad.h"
#include "platform/engine/Application.h"
#include "platform/log/Log.h"

namespace qb {

using ads_detail::AdState;

std::shared_ptr<BannerView> BannerView::Create(std::string adUnitId, AdSize size, AdPosition position) {
  auto banner = std::make_shared<BannerView>(Token{}, std::move(adUnitId), size, position);
  // With no network running the banner is still returned, but no network knows of it.
  if (AdNetwork* net = AdNetwork::Current()) net->AddBanner(banner);
  return banner;
}

BannerView::BannerView(Token, std::string adUnitId, AdSize size, AdPosition position)
    : core_(std::make_shared<ads_detail::AdCore>(std::move(adUnitId))), size_(size), position_(position) {}

BannerView::~BannerView() = default;

void BannerView::LoadAd(const AdRequest&) { ads_detail::StartLoad(shared_from_this(), core_, "a banner load"); }

void BannerView::Destroy() {
  shown_.store(false);
  core_->Destroy();
}

bool BannerView::IsLoaded() const { return core_->state() == AdState::Loaded; }
bool BannerView::IsDestroyed() const { return core_->destroyed(); }
const std::string& BannerView::adUnitId() const { return core_->adUnitId(); }

// A 50 dp banner on a screen 1080 px wide: 1080 / 360 = 3 px per dp, so 150 px.
float BannerView::GetHeightInPixels() const { return size_.height * AdSize::PixelsPerDp(Screen::width()); }

void BannerView::Clicked() {
  AdNetwork* net = AdNetwork::Current();
  if (!net) return;
  Log::Infof("ad network: banner {} clicked", core_->adUnitId());
  // Captured by the posted work, so the banner outlives the wait even if the game lets go of it.
  std::shared_ptr<BannerView> self = shared_from_this();
  // A click opens the advertiser's page: the player leaves and comes back.
  net->Post([self] {
    self->core_->Dispatch([&] {
      self->onAdOpening.Raise(*self, EventArgs{});
      self->onAdLeavingApplication.Raise(*self, EventArgs{});
      self->onAdClosed.Raise(*self, EventArgs{});
    });
  });
}

}  // namespace qb
