#include "support/GameWithAds.h"

#include <chrono>

#include "common/PreferenceKeys.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/prefs/PlayerPrefs.h"

namespace quembly::test {

namespace {

HarnessDef WithAds(qb::AdFill fill) {
  qb::AdNetworkDef ads;
  ads.fill = fill;
  ads.loadTime = std::chrono::milliseconds(10);
  ads.initializeTime = std::chrono::milliseconds(1);
  ads.adLengthSeconds = 1;
  ads.draw = false;
  HarnessDef def;
  def.ads = ads;
  return def;
}

}  // namespace

GameWithAds::GameWithAds(qb::AdFill fill) : game(WithAds(fill)), network(game.ads()) {
  qb::PlayerPrefs::SetInt(keys::tutorial, 3);
  qb::PlayerPrefs::SetInt(keys::fromStarting, 0);
  ads = qb::GameObject::Create("GoogleMobileAdsDemoScript")->AddComponent<GoogleMobileAdsDemoScript>();
  // Its first frame takes the ad unit identifiers from the settings, as in the loader a second
  // before play; ads asked for before it would go out with no identifier.
  game.Frame();
}

GameWithAds::~GameWithAds() {
  game.engine().world().DestroyAll();  // the ad manager lets its ads go while the network runs
}

void GameWithAds::Frame() {
  network->WaitIdle(std::chrono::milliseconds(500));
  game.Frame();
}

void GameWithAds::Frames(int n) {
  for (int i = 0; i < n; ++i) Frame();
}

bool GameWithAds::Until(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    Frame();
  }
  return done();
}

}  // namespace quembly::test
