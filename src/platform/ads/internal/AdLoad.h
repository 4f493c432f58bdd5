#pragma once
// The load every full-screen and banner ad makes in the same way.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/ads/AdEvents.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/internal/AdCore.h"
#include "platform/log/Log.h"

namespace qb::ads_detail {

// The network's load scheduling, for StartLoad only.
struct LoadAccess {
  template <typename F>
  static void Schedule(AdNetwork& net, const std::string& adUnitId, F&& done) {
    net.ScheduleLoad(adUnitId, std::forward<F>(done));
  }
};

// Starts a load of `ad` (whose state is `core`) on the running network. A newer load supersedes
// this one: only the latest load's outcome sets the state and raises onAdLoaded or
// onAdFailedToLoad, on the network's thread, and nothing is raised once the ad is destroyed.
// `what` names the load in the error line written when no network runs ("a banner load").
template <typename Ad>
void StartLoad(const std::shared_ptr<Ad>& ad, const std::shared_ptr<AdCore>& core, const char* what) {
  AdNetwork* net = AdNetwork::Current();
  if (!net) {
    Log::Errorf("ad network: {} with no network running is ignored", what);
    return;
  }
  if (core->destroyed()) return;
  const std::uint64_t serial = core->BeginLoad();
  LoadAccess::Schedule(*net, core->adUnitId(), [ad, core, serial](bool ok, const std::string& message) {
    if (!core->IsCurrentLoad(serial)) return;
    core->SetState(ok ? AdState::Loaded : AdState::FailedToLoad);
    core->Dispatch([&] {
      if (ok) {
        ad->onAdLoaded.Raise(*ad, EventArgs{});
      } else {
        ad->onAdFailedToLoad.Raise(*ad, AdErrorEventArgs{message});
      }
    });
  });
}

}  // namespace qb::ads_detail
