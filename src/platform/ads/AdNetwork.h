#pragma once
// Our ad network: banner, interstitial, rewarded and native ads with the calls, events and states
// a mobile ad SDK has, served from generated creatives ("Sample ad" panels) instead of a server.
//
// It behaves like a network:
//   - loads take `loadTime` and then succeed, or fail with no fill, with no connection, or at once
//     for an identifier not of the network's form (see AdUnitId.h);
//   - every event is raised on the network's own thread, never on the main thread;
//   - a shown interstitial or rewarded ad covers the game with a full-screen ad that the network
//     draws, with a countdown and a close control; it runs for `adLengthSeconds` and then closes
//     by itself. A rewarded ad earns its reward only when it runs to its end; closing it early
//     (a click on the close control) earns nothing;
//   - banners and the cover are drawn by the network over everything else (an overlay of the
//     RenderSystem); native ads hand out generated textures and texts for the game to show.
//
// The loop: while IsCoveringGame() is true the game underneath is paused. A loop that stops
// running game frames meanwhile calls UpdateCover() with real time and the pointer, then draws.
// Without that (headless runs, tests), the network advances the cover itself in each engine frame
// by the frame's unscaled time, and takes the pointer's presses from the engine's input.
//
// Made once next to the engine (`AdNetwork ads(engine, def);`), before the UiSystem, so that in
// engine-driven frames it takes a press on the cover before the UI could; it adds itself to the
// engine and stops its thread when destroyed. Its drawing joins the RenderSystem's overlays once
// there is something to draw, so it lands over the UI. Every call is for the main thread unless
// it says otherwise.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/ads/AdEvents.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Math.h"
#include "platform/engine/ThreadInbox.h"
#include "platform/render/RenderFrame.h"

namespace qb {

class BannerView;
class InterstitialAd;
class RewardedAd;
class AdLoader;
class NativeAd;
namespace ads_detail {
struct LoadAccess;
}
class Texture;

namespace ads_detail {
class NetworkThread;
class CreativeArt;
class AdCore;
}  // namespace ads_detail

// What every load ends in.
enum class AdFill {
  Fill,     // every load with a valid identifier succeeds
  NoFill,   // every load fails with "No fill"
  Offline,  // every load fails as with no connection
};

// "fill", "nofill" or "offline" (the --ads values).
std::optional<AdFill> ParseAdFill(std::string_view text);

struct AdNetworkDef {
  AdFill fill = AdFill::Fill;
  std::chrono::milliseconds loadTime{800};        // default: 0.8 s from LoadAd to its event
  float adLengthSeconds = 5;                      // default: 5 s of full-screen ad
  std::chrono::milliseconds initializeTime{100};  // default: 0.1 s until Initialize completes
  Reward reward{"coins", 10};                     // what a rewarded ad watched to its end earns
  bool draw = true;                               // join the RenderSystem's overlay
};

struct AdapterStatus {
  std::string name;
  bool ready = false;
  std::string description;
};

struct InitializationStatus {
  std::vector<AdapterStatus> adapters;
};

class AdNetwork : public EngineSystem {
 public:
  explicit AdNetwork(Engine& engine, AdNetworkDef def = {});
  ~AdNetwork() override;
  AdNetwork(const AdNetwork&) = delete;
  AdNetwork& operator=(const AdNetwork&) = delete;

  // The AdNetwork most recently made and still alive, or null (the rule of ServiceSlot.h).
  // Safe from any thread.
  static AdNetwork* Current();

  const AdNetworkDef& def() const { return def_; }

  // Starts the network; `onDone` runs on the network's thread once it is ready (may be empty).
  // Loads made before that are served all the same.
  void Initialize(std::function<void(const InitializationStatus&)> onDone);
  bool initialized() const { return initialized_.load(); }

  // Whether the application should pause while a full-screen ad is up (a phone setting that a
  // desktop keeps only to report it).
  void SetiOSAppPauseOnBackground(bool pause) { pauseOnBackground_ = pause; }
  bool pauseOnBackground() const { return pauseOnBackground_; }

  // The mediation partner's start for one of its units (see MediationPartner.h). Returns whether
  // the identifier was accepted; a refused one is logged.
  bool InitializeMediationPartner(std::string_view partnerUnitId);
  const std::vector<std::string>& mediationPartnerUnits() const { return partnerUnits_; }

  // --- the full-screen ad ---

  // True from the Show of an interstitial or rewarded ad until it closes. Safe from any thread.
  bool IsCoveringGame() const { return covering_.load(); }

  // Advances the full-screen ad by `realSeconds` and takes a press of the pointer (screen pixels,
  // origin bottom-left): on the close control it closes the ad, elsewhere it is a click on the ad.
  // Does nothing while no ad covers the game.
  void UpdateCover(float realSeconds, const PointerState& pointer);

  struct CoverState {
    bool covering = false;
    bool rewarded = false;
    std::string adUnitId;
    float secondsLeft = 0;
    Rect2D closeControl;  // screen pixels, origin bottom-left (the pointer's space)
    Vector2 closeControlCenter;
  };
  CoverState Cover() const;

  // --- banners and drawing ---

  // Banners loaded, shown and not destroyed, with where they sit (screen pixels, bottom-left).
  struct BannerOnScreen {
    std::string adUnitId;
    Rect2D rect;
  };
  std::vector<BannerOnScreen> BannersOnScreen() const;

  // Appends the banners and the cover to `frame` (its width and height set). The overlay calls it.
  void Draw(RenderFrame& frame);

  // Tests and tools: waits until every queued event and pending load has been raised, or
  // `timeout` passes. Returns whether the network went idle.
  bool WaitIdle(std::chrono::milliseconds timeout = std::chrono::seconds(5));

  // EngineSystem: the cover's own clock and clicks on banners and native ads (see above).
  void OnInput() override;

 private:
  friend class BannerView;
  friend class InterstitialAd;
  friend class RewardedAd;
  friend class AdLoader;
  friend class NativeAd;
  friend struct ads_detail::LoadAccess;

  struct CoverRequest {
    bool rewarded = false;
    std::string adUnitId;
    std::function<void()> onOpening;  // each raised on the network thread by the network
    std::function<void()> onEarned;
    std::function<void()> onClosed;
    std::function<void()> onLeaving;
  };
  struct CoverRun;
  struct Layout;

  bool OnMainThread() const;
  // Runs `task` on the network thread after `delay`.
  void Post(std::function<void()> task, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
  // Decides how a load of `adUnitId` ends and calls `deliver(ok, message)` on the network thread
  // after the load time. `deliver` holds what must live until then.
  void ScheduleLoad(const std::string& adUnitId, std::function<void(bool ok, const std::string& message)> deliver);
  // Starts covering the game; false (and nothing happens) while another ad covers it.
  bool BeginCover(CoverRequest request);
  void EndCover(bool watchedToEnd);
  void AddBanner(const std::shared_ptr<BannerView>& banner);
  void WatchNativeAd(const std::shared_ptr<NativeAd>& ad);
  // Textures that must be let go on the main thread (see NativeAd).
  void ReleaseOnMainThread(std::vector<std::shared_ptr<Texture>> textures);
  ads_detail::CreativeArt& art() { return *art_; }

  void HookRenderSystem();
  Layout CoverLayout(float width, float height) const;
  void HandleClicks(const PointerState& pointer);
  // Where a banner stands on the screen (pixels, origin bottom-left), from its size and position.
  Rect2D BannerRect(const BannerView& banner) const;

  Engine& engine_;
  AdNetworkDef def_;
  std::unique_ptr<ads_detail::NetworkThread> thread_;
  std::unique_ptr<ads_detail::CreativeArt> art_;
  std::unique_ptr<CoverRun> cover_;
  std::atomic<bool> covering_{false};
  std::atomic<bool> initialized_{false};
  bool pauseOnBackground_ = false;
  std::vector<std::string> partnerUnits_;
  std::vector<std::weak_ptr<BannerView>> banners_;
  std::vector<std::weak_ptr<NativeAd>> nativeAds_;
  ThreadInbox<std::shared_ptr<Texture>> toRelease_;
  std::shared_ptr<AdNetwork*> self_;  // read by the overlay handed to the RenderSystem
  const void* hookedTo_ = nullptr;
  std::thread::id mainThread_;
};

}  // namespace qb
