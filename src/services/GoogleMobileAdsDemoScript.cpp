/*
 * Runs the ads from start-up to hand-over. Start puts the built-in identifiers in place, then a
 * chain of callbacks checks the remote configuration, fetches it, applies it and asks for the
 * first interstitial and rewarded ad. Each request builds a new ad object, subscribes the handlers
 * through guard_ and then loads it. Handlers record results in atomic flags and post follow-up
 * requests to mainThread_, which Update drains. A rewarded showing is bracketed by _btn_clicked,
 * taken in ShowRewardedAd and given back on close, on a failed show or when no ad turns up.
 */
#include "services/GoogleMobileAdsDemoScript.h"

#include <cassert>

#include "common/GameSettings.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/AdSize.h"
#include "platform/ads/MediationPartner.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/net/HttpSystem.h"
#include "services/AdmobNativeAds.h"

namespace quembly {

qb::Ref<GoogleMobileAdsDemoScript> GoogleMobileAdsDemoScript::Instance;
std::string GoogleMobileAdsDemoScript::BannerId;
std::string GoogleMobileAdsDemoScript::InterstitialId;
std::string GoogleMobileAdsDemoScript::RewardedId;
std::string GoogleMobileAdsDemoScript::MO_BannerId;
std::string GoogleMobileAdsDemoScript::MO_InterstitialId;
std::string GoogleMobileAdsDemoScript::MO_RewardedId;
std::string GoogleMobileAdsDemoScript::NativeId;
// Null until another class installs its function, so HandRewardToPendingAction tests it before
// each call.
void (*GoogleMobileAdsDemoScript::pendingRewardHandOver)(bool) = nullptr;

GoogleMobileAdsDemoScript::GoogleMobileAdsDemoScript() = default;

// Repeats the release made in OnDestroy, so the bound handlers are also cut off if the object goes
// without that call.
GoogleMobileAdsDemoScript::~GoogleMobileAdsDemoScript() { guard_.Release(); }

void GoogleMobileAdsDemoScript::Awake() {
  if (Instance && Instance.get() != this) {
    // The flag makes Start, Update and OnDestroy skip their work on this copy, so it neither
    // overwrites the shared identifiers nor touches the ads of the first one.
    duplicate_ = true;
    qb::Destroy(gameObject());
    return;
  }
  Instance = this;
  qb::DontDestroyOnLoad(gameObject());
}

void GoogleMobileAdsDemoScript::Start() {
  if (duplicate_) return;
  const GameSettings& settings = GameSettings::Current();
  // These values are set before the asynchronous fetch begins, so a request made before the fetch
  // succeeds, or after it fails, still has identifiers to use.
  BannerId = settings.bannerId;
  InterstitialId = settings.interstitialId;
  RewardedId = settings.rewardedId;
  NativeId = settings.nativeId;
  MO_BannerId = settings.partnerBannerId;
  MO_InterstitialId = settings.partnerInterstitialId;
  MO_RewardedId = settings.partnerRewardedId;

  if (qb::AdNetwork* net = qb::AdNetwork::Current()) {
    net->SetiOSAppPauseOnBackground(true);
    // The completion is empty because no step here waits for the network to finish initializing.
    net->Initialize([](const qb::InitializationStatus&) {});
  } else {
    qb::Log::Error("ads: no ad network is running; no ad will load");
  }
  qb::MediationPartner::Initialize(MO_BannerId);
  qb::MediationPartner::Initialize(MO_InterstitialId);
  qb::MediationPartner::Initialize(MO_RewardedId);

  // The completion may arrive after this object is gone. It therefore holds a Ref and tests it,
  // where a plain this could dangle.
  qb::Ref<GoogleMobileAdsDemoScript> self(this);
  if (qb::RemoteConfig* config = qb::RemoteConfig::Current()) {
    config->CheckAndFixDependenciesAsync([self](qb::DependencyStatus status) {
      if (self) self->DependencyChecked(status);
    });
  } else {
    // Without a remote configuration the same path is taken as for a failed check: the status is
    // stored and logged, nothing is fetched, and the identifiers from Start stay in use.
    DependencyChecked(qb::DependencyStatus::UnavailableOther);
  }
}

void GoogleMobileAdsDemoScript::DependencyChecked(qb::DependencyStatus status) {
  dependencyStatus = status;
  if (status == qb::DependencyStatus::Available) {
    FetchDataAsync();
    qb::Log::Error("Tolvin + Remote config initialized");
  } else {
    qb::Log::Errorf("Tolvin + Could not resolve all remote config dependencies: {}", static_cast<int>(status));
  }
}

void GoogleMobileAdsDemoScript::FetchDataAsync() {
  qb::RemoteConfig* config = qb::RemoteConfig::Current();
  if (!config) return;
  qb::Ref<GoogleMobileAdsDemoScript> self(this);
  config->FetchAsync(std::chrono::seconds(0), [self](const qb::FetchTask& task) {
    if (self) self->FetchComplete(task);
  });
}

// The task's flags only choose a log line. What happens next depends on lastFetchStatus, and only
// Success changes the identifiers or requests ads; the other outcomes return with everything as it
// was.
void GoogleMobileAdsDemoScript::FetchComplete(const qb::FetchTask& task) {
  if (task.isCanceled) {
    qb::Log::Info("Fetch canceled.");
  } else if (task.isFaulted) {
    qb::Log::Info("Fetch encountered an error.");
  } else if (task.isCompleted) {
    qb::Log::Info("Fetch completed successfully!");
  }
  qb::RemoteConfig* config = qb::RemoteConfig::Current();
  if (!config) return;
  const qb::ConfigInfo& info = config->Info();
  switch (info.lastFetchStatus) {
    case qb::LastFetchStatus::Pending:
      qb::Log::Info("Latest Fetch call still pending.");
      return;
    case qb::LastFetchStatus::Failure:
      switch (info.lastFetchFailureReason) {
        case qb::FetchFailureReason::Throttled:
          qb::Log::Info("Fetch throttled until " + qb::DateTimeText(info.throttledEndTime));
          break;
        case qb::FetchFailureReason::Error:
          qb::Log::Info("Fetch failed for unknown reason");
          break;
        default:
          break;
      }
      return;
    case qb::LastFetchStatus::Success:
      // Activation must come before RefrectProperties, which reads the values that the fetch
      // brought in.
      config->ActivateFetched();
      qb::Log::Infof("Remote data loaded and ready (last fetch time {}).", qb::DateTimeText(info.fetchTime));
      RefrectProperties();
      return;
  }
}

// Replaces the four ad network identifiers and the banner-or-native choice. The three partner
// identifiers keep their values from Start.
void GoogleMobileAdsDemoScript::RefrectProperties() {
  qb::RemoteConfig* config = qb::RemoteConfig::Current();
  if (!config) return;
  is_native_enable = config->GetValue("top_ad_type").StringValue();
  BannerId = config->GetValue("admob_banner").StringValue();
  InterstitialId = config->GetValue("admob_interstitial").StringValue();
  RewardedId = config->GetValue("admob_reward").StringValue();
  NativeId = config->GetValue("admob_native").StringValue();
  qb::Log::Info(BannerId);
  qb::Log::Info(InterstitialId);
  qb::Log::Info(RewardedId);
  // The requests come last because each one copies its identifier when it creates the ad; made
  // earlier, they would load with the old one. The banner is left to whoever calls RequestBanner.
  RequestInterstitial();
  RequestRewardedVideoAds();
}

qb::AdRequest GoogleMobileAdsDemoScript::CreateAdRequest() { return qb::AdRequest::Builder().Build(); }

void GoogleMobileAdsDemoScript::RequestBanner() {
  // The text is empty until the remote configuration has been applied, so an earlier call gets the
  // banner. The match is exact: "native" picks the panel, any other text the banner.
  if (is_native_enable == "native") {
    // A build with assertions stops here; with NDEBUG defined the test below logs the problem and
    // returns instead.
    assert(AdmobNativeAds::instance && "the play scene has no native ad panel");
    if (!AdmobNativeAds::instance) {
      qb::Log::Error("ads: native ads were chosen, but the scene has no native ad panel");
      return;
    }
    AdmobNativeAds::instance->RequestNativeAd();
    return;
  }
  std::string adUnitId = BannerId;
  // The old view is destroyed explicitly before its pointer is replaced, so that two banners are
  // not kept at the bottom of the screen.
  if (bannerView) bannerView->Destroy();
  qb::AdSize size = qb::AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(qb::AdSize::FullWidth);
  bannerView = qb::BannerView::Create(adUnitId, size, qb::AdPosition::Bottom);
  // All handlers are attached before LoadAd, so an event raised as soon as loading starts is not
  // missed.
  bannerView->onAdLoaded.Subscribe(guard_.Bind(&GoogleMobileAdsDemoScript::HandleAdLoaded));
  bannerView->onAdFailedToLoad.Subscribe(guard_.Bind(&GoogleMobileAdsDemoScript::HandleAdFailedToLoad));
  bannerView->onAdOpening.Subscribe(guard_.Bind(&GoogleMobileAdsDemoScript::HandleAdOpened));
  bannerView->onAdClosed.Subscribe(guard_.Bind(&GoogleMobileAdsDemoScript::HandleAdClosed));
  bannerView->onAdLeavingApplication.Subscribe(guard_.Bind(&GoogleMobileAdsDemoScript::HandleAdLeftApplication));
  bannerView->LoadAd(CreateAdRequest());
}

// Replaces the current interstitial whatever its state, so a loaded ad that was not shown is given
// up too. Call it on the main thread only, since ShowInterstitial reads the same pointer there.
void GoogleMobileAdsDemoScript::RequestInterstitial() {
  std::string adUnitId = InterstitialId;
  if (interstitial) interstitial->Destroy();
  interstitial = qb::InterstitialAd::Create(adUnitId);
  interstitial->onAdLoaded.Subscribe(guard_.Bind(&GoogleMobileAdsDemoScript::HandleInterstitialLoaded));
  interstitial->onAdFailedToLoad.Subscribe(guard_.Bind(&GoogleMobileAdsDemoScript::HandleInterstitialFailedToLoad));
  interstitial->onAdOpening.Subscribe(guard_.Bind(&GoogleMobileAdsDemoScript::HandleInterstitialOpened));
  interstitial->onAdClosed.Subscribe(guard_.Bind(&GoogleMobileAdsDemoScript::HandleInterstitialClosed));
  interstitial->onAdLeavingApplication.Subscribe(
      guard_.Bind(&GoogleMobileAdsDemoScript::HandleInterstitialLeftApplication));
  interstitial->LoadAd(CreateAdRequest());
}

void GoogleMobileAdsDemoScript::RequestRewardedVideoAds() {
  std::string adUnitId = RewardedId;
  // The previous ad is only dropped: the format has no destroy, and its subscriptions stay.
  rewardedAd = qb::RewardedAd::Create(adUnitId);
  rewardedAd->onAdLoaded.Subscribe(guard_.Bind(&GoogleMobileAdsDemoScript::HandleRewardedAdLoaded));
  rewardedAd->onAdFailedToLoad.Subscribe(guard_.Bind(&GoogleMobileAdsDemoScript::HandleRewardedAdFailedToLoad));
  rewardedAd->onAdOpening.Subscribe(guard_.Bind(&GoogleMobileAdsDemoScript::HandleRewardedAdOpening));
  rewardedAd->onAdFailedToShow.Subscribe(guard_.Bind(&GoogleMobileAdsDemoScript::HandleRewardedAdFailedToShow));
  rewardedAd->onUserEarnedReward.Subscribe(guard_.Bind(&GoogleMobileAdsDemoScript::HandleUserEarnedReward));
  rewardedAd->onAdClosed.Subscribe(guard_.Bind(&GoogleMobileAdsDemoScript::HandleRewardedAdClosed));
  rewardedAd->LoadAd(CreateAdRequest());
}

void GoogleMobileAdsDemoScript::ShowInterstitial() {
  // Cleared before either branch: a shown ad is spent and a missing one has to load first.
  // HandleInterstitialLoaded sets it again.
  _is_interstitial_loaded = false;
  if (interstitial && interstitial->IsLoaded()) {
    interstitial->Show();
  } else {
    // This call then shows nothing and does not run fullScreenAdClosed; the new ad serves a later
    // call.
    RequestInterstitial();
    qb::Log::Info("Interstitial is not ready yet");
  }
}

void GoogleMobileAdsDemoScript::ShowRewardedAd() {
  // A second tap is ignored while a showing or a wait is in progress, so two WaitForAds routines
  // cannot be started side by side from here.
  if (_btn_clicked) return;
  _btn_clicked = true;
  _is_rewarded_loaded = false;
  // Cleared before each showing, so a reward left from an earlier ad cannot count for this one.
  _isRewardfinish = false;
  if (rewardedAd && rewardedAd->IsLoaded()) {
    rewardedAd->Show();
  } else {
    StartCoroutine("WaitForAds", WaitForAds());
  }
}

// The fallback when no rewarded ad is ready: check the connection, request a new ad, wait, then
// show it or give up. Every way out that shows nothing goes through No_Ad_Available, which frees
// _btn_clicked.
qb::Routine GoogleMobileAdsDemoScript::WaitForAds() {
  if (!qb::HttpSystem::Available()) {
    No_Ad_Available();
    co_return;
  }
  // The probe comes before the ad request, so a player without a connection is turned away at once
  // and does not sit through the three-second wait.
  std::shared_ptr<qb::HttpRequest> probe = qb::HttpSystem::Client().Get(GameSettings::Current().probeUrl);
  co_await qb::WaitForRequest(probe);
  if (!probe->result().IsOk()) {
    No_Ad_Available();
    co_return;
  }
  RequestRewardedVideoAds();
  float elapsed = 0;
  // No early way out: the full 3 s of frame time pass even when the ad loads sooner.
  do {
    // The current frame's time is counted before the first yield. With frames of 0.02 s the loop
    // takes about 150 passes.
    elapsed += qb::Time::deltaTime();
    co_await qb::NextFrame();
  } while (elapsed < 3);
  if (rewardedAd && rewardedAd->IsLoaded()) {
    // _btn_clicked stays set here; the closed or failed-to-show handler frees it.
    rewardedAd->Show();
  } else {
    No_Ad_Available();
  }
}

// Lets the player try again and starts another load for that next try. It does not call
// fullScreenAdClosed, so the pending action is not run.
void GoogleMobileAdsDemoScript::No_Ad_Available() {
  _btn_clicked = false;
  RequestRewardedVideoAds();
  qb::Log::Info("Rewarded ad is not ready yet");
}

void GoogleMobileAdsDemoScript::HandRewardToPendingAction(ClosedAd, bool rewardEarned) {
  if (pendingRewardHandOver) pendingRewardHandOver(rewardEarned);
}

void GoogleMobileAdsDemoScript::Update() {
  if (duplicate_) return;
  // Work posted by the network's handlers runs here, so the ad pointers are replaced on the same
  // thread that shows the ads.
  mainThread_.RunPending();
}

void GoogleMobileAdsDemoScript::OnDestroy() {
  // No handler runs on this object from here on; the ads go with it.
  guard_.Release();
  // A duplicate returns here because it never started any ads of its own.
  if (duplicate_) return;
  if (bannerView) bannerView->Destroy();
  if (interstitial) interstitial->Destroy();
}

// --- ad network events: the network's thread ---

void GoogleMobileAdsDemoScript::HandleAdLoaded(qb::BannerView& sender, const qb::EventArgs&) {
  // Uses the sender and not bannerView, which the main thread may be replacing while this event
  // runs on the network's thread.
  sender.Show();
  qb::Log::Info("HandleAdLoaded event received");
}

void GoogleMobileAdsDemoScript::HandleAdFailedToLoad(qb::BannerView&, const qb::AdErrorEventArgs& args) {
  qb::Log::Info("HandleFailedToReceiveAd event received with message: " + args.message);
}

void GoogleMobileAdsDemoScript::HandleAdOpened(qb::BannerView&, const qb::EventArgs&) {
  qb::Log::Info("HandleAdOpened event received");
}

void GoogleMobileAdsDemoScript::HandleAdClosed(qb::BannerView&, const qb::EventArgs&) {
  qb::Log::Info("HandleAdClosed event received");
}

void GoogleMobileAdsDemoScript::HandleAdLeftApplication(qb::BannerView&, const qb::EventArgs&) {
  qb::Log::Info("HandleAdLeftApplication event received");
}

void GoogleMobileAdsDemoScript::HandleInterstitialLoaded(qb::InterstitialAd&, const qb::EventArgs&) {
  _is_interstitial_loaded = true;
  qb::Log::Info("HandleInterstitialLoaded event received");
}

void GoogleMobileAdsDemoScript::HandleInterstitialFailedToLoad(qb::InterstitialAd&, const qb::AdErrorEventArgs& args) {
  // No retry is made from here; ShowInterstitial requests a new ad when it finds none loaded.
  qb::Log::Info("HandleInterstitialFailedToLoad event received with message: " + args.message);
}

void GoogleMobileAdsDemoScript::HandleInterstitialOpened(qb::InterstitialAd&, const qb::EventArgs&) {
  qb::Log::Info("HandleInterstitialOpened event received");
}

void GoogleMobileAdsDemoScript::HandleInterstitialClosed(qb::InterstitialAd&, const qb::EventArgs&) {
  // The task may hold a plain this because the queue is a member and is drained only by this
  // object's Update. The next ad is requested before the hook runs, so loading has already begun
  // when the game resumes. An interstitial earns nothing, hence the false.
  mainThread_.Post([this] {
    RequestInterstitial();
    if (fullScreenAdClosed) fullScreenAdClosed(ClosedAd::Interstitial, false);
  });
  qb::Log::Info("HandleInterstitialClosed event received");
}

void GoogleMobileAdsDemoScript::HandleInterstitialLeftApplication(qb::InterstitialAd&, const qb::EventArgs&) {
  qb::Log::Info("HandleInterstitialLeftApplication event received");
}

void GoogleMobileAdsDemoScript::HandleRewardedAdLoaded(qb::RewardedAd&, const qb::EventArgs&) {
  _is_rewarded_loaded = true;
  qb::Log::Info("HandleRewardedAdLoaded event received");
}

void GoogleMobileAdsDemoScript::HandleRewardedAdFailedToLoad(qb::RewardedAd&, const qb::AdErrorEventArgs& args) {
  qb::Log::Info("HandleRewardedAdFailedToLoad event received with message: " + args.message);
}

void GoogleMobileAdsDemoScript::HandleRewardedAdOpening(qb::RewardedAd&, const qb::EventArgs&) {
  qb::Log::Info("HandleRewardedAdOpening event received");
}

void GoogleMobileAdsDemoScript::HandleRewardedAdFailedToShow(qb::RewardedAd&, const qb::AdErrorEventArgs& args) {
  qb::Log::Info("HandleRewardedAdFailedToShow event received with message: " + args.message);
  // No close follows a failed show, so the close's release of the guard never comes: without this
  // every later continue, skip or video unlock would do nothing for the rest of the run. The shown
  // ad is spent either way, so the next one is asked for.
  _btn_clicked = false;
  mainThread_.Post([this] { RequestRewardedVideoAds(); });
}

void GoogleMobileAdsDemoScript::HandleUserEarnedReward(qb::RewardedAd&, const qb::Reward& reward) {
  // Only recorded here; the reward is handed over when the ad closes, so the game does not act on
  // it behind the ad.
  _isRewardfinish = true;
  qb::Log::Infof("HandleRewardedAdRewarded event received for {} {}==== 1111111111111111111111111111111111",
                 reward.amount, reward.type);
}

void GoogleMobileAdsDemoScript::HandleRewardedAdClosed(qb::RewardedAd&, const qb::EventArgs&) {
  // Copied before the flag is cleared, because the posted task runs later and ShowRewardedAd may
  // have reset the flag by then. After an earned reward the flag is true, so the hook gets true;
  // closing early leaves it false and the hook gets false.
  bool earned = _isRewardfinish;
  qb::Log::Info("HandleRewardedAdClosed event received ==== 222222222222222222222222222222222222");
  _btn_clicked = false;
  _isRewardfinish = false;
  mainThread_.Post([this, earned] {
    RequestRewardedVideoAds();
    if (fullScreenAdClosed) fullScreenAdClosed(ClosedAd::Rewarded, earned);
  });
}

}  // namespace quembly
