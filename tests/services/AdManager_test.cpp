/*
 * Runs the ad manager through whole game runs: the fetch of the remote configuration from the
 * fixture's server, the unit identifiers taken from it, and banners, interstitials and rewarded
 * ads being requested, shown and closed. The server's answer has to be set before the manager
 * starts, since it fetches once a run. Ad events are handled on the ad network's thread, so the
 * tests step frames until a log line or flag appears, and call Settle before reading what a
 * handler stores after its line. Tests that loop over cases call Down first, so each case is a run
 * of its own.
 */
#include <gtest/gtest.h>

#include "ServicesFixture.h"
#include "platform/ads/AdUnitId.h"
#include "platform/engine/Scene.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "services/AdmobNativeAds.h"
#include "services/GoogleMobileAdsDemoScript.h"

using namespace quembly;
using namespace quembly::servicestest;

namespace {

// The four differ in their last digit, so a value applied to the wrong kind of ad fails a
// comparison instead of passing unnoticed.
const std::string kRemoteBanner = "qbads-pub-1111111111111111/1000000001";
const std::string kRemoteInterstitial = "qbads-pub-1111111111111111/1000000002";
const std::string kRemoteRewarded = "qbads-pub-1111111111111111/1000000003";
const std::string kRemoteNative = "qbads-pub-1111111111111111/1000000004";

// The text is pasted into the JSON as it stands, without escaping: a quote or backslash in
// `topAdType` would break the document and turn the test into one of a failed fetch.
std::string Config(const std::string& topAdType) {
  return R"({"top_ad_type":")" + topAdType + R"(","admob_banner":")" + kRemoteBanner + R"(","admob_interstitial":")" +
         kRemoteInterstitial + R"(","admob_reward":")" + kRemoteRewarded + R"(","admob_native":")" + kRemoteNative +
         R"("})";
}

class AdManagerTest : public ServicesTest {
 protected:
  using Ads = GoogleMobileAdsDemoScript;

  // An ad manager on its own root object; its start-up runs in the next frame.
  Ads* MakeAdManager(const std::string& name = "AdManager") {
    return qb::GameObject::Create(name)->AddComponent<Ads>();
  }
  // An ad manager that has started and applied the remote configuration `config`.
  Ads* StartedWith(const std::string& config) {
    server.SetConfig(config);
    Up();
    Ads* ads = MakeAdManager();
    // EXPECT and not ASSERT, because gtest's ASSERT macros return void and cannot be used in a
    // function that returns a value. After a timeout the failure is recorded, but the caller still
    // gets a manager, one without remote values.
    EXPECT_TRUE(FramesUntil([&] { return log.Contains("Remote data loaded and ready"); }));
    return ads;
  }
  // True once both loads have reported. The result is false when the frames run out, so callers
  // wrap it in ASSERT_TRUE. It needs both ads requested beforehand, which start-up does only after
  // a successful fetch.
  bool WaitForFlags(Ads* a) {
    return FramesUntil([a] { return a->_is_interstitial_loaded && a->_is_rewarded_loaded; });
  }
  // The index of the first log line containing `part`, or -1.
  int LineOf(const std::string& part) const {
    auto lines = log.Lines();
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].text.find(part) != std::string::npos) return static_cast<int>(i);
    // When comparing two results, first make sure the earlier line exists: a missing one gives -1,
    // which is below every real index and would pass as "came first".
    return -1;
  }
};

}  // namespace

TEST_F(AdManagerTest, TheBuiltInIdentifiersHaveTheNetworksForms) {
  // A fresh object and not Current(), whose fields other tests here overwrite, so only the
  // built-in values are judged.
  GameSettings s;
  for (const std::string& id : {s.bannerId, s.interstitialId, s.rewardedId, s.nativeId})
    EXPECT_TRUE(qb::IsAdUnitId(id)) << id;
  for (const std::string& id : {s.partnerBannerId, s.partnerInterstitialId, s.partnerRewardedId})
    EXPECT_TRUE(qb::IsPartnerUnitId(id)) << id;
}

TEST_F(AdManagerTest, StartUpFetchesOnceThenAppliesTheRemoteValuesInOrder) {
  Ads* ads = StartedWith(Config("banner"));
  EXPECT_EQ(ads->dependencyStatus, qb::DependencyStatus::Available);
  EXPECT_TRUE(ads->_btn_clicked == false);
  EXPECT_EQ(
      qb::AdNetwork::Current()->mediationPartnerUnits(),
      (std::vector<std::string>{GameSettings::Current().partnerBannerId, GameSettings::Current().partnerInterstitialId,
                                GameSettings::Current().partnerRewardedId}));
  EXPECT_TRUE(qb::AdNetwork::Current()->pauseOnBackground());
  // This line comes at error level even in a start-up that works, so an error line alone does not
  // mean failure. The prefix is also shared with the failed dependency check; the status compared
  // above is what tells the two apart.
  EXPECT_TRUE(log.Contains(qb::LogLevel::Error, "Tolvin + "));

  int completed = LineOf("Fetch completed successfully!");
  int ready = LineOf("Remote data loaded and ready (last fetch time ");
  ASSERT_GE(completed, 0);
  EXPECT_GT(ready, completed);
  auto lines = log.Lines();
  // Guards the three reads below: with `ready` at 10, index 13 is read, so at least 14 lines are
  // needed. The identifiers must follow the ready line directly, and any line logged between them
  // breaks the test.
  ASSERT_GT(lines.size(), static_cast<std::size_t>(ready + 3));
  EXPECT_EQ(lines[ready + 1].text, kRemoteBanner) << "one bare identifier a line";
  EXPECT_EQ(lines[ready + 2].text, kRemoteInterstitial);
  EXPECT_EQ(lines[ready + 3].text, kRemoteRewarded);

  EXPECT_EQ(Ads::BannerId, kRemoteBanner);
  EXPECT_EQ(Ads::NativeId, kRemoteNative);
  // The field keeps the fetched text itself, not a yes or no; the choice of panel or banner is
  // made from it at each banner request.
  EXPECT_EQ(ads->is_native_enable, "banner");
  ASSERT_TRUE(ads->interstitial);
  ASSERT_TRUE(ads->rewardedAd);
  EXPECT_EQ(ads->interstitial->adUnitId(), kRemoteInterstitial);
  EXPECT_EQ(ads->rewardedAd->adUnitId(), kRemoteRewarded);
  EXPECT_FALSE(ads->bannerView) << "start-up requests no banner";
  ASSERT_TRUE(WaitForFlags(ads));
  // A second fetch would need time to reach the server; counting straight away could miss it.
  Frames(100);
  EXPECT_EQ(server.Count("config"), 1) << "one fetch per run";
}

TEST_F(AdManagerTest, ARunWhoseFetchNeverSucceedsKeepsTheBuiltInsAndRequestsNothing) {
  struct Case {
    const char* name;
    std::string configUrl;  // empty: the server's
    int status;
    std::string body;
    const char* line;
    qb::LogLevel level;
  };
  // Each row is one way for the fetch to fail. In "no address" and "no server" the fixture's
  // server is never reached, so their status 200 plays no part. The brackets of "too deep" are
  // balanced, 80 opened and 80 closed, so that text is not rejected for a missing bracket.
  const Case cases[] = {
      {"no address", "ftp://config.example/c.json", 200, "",
       "Tolvin + Could not resolve all remote config dependencies: 2", qb::LogLevel::Error},
      {"server error", "", 500, Config("native"), "Fetch failed for unknown reason", qb::LogLevel::Info},
      {"not JSON", "", 200, "<html>", "Fetch failed for unknown reason", qb::LogLevel::Info},
      {"too deep", "", 200, std::string(80, '[') + std::string(80, ']'), "Fetch failed for unknown reason",
       qb::LogLevel::Info},
      {"throttled", "", 429, "", "Fetch throttled until ", qb::LogLevel::Info},
      {"no server", ClosedAddress("/config.json"), 200, "", "Fetch encountered an error.", qb::LogLevel::Info},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Down();  // a fresh run for each case
    // Hides the fixture's log for this case. Three rows wait for the same "Fetch failed for
    // unknown reason", so with a shared log the later ones would be satisfied at once by an
    // earlier row's line. LineOf still reads the fixture's log, not this one.
    qb::LogCapture log;
    server.SetConfig(c.body, c.status);
    OnlineDef def;
    def.configUrl = c.configUrl;
    Up(def);
    Ads* ads = MakeAdManager();
    // Up to 1500 frames of 0.02 s, which is 30 s of game time. A miss does not stop the loop, so
    // the other cases still run.
    EXPECT_TRUE(FramesUntil([&] { return log.Contains(c.level, c.line); }, 0.02f, 1500)) << c.line;
    // The checks below are mostly that something did not happen, so a late value or request gets
    // 60 frames to show itself first.
    Frames(60);
    EXPECT_EQ(Ads::BannerId, GameSettings::Current().bannerId);
    EXPECT_EQ(Ads::InterstitialId, GameSettings::Current().interstitialId);
    EXPECT_EQ(Ads::RewardedId, GameSettings::Current().rewardedId);
    EXPECT_EQ(Ads::NativeId, GameSettings::Current().nativeId);
    EXPECT_EQ(ads->is_native_enable, "");
    EXPECT_FALSE(ads->interstitial);
    EXPECT_FALSE(ads->rewardedAd);
    EXPECT_FALSE(ads->_is_interstitial_loaded);
    EXPECT_FALSE(ads->_is_rewarded_loaded);
    EXPECT_FALSE(log.Contains("Remote data loaded and ready"));
  }
}

TEST_F(AdManagerTest, OnlyTheExactTextNativeChoosesTheNativePanel) {
  struct Case {
    const char* topAdType;
    bool native;
  };
  // The near misses differ from "native" by a capital or a trailing space, so a comparison that
  // trims or ignores case would fail here. The empty text takes the banner path too.
  const Case cases[] = {{"native", true}, {"Native", false}, {"banner", false}, {"native ", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topAdType);
    Down();
    qb::LogCapture log;
    server.SetConfig(Config(c.topAdType));
    Up();
    Ads* ads = MakeAdManager();
    // The request must come after the remote values are applied; before that the type is still
    // empty and even the "native" case would make a banner.
    ASSERT_TRUE(FramesUntil([&] { return log.Contains("Remote data loaded and ready"); }));
    AdmobNativeAds* panel = MakeNativePanel();
    Frames(1);
    ads->RequestBanner();
    EXPECT_EQ(static_cast<bool>(ads->bannerView), !c.native);
    ASSERT_TRUE(FramesUntil([&] {
      return c.native ? log.Contains("Unified Native ad loaded.") : log.Contains("HandleAdLoaded event received");
    }));
    // The line is written on the ad network's thread as its handler begins, before the handler
    // has stored the ad: only once the thread is idle has the panel something to show in the
    // next frame.
    Settle();
    EXPECT_EQ(panel->nativObject->activeSelf(), c.native);
    EXPECT_EQ(network().BannersOnScreen().size(), c.native ? 0u : 1u);
    if (!c.native) {
      EXPECT_EQ(network().BannersOnScreen()[0].adUnitId, kRemoteBanner);
    }
  }
}

TEST_F(AdManagerTest, ABannerMadeBeforeNativeArrivedStaysOnScreen) {
  server.SetConfig(Config("native"));
  Up();
  Ads* ads = MakeAdManager();
  Frames(1);                                  // start-up: the fetch is on its way
  AdmobNativeAds* panel = MakeNativePanel();  // the play scene's, made after the ad manager started
  // The fetch has not been applied yet, so the type is empty and this request takes the banner
  // path, with the built-in unit.
  ads->RequestBanner();
  ASSERT_TRUE(ads->bannerView);
  std::shared_ptr<qb::BannerView> first = ads->bannerView;
  EXPECT_EQ(first->adUnitId(), GameSettings::Current().bannerId) << "the built-in: nothing fetched yet";
  // Both conditions matter: without the remote values the next requests would still take the
  // banner path and replace the banner, and without the banner on screen there would be nothing to
  // see staying.
  ASSERT_TRUE(FramesUntil([&] { return log.Contains("Remote data loaded and ready") && first->IsOnScreen(); }));
  ads->RequestBanner();
  ads->RequestBanner();
  EXPECT_EQ(ads->bannerView, first) << "native requests leave the banner alone";
  EXPECT_TRUE(first->IsOnScreen());
  ASSERT_TRUE(FramesUntil([&] { return panel->nativObject->activeSelf(); }));
  // The panel and the older banner are showing together at this point; choosing native does not
  // take down what is already there.
  EXPECT_EQ(network().BannersOnScreen().size(), 1u);
}

TEST_F(AdManagerTest, EachBannerRequestDestroysThePreviousBannerAtOnce) {
  Ads* ads = StartedWith(Config("banner"));
  ads->RequestBanner();
  ASSERT_TRUE(FramesUntil([&] { return !network().BannersOnScreen().empty(); }));
  // Holding the pointer keeps the old banner alive, so its destroyed state can be read and the new
  // banner cannot happen to have the same address.
  std::shared_ptr<qb::BannerView> first = ads->bannerView;
  ads->RequestBanner();
  EXPECT_TRUE(first->IsDestroyed());
  EXPECT_NE(ads->bannerView, first);
  EXPECT_TRUE(network().BannersOnScreen().empty()) << "nothing shows until the new one has loaded";
  ASSERT_TRUE(FramesUntil([&] { return !network().BannersOnScreen().empty(); }));
  EXPECT_EQ(log.Count("HandleAdLoaded event received"), 2);
}

TEST_F(AdManagerTest, ASecondShowRewardedAdBeforeTheCloseDoesNothing) {
  Ads* ads = StartedWith(Config("banner"));
  ASSERT_TRUE(WaitForFlags(ads));
  std::shared_ptr<qb::RewardedAd> shown = ads->rewardedAd;
  ads->ShowRewardedAd();
  EXPECT_TRUE(ads->_btn_clicked);
  EXPECT_FALSE(ads->_is_rewarded_loaded);
  EXPECT_TRUE(network().IsCoveringGame());
  // With the flag set again, a second show that got past the guard would leave a trace: either it
  // clears the flag to show an ad, or it starts the waiting routine. The next checks look for
  // both.
  ads->_is_rewarded_loaded = true;  // as if another load had come in meanwhile
  ads->ShowRewardedAd();
  EXPECT_TRUE(ads->_is_rewarded_loaded) << "the guard held: nothing was cleared";
  EXPECT_FALSE(ads->IsRoutineRunning(0));
  EXPECT_EQ(ads->rewardedAd, shown);
  // Undoes the value set by hand, so that the wait for the flag further down is ended by the next
  // ad's own load.
  ads->_is_rewarded_loaded = false;
  ASSERT_TRUE(FramesUntil([&] { return log.Contains("HandleRewardedAdClosed event received"); }));
  Settle();
  EXPECT_FALSE(ads->_btn_clicked);
  EXPECT_NE(ads->rewardedAd, shown) << "the next rewarded ad is requested";
  ASSERT_TRUE(FramesUntil([&] { return ads->_is_rewarded_loaded.load(); }));
  EXPECT_EQ(log.Count("HandleRewardedAdOpening event received"), 1);
}

TEST_F(AdManagerTest, AFailedRewardedShowReleasesTheGuardAndAsksForTheNextAd) {
  Ads* ads = StartedWith(Config("banner"));
  ASSERT_TRUE(WaitForFlags(ads));
  // The interstitial is there only to occupy the screen, so that the rewarded show below fails
  // although its ad is loaded.
  ads->ShowInterstitial();
  ASSERT_TRUE(network().IsCoveringGame());
  std::shared_ptr<qb::RewardedAd> shown = ads->rewardedAd;
  ads->ShowRewardedAd();  // the screen is taken: this show fails
  ASSERT_TRUE(FramesUntil([&] { return log.Contains("HandleRewardedAdFailedToShow event received"); }));
  Settle();
  EXPECT_FALSE(ads->_btn_clicked) << "a failed show must not lock rewarded ads for the rest of the run";
  EXPECT_NE(ads->rewardedAd, shown) << "the next rewarded ad is requested";
  // The new ad must be loaded and the interstitial gone; if the screen were still covered, the
  // second show would fail like the first.
  ASSERT_TRUE(FramesUntil([&] { return ads->_is_rewarded_loaded.load() && !network().IsCoveringGame(); }));
  ads->ShowRewardedAd();
  EXPECT_TRUE(network().IsCoveringGame()) << "a later press shows the new ad";
}

TEST_F(AdManagerTest, WaitForAdsOfflineEndsAtTheProbesError) {
  Up();
  Ads* ads = MakeAdManager();
  Frames(2);
  GameSettings::Current().probeUrl = ClosedAddress("/probe");
  ads->ShowRewardedAd();  // no rewarded ad was ever requested
  ASSERT_TRUE(FramesUntil([&] { return log.Contains("Rewarded ad is not ready yet"); }, 0.1f));
  // The limit is on game time itself, not on a difference, so the frames run before the show count
  // against it as well. At 0.1 s a frame, a full wait would take 30 frames and go past it.
  EXPECT_LT(qb::Time::time(), 3.0) << "it did not wait out the 3 s";
  EXPECT_FALSE(ads->_btn_clicked);
  ASSERT_TRUE(ads->rewardedAd) << "No_Ad_Available asks for a rewarded ad";
  EXPECT_FALSE(network().IsCoveringGame());
}

TEST_F(AdManagerTest, WaitForAdsOnlineAlwaysWaitsTheSummedThreeSeconds) {
  struct Case {
    qb::AdFill fill;
    bool shows;
  };
  for (const Case& c : {Case{qb::AdFill::Fill, true}, Case{qb::AdFill::NoFill, false}}) {
    Down();
    qb::LogCapture log;
    OnlineDef def;
    def.ads.fill = c.fill;
    // With no ad requested at start-up, the show has to request one itself and wait for it, which
    // is the path under test.
    server.SetConfig("", 500);  // no remote values: nothing is requested before the show
    Up(def);
    Ads* ads = MakeAdManager();
    Frames(2);
    ASSERT_FALSE(ads->rewardedAd);
    ads->ShowRewardedAd();
    const float dt = 0.125f;  // exact in binary: 24 frames make exactly 3 s
    double loadedAt = -1, coveredAt = -1, probedAt = -1;
    // Each time is noted at the first frame where its condition holds, with -1 for not yet. The
    // rewarded ad's first appearance marks the start of the wait. Times are seen only once a
    // frame, hence the tolerance of one `dt`: the show must fall between 2.875 s and 3.125 s after
    // it.
    ASSERT_TRUE(FramesUntil(
        [&] {
          if (probedAt < 0 && ads->rewardedAd) probedAt = qb::Time::time();
          if (loadedAt < 0 && ads->rewardedAd && ads->rewardedAd->IsLoaded()) loadedAt = qb::Time::time();
          if (coveredAt < 0 && network().IsCoveringGame()) coveredAt = qb::Time::time();
          return coveredAt >= 0 || log.Contains("Rewarded ad is not ready yet");
        },
        dt, 400, 10));  // 10 ms a frame: the 20 ms load takes a few frames of the 24
    ASSERT_GE(probedAt, 0);
    if (c.shows) {
      ASSERT_GE(loadedAt, 0);
      EXPECT_LT(loadedAt - probedAt, 1.5) << "the ad was ready long before";
      EXPECT_GE(coveredAt - probedAt, 3.0 - dt) << "shown before the 3 s were up";
      EXPECT_LE(coveredAt - probedAt, 3.0 + dt);
      EXPECT_TRUE(ads->_is_rewarded_loaded) << "only ShowRewardedAd clears it";
    } else {
      EXPECT_FALSE(network().IsCoveringGame());
      // A load that fails does not shorten the wait either; the routine gives up only after the
      // same 3 s.
      EXPECT_GE(qb::Time::time() - probedAt, 3.0 - dt);
      EXPECT_FALSE(ads->_btn_clicked);
    }
  }
}

TEST_F(AdManagerTest, AReplacedRewardedAdStillSetsTheLoadedFlag) {
  Up();
  Ads* ads = MakeAdManager();
  Frames(2);
  ads->RequestRewardedVideoAds();  // the built-in unit: it will load
  std::shared_ptr<qb::RewardedAd> dropped = ads->rewardedAd;
  Ads::RewardedId = "not-a-unit";
  ads->RequestRewardedVideoAds();  // replaces it with one that cannot load
  Settle();
  EXPECT_TRUE(dropped->IsLoaded());
  EXPECT_FALSE(ads->rewardedAd->IsLoaded());
  EXPECT_TRUE(ads->_is_rewarded_loaded) << "the dropped ad's loaded event still counts";
  EXPECT_TRUE(log.Contains("HandleRewardedAdFailedToLoad event received with message: Invalid request"));
  // The flag says loaded, the current ad is not: showing goes the long way round.
  GameSettings::Current().probeUrl = ClosedAddress("/probe");
  // The show must ask the ad itself and not trust the flag alone. The closed probe address then
  // ends the waiting path with an error.
  ads->ShowRewardedAd();
  ASSERT_TRUE(FramesUntil([&] { return log.Contains("Rewarded ad is not ready yet"); }));
  EXPECT_FALSE(network().IsCoveringGame());
}

TEST_F(AdManagerTest, ShowInterstitialWithANewerRequestPendingShowsNothing) {
  Ads* ads = StartedWith(Config("banner"));
  ASSERT_TRUE(WaitForFlags(ads));
  // A new request leaves the flag as it was, so it now speaks for an ad that is destroyed. The
  // show that follows clears it, finds the pending ad not loaded, and requests a third.
  ads->RequestInterstitial();  // the loaded one is destroyed; the new one is still loading
  EXPECT_TRUE(ads->_is_interstitial_loaded);
  std::shared_ptr<qb::InterstitialAd> pending = ads->interstitial;
  ads->ShowInterstitial();
  EXPECT_FALSE(ads->_is_interstitial_loaded);
  EXPECT_FALSE(network().IsCoveringGame());
  EXPECT_TRUE(log.Contains("Interstitial is not ready yet"));
  EXPECT_NE(ads->interstitial, pending) << "requested again";
  EXPECT_TRUE(pending->IsDestroyed());
}

TEST_F(AdManagerTest, ClosingAnInterstitialRequestsTheNextAtOnce) {
  Ads* ads = StartedWith(Config("banner"));
  ASSERT_TRUE(WaitForFlags(ads));
  std::vector<std::pair<Ads::ClosedAd, bool>> closed;
  ads->fullScreenAdClosed = [&](Ads::ClosedAd ad, bool earned) { closed.emplace_back(ad, earned); };
  std::shared_ptr<qb::InterstitialAd> shown = ads->interstitial;
  ads->ShowInterstitial();
  EXPECT_TRUE(network().IsCoveringGame());
  EXPECT_FALSE(ads->_is_interstitial_loaded);
  ASSERT_TRUE(FramesUntil([&] { return log.Contains("HandleInterstitialClosed event received"); }));
  // Only 3 frames of 0.02 s are allowed, so a request put off by more than that fails the test.
  ASSERT_TRUE(FramesUntil([&] { return ads->interstitial != shown; }, 0.02f, 3)) << "requested in the next frame";
  EXPECT_FALSE(ads->_is_interstitial_loaded) << "true again only once the next one has loaded";
  ASSERT_TRUE(FramesUntil([&] { return ads->_is_interstitial_loaded.load(); }));
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].first, Ads::ClosedAd::Interstitial);
}

TEST_F(AdManagerTest, OnlyARewardedAdWatchedToItsEndEarnsTheReward) {
  Ads* ads = StartedWith(Config("banner"));
  std::vector<bool> earned;
  // The closed handler has already reset `_isRewardfinish` when this runs, so the `earned`
  // argument is the only place where the result can still be read.
  ads->fullScreenAdClosed = [&](Ads::ClosedAd ad, bool e) {
    EXPECT_EQ(ad, Ads::ClosedAd::Rewarded);
    EXPECT_FALSE(ads->_isRewardfinish) << "cleared by the closed event";
    earned.push_back(e);
  };
  // Watched to the end.
  ASSERT_TRUE(WaitForFlags(ads));
  ads->ShowRewardedAd();
  ASSERT_TRUE(FramesUntil([&] { return earned.size() == 1; }));
  EXPECT_TRUE(
      log.Contains("HandleRewardedAdRewarded event received for 10 coins==== 1111111111111111111111111111111111"));
  int rewardLine = LineOf("HandleRewardedAdRewarded event received");
  int closedLine = LineOf("HandleRewardedAdClosed event received ==== 222222222222222222222222222222222222");
  // The reward has to be handled before the close, because the close is what reports it. The
  // reward line is known to exist from the check above, so a -1 cannot pass here.
  EXPECT_LT(rewardLine, closedLine);
  // Closed early at the close control.
  ASSERT_TRUE(FramesUntil([&] { return ads->_is_rewarded_loaded.load(); }));
  ads->ShowRewardedAd();
  Frames(3);
  // Pressed while the ad still runs, so it closes without a reward; the count of reward lines
  // stays at the 1 from the first showing.
  input.Press(network().Cover().closeControlCenter).Release();
  ASSERT_TRUE(FramesUntil([&] { return earned.size() == 2; }));
  EXPECT_EQ(earned, (std::vector<bool>{true, false}));
  EXPECT_EQ(log.Count("HandleRewardedAdRewarded event received"), 1);
  EXPECT_FALSE(ads->_isRewardfinish);
  EXPECT_FALSE(ads->_btn_clicked);
}

TEST_F(AdManagerTest, ALaterCopyDestroysItselfAndLeavesTheFirstAlone) {
  Ads* first = StartedWith(Config("banner"));
  ASSERT_TRUE(WaitForFlags(first));
  std::shared_ptr<qb::InterstitialAd> interstitial = first->interstitial;
  Ads* copy = MakeAdManager("AnotherAdManager");
  // Already known before any frame has run, which is how the copy can be kept from starting up.
  // After the frames below, `copy` points to a destroyed component and must not be used.
  EXPECT_TRUE(copy->isDuplicate());
  Frames(3);
  EXPECT_EQ(qb::GameObject::Find("AnotherAdManager"), nullptr);
  EXPECT_EQ(Ads::Instance.get(), first);
  EXPECT_EQ(Ads::BannerId, kRemoteBanner) << "the copy's start-up never ran";
  EXPECT_EQ(first->interstitial, interstitial);
  EXPECT_TRUE(first->_is_interstitial_loaded);
  EXPECT_EQ(server.Count("config"), 1);
}

TEST_F(AdManagerTest, TheAdManagerOutlivesSceneLoads) {
  Ads* ads = StartedWith(Config("banner"));
  ASSERT_TRUE(WaitForFlags(ads));
  // The scene creates no ad manager, so the one found after the loads can only be the original.
  // The second load also covers leaving a scene that was itself loaded.
  qb::SceneManager::Register("PlayScene", [] { qb::GameObject::Create("Runner"); });
  qb::SceneManager::LoadScene("PlayScene");
  Frames(2);
  qb::SceneManager::LoadScene("PlayScene");
  Frames(2);
  ASSERT_TRUE(Ads::Instance);
  EXPECT_EQ(Ads::Instance.get(), ads);
  EXPECT_TRUE(ads->_is_interstitial_loaded);
  EXPECT_TRUE(ads->_is_rewarded_loaded);
  EXPECT_EQ(Ads::InterstitialId, kRemoteInterstitial);
}
