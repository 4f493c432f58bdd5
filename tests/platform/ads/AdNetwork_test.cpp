/*
 * Exercises loading, showing, closing and destroying ads against a simulated network that raises
 * its events on a thread of its own. A typical test makes an AdNetwork on the fixture's engine,
 * subscribes an event log before calling LoadAd, and compares the logged lines once WaitIdle has
 * returned. The cover and the pointer advance with engine frames instead, so tests that show an ad
 * run frames first and then wait again for the events those frames caused. Comparing a log without
 * that wait would race with the network's thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "AdsFixture.h"
#include "platform/ads/BannerView.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/ads/MediationPartner.h"
#include "platform/ads/RewardedAd.h"
#include "platform/log/Log.h"

using namespace qb;
using namespace qb::adstest;

namespace {

// Well formed, so a load that fails with it does so because of the fill mode and not the
// identifier.
constexpr const char* kUnit = "qbads-pub-7305118264920473/4022915837";

// Subscribes `log` to every event of a rewarded ad.
void Record(RewardedAd& ad, EventLog& log) {
  // The handlers keep a reference to the log and run on the network's thread, so the log must
  // outlive the ad's events. EventLog takes its own lock, which is why nothing is locked here.
  ad.onAdLoaded.Subscribe([&log](RewardedAd&, const EventArgs&) { log.Add("loaded"); });
  ad.onAdFailedToLoad.Subscribe([&log](RewardedAd&, const AdErrorEventArgs& e) { log.Add("failed: " + e.message); });
  ad.onAdOpening.Subscribe([&log](RewardedAd&, const EventArgs&) { log.Add("opening"); });
  ad.onAdFailedToShow.Subscribe(
      [&log](RewardedAd&, const AdErrorEventArgs& e) { log.Add("failed to show: " + e.message); });
  ad.onUserEarnedReward.Subscribe([&log](RewardedAd&, const Reward& r) {
    // Going through int keeps decimals out of the line: an amount of 10 reads "earned 10 coins".
    log.Add("earned " + std::to_string(static_cast<int>(r.amount)) + " " + r.type);
  });
  ad.onAdClosed.Subscribe([&log](RewardedAd&, const EventArgs&) { log.Add("closed"); });
}

// Adds a line for leaving the application, which a tap on the ad's body raises. Refused shows are
// not recorded for interstitials.
void Record(InterstitialAd& ad, EventLog& log) {
  ad.onAdLoaded.Subscribe([&log](InterstitialAd&, const EventArgs&) { log.Add("loaded"); });
  ad.onAdFailedToLoad.Subscribe(
      [&log](InterstitialAd&, const AdErrorEventArgs& e) { log.Add("failed: " + e.message); });
  ad.onAdOpening.Subscribe([&log](InterstitialAd&, const EventArgs&) { log.Add("opening"); });
  ad.onAdClosed.Subscribe([&log](InterstitialAd&, const EventArgs&) { log.Add("closed"); });
  ad.onAdLeavingApplication.Subscribe([&log](InterstitialAd&, const EventArgs&) { log.Add("leaving"); });
}

}  // namespace

// Runs one load per case. The first three vary the fill mode with a good identifier; the last two
// keep a network that would fill and vary the identifier, so the refusal can only come from the
// identifier.
TEST_F(AdsTest, LoadsEndAsTheNetworkIsSetAndOnItsOwnThread) {
  struct Case {
    AdFill fill;
    const char* unit;
    const char* expected;  // the event line, or its start for failures
  };
  const Case cases[] = {
      {AdFill::Fill, kUnit, "loaded"},
      {AdFill::NoFill, kUnit, "failed: No fill"},
      {AdFill::Offline, kUnit, "failed: Network error"},
      {AdFill::Fill, "ca-app-pub-123/456", "failed: Invalid request"},
      {AdFill::Fill, "", "failed: Invalid request"},
  };
  for (const Case& c : cases) {
    AdNetworkDef def = FastDef();
    def.fill = c.fill;
    // A new network, log and ad for each case, so no event of an earlier case can be counted in a
    // later one. The log is declared before the ad and therefore outlives the local pointer to it.
    AdNetwork ads(engine, def);
    EventLog log;
    auto ad = RewardedAd::Create(c.unit);
    Record(*ad, log);
    ad->LoadAd(AdRequest::Builder().Build());
    EXPECT_FALSE(ad->IsLoaded()) << "a load takes time";
    ASSERT_TRUE(ads.WaitIdle());
    ASSERT_EQ(log.Lines().size(), 1u) << c.unit;
    // rfind with position 0 can match only at the very start, so this is a "starts with" test:
    // "failed: No fill" passes whatever detail follows it.
    EXPECT_EQ(log.Lines()[0].rfind(c.expected, 0), 0u) << log.Lines()[0];
    EXPECT_EQ(ad->IsLoaded(), std::string(c.expected) == "loaded");
    // The log was built on the test's thread and takes that as the main one, so a zero means no
    // event was raised from there.
    EXPECT_EQ(log.onMainThread(), 0) << "events come on the network's thread";
  }
}

// Names match exactly: a capital letter or an empty string yields no value instead of falling back
// to some mode.
TEST_F(AdsTest, AnUnknownFillModeIsRefused) {
  EXPECT_EQ(ParseAdFill("fill"), AdFill::Fill);
  EXPECT_EQ(ParseAdFill("nofill"), AdFill::NoFill);
  EXPECT_EQ(ParseAdFill("offline"), AdFill::Offline);
  EXPECT_EQ(ParseAdFill("Fill"), std::nullopt);
  EXPECT_EQ(ParseAdFill(""), std::nullopt);
}

TEST_F(AdsTest, ALaterLoadSupersedesTheOneInFlight) {
  AdNetwork ads(engine, FastDef());
  auto ad = InterstitialAd::Create(kUnit);
  Record(*ad, events);
  ad->LoadAd(AdRequest::Builder().Build());
  // Follows at once, while the first load still has its 20 ms to run. A single "loaded" line shows
  // that the replaced load raises nothing, not even a failure.
  ad->LoadAd(AdRequest::Builder().Build());
  ASSERT_TRUE(ads.WaitIdle());
  EXPECT_EQ(events.Lines(), std::vector<std::string>{"loaded"});
}

TEST_F(AdsTest, ARewardedAdWatchedToItsEndEarnsBeforeItCloses) {
  AdNetwork ads(engine, FastDef());
  auto ad = RewardedAd::Create(kUnit);
  Record(*ad, events);
  ad->LoadAd(AdRequest::Builder().Build());
  ASSERT_TRUE(ads.WaitIdle());
  ad->Show();
  EXPECT_TRUE(ads.IsCoveringGame());
  EXPECT_FALSE(ad->IsLoaded()) << "an ad shows once";
  // 25 frames of 0.02 s make 0.5 s. The tolerance of 0.03 s below allows for one frame more or
  // less.
  Frames(25);  // 0.5 s of the 1 s ad
  EXPECT_TRUE(ads.IsCoveringGame());
  EXPECT_NEAR(ads.Cover().secondsLeft, 0.5f, 0.03f);
  // 51 frames in all make 1.02 s, one frame past the end of the 1 s ad.
  Frames(26);
  EXPECT_FALSE(ads.IsCoveringGame());
  ASSERT_TRUE(ads.WaitIdle());
  // The order matters to a game that hands out the reward and then resumes when the ad closes.
  EXPECT_EQ(events.Lines(), (std::vector<std::string>{"loaded", "opening", "earned 10 coins", "closed"}));
}

TEST_F(AdsTest, ClosingEarlyAtTheCloseControlEarnsNothing) {
  AdNetwork ads(engine, FastDef());
  engine.SetInputSource(&input);
  auto ad = RewardedAd::Create(kUnit);
  Record(*ad, events);
  ad->LoadAd(AdRequest::Builder().Build());
  ASSERT_TRUE(ads.WaitIdle());
  ad->Show();
  // Only 0.1 s of the 1 s ad, so the cover can go away here only through the close control and not
  // by running out.
  Frames(5);
  // The position is read while the cover is up and given to the scripted pointer unchanged.
  input.Press(ads.Cover().closeControlCenter).Release();
  Frames(1);
  EXPECT_FALSE(ads.IsCoveringGame());
  ASSERT_TRUE(ads.WaitIdle());
  EXPECT_EQ(events.Lines(), (std::vector<std::string>{"loaded", "opening", "closed"}));
}

TEST_F(AdsTest, ATapOnTheAdBodyIsAClickNotAClose) {
  AdNetwork ads(engine, FastDef());
  engine.SetInputSource(&input);
  auto ad = InterstitialAd::Create(kUnit);
  Record(*ad, events);
  ad->LoadAd(AdRequest::Builder().Build());
  ASSERT_TRUE(ads.WaitIdle());
  ad->Show();
  // The middle of the screen, away from the close control. The tap adds "leaving" to the log and
  // must not end the ad.
  input.Press({engine.def().screenWidth / 2.0f, engine.def().screenHeight / 2.0f}).Release();
  Frames(2);
  EXPECT_TRUE(ads.IsCoveringGame());
  // With no further input the interstitial closes when its second is up, about 50 frames, far
  // below the helper's limit of 2000.
  ASSERT_TRUE(FramesUntil([&] { return !ads.IsCoveringGame(); }));
  ASSERT_TRUE(ads.WaitIdle());
  EXPECT_EQ(events.Lines(), (std::vector<std::string>{"loaded", "opening", "leaving", "closed"}));
}

// Covers two refusals: an ad that never loaded, and a loaded one whose turn is blocked by another
// ad on screen. Both are reported as events and neither throws or replaces what is showing.
TEST_F(AdsTest, ShowingWhatCannotBeShownRaisesFailedToShow) {
  AdNetwork ads(engine, FastDef());
  auto notLoaded = RewardedAd::Create(kUnit);
  Record(*notLoaded, events);
  notLoaded->Show();
  EXPECT_FALSE(ads.IsCoveringGame());

  // A log of its own, so the lines of the second refusal do not mix with those of the first.
  EventLog second;
  auto first = RewardedAd::Create(kUnit);
  auto other = RewardedAd::Create(kUnit);
  Record(*other, second);
  first->LoadAd(AdRequest::Builder().Build());
  other->LoadAd(AdRequest::Builder().Build());
  ASSERT_TRUE(ads.WaitIdle());
  first->Show();
  other->Show();  // the game is covered already
  ASSERT_TRUE(ads.WaitIdle());
  EXPECT_EQ(events.Lines(), std::vector<std::string>{"failed to show: The ad is not ready to be shown."});
  EXPECT_EQ(second.Lines(), (std::vector<std::string>{"loaded", "failed to show: Another ad is showing."}));
  EXPECT_TRUE(other->IsLoaded()) << "a refused show leaves the ad for later";
}

TEST_F(AdsTest, ARewardedAdLetGoWhileLoadingStillRaisesItsEvents) {
  AdNetwork ads(engine, FastDef());
  {
    // The only pointer the test holds ends with this block, well before the 20 ms load does. The
    // event still has to arrive, so the ad must stay alive until its load is over.
    auto ad = RewardedAd::Create(kUnit);
    Record(*ad, events);
    ad->LoadAd(AdRequest::Builder().Build());
  }
  ASSERT_TRUE(ads.WaitIdle());
  EXPECT_EQ(events.Lines(), std::vector<std::string>{"loaded"});
}

TEST_F(AdsTest, ABannerIsOnScreenOnlyLoadedAndShownAndNotOnceDestroyed) {
  AdNetwork ads(engine, FastDef());
  // On a 540 by 960 screen this size comes to 360 by 54 units. At 540 / 360 = 1.5 pixels a unit,
  // the strip is 540 by 81 pixels.
  auto banner = BannerView::Create(kUnit, AdSize::AnchoredAdaptive(AdSize::FullWidth, 540, 960), AdPosition::Bottom);
  banner->onAdLoaded.Subscribe([this](BannerView&, const EventArgs&) { events.Add("loaded"); });
  banner->LoadAd(AdRequest::Builder().Build());
  ASSERT_TRUE(ads.WaitIdle());
  EXPECT_TRUE(ads.BannersOnScreen().empty()) << "loaded but not shown";
  banner->Show();
  auto on = ads.BannersOnScreen();
  ASSERT_EQ(on.size(), 1u);
  // This rectangle counts y from the bottom of the screen, as the pointer does, so a banner at the
  // bottom starts at 0.
  EXPECT_EQ(on[0].rect.y, 0) << "at the bottom";
  EXPECT_EQ(on[0].rect.width, 540);
  EXPECT_NEAR(on[0].rect.height, 54 * 1.5f, 0.01f);
  banner->Destroy();
  EXPECT_TRUE(ads.BannersOnScreen().empty());
  // Loading after Destroy is allowed but silent: the log still holds just the one line from
  // before.
  banner->LoadAd(AdRequest::Builder().Build());
  ASSERT_TRUE(ads.WaitIdle());
  EXPECT_EQ(events.Lines(), std::vector<std::string>{"loaded"}) << "a destroyed banner raises nothing";
}

TEST_F(AdsTest, ATapOnAShownBannerOpensItAndATapBesideItDoesNot) {
  AdNetwork ads(engine, FastDef());
  engine.SetInputSource(&input);
  auto banner = BannerView::Create(kUnit, AdSize::AnchoredAdaptive(AdSize::FullWidth, 540, 960), AdPosition::Bottom);
  banner->onAdOpening.Subscribe([this](BannerView&, const EventArgs&) { events.Add("opening"); });
  banner->LoadAd(AdRequest::Builder().Build());
  ASSERT_TRUE(ads.WaitIdle());
  banner->Show();
  // Pointer pixels start at the bottom left: the banner is the bottom 81 rows.
  input.Press({270, 200}).Release();
  Frames(2);
  // Without this wait the empty log below would prove little, since an event could still be on its
  // way.
  ASSERT_TRUE(ads.WaitIdle());
  EXPECT_TRUE(events.Lines().empty()) << "above the banner";
  input.Press({270, 40}).Release();
  Frames(2);
  ASSERT_TRUE(ads.WaitIdle());
  EXPECT_EQ(events.Lines(), std::vector<std::string>{"opening"});
}

// Destroy is called while the handler sleeps on the network's thread. It has to block until that
// handler returns, because handlers may refer to things their owner frees right after Destroy, as
// this one refers to locals of the test.
TEST_F(AdsTest, DestroyWaitsForARunningHandlerAndSilencesTheRest) {
  AdNetworkDef def = FastDef();
  AdNetwork ads(engine, def);
  auto ad = InterstitialAd::Create(kUnit);
  // Atomic because the handler writes them on the network's thread while the test reads them on
  // its own.
  std::atomic<bool> inHandler{false}, handlerDone{false};
  ad->onAdLoaded.Subscribe([&](InterstitialAd&, const EventArgs&) {
    inHandler = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    handlerDone = true;
  });
  ad->LoadAd(AdRequest::Builder().Build());
  while (!inHandler) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ad->Destroy();
  EXPECT_TRUE(handlerDone) << "Destroy returned while a handler of the ad was still running";
  EXPECT_FALSE(ad->IsLoaded());
}

TEST_F(AdsTest, InitialiseCompletesOnTheNetworkThreadWithThePartners) {
  AdNetwork ads(engine, FastDef());
  // In place before the refused call below, so that its error is caught.
  LogCapture capture;
  EXPECT_TRUE(MediationPartner::Initialize("0123456789abcdef0123456789abcdef"));
  EXPECT_FALSE(MediationPartner::Initialize("not-a-partner-unit"));
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "refused the unit identifier 'not-a-partner-unit'"));
  std::atomic<int> adapters{0};
  // Starts as true, so the false expected below also proves that the callback ran.
  std::atomic<bool> onMain{true};
  std::thread::id main = std::this_thread::get_id();
  ads.Initialize([&](const InitializationStatus& s) {
    adapters = static_cast<int>(s.adapters.size());
    onMain = std::this_thread::get_id() == main;
  });
  ASSERT_TRUE(ads.WaitIdle());
  EXPECT_TRUE(ads.initialized());
  EXPECT_EQ(adapters, 2);
  EXPECT_FALSE(onMain);
  // Only the accepted identifier is kept; the refused one leaves no trace beyond its log line.
  EXPECT_EQ(ads.mediationPartnerUnits(), std::vector<std::string>{"0123456789abcdef0123456789abcdef"});
}
