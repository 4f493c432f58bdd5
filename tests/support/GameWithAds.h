#pragma once
// The headless game with the simulated ad network (loads of 10 ms, ads of one second, nothing
// drawn) and the ad manager made before the play scene, as the loader makes it. The ad covering
// the game takes the pointer before the UI, as in the game. The tutorial is taken as done and the
// launch interstitial as shown, so loads of the play scene show neither.
#include <functional>
#include <memory>

#include "platform/ads/AdNetwork.h"
#include "services/GoogleMobileAdsDemoScript.h"
#include "support/GameHarness.h"

namespace quembly::test {

class GameWithAds {
 public:
  explicit GameWithAds(qb::AdFill fill = qb::AdFill::Fill);
  ~GameWithAds();
  GameWithAds(const GameWithAds&) = delete;
  GameWithAds& operator=(const GameWithAds&) = delete;

  // A frame, with the ad network's thread first given time to raise what it has due.
  void Frame();
  void Frames(int n);
  // Runs frames until `done` holds (checked before the first too); false if `maxFrames` pass first.
  bool Until(const std::function<bool()>& done, int maxFrames);

  GameHarness game;
  qb::AdNetwork* network = nullptr;  // the harness's
  GoogleMobileAdsDemoScript* ads = nullptr;
};

}  // namespace quembly::test
