#include "support/GameWithAds.h"

#include <chrono>

#include "common/PreferenceKeys.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/prefs/PlayerPrefs.h"

namespace quembly::test {

GameWithAds::GameWithAds(qb::AdFill fill) {
  qb::PlayerPrefs::SetInt(keys::tutorial, 3);
  qb::PlayerPrefs::SetInt(keys::fromStarting, 0);
  qb::AdNetworkDef def;
  def.fill = fill;
  def.loadTime = std::chrono::milliseconds(10);
  def.initializeTime = std::chrono::milliseconds(1);
  def.adLengthSeconds = 1;
  def.draw = false;
  network = std::make_unique<qb::AdNetwork>(game.engine(), def);
  game.engine().RemoveSystem(&game.ui());
  game.engine().AddSystem(&game.ui());
  ads = qb::GameObject::Create("GoogleMobileAdsDemoScript")->AddComponent<GoogleMobileAdsDemoScript>();
  // Its first frame takes the ad unit identifiers from the settings, as in the loader a second
  // before play; ads asked for before it would go out with no identifier.
  game.Frame();
}

GameWithAds::~GameWithAds() {
  game.engine().world().DestroyAll();  // the ad manager lets its ads go while the network runs
  network.reset();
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
