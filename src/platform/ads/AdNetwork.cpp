/*
 * Serves sample ads: it decides how loads end, runs the full-screen ad and draws that ad and the
 * banners. Load results and the cover's callbacks go through Post to the network thread, while the
 * cover's state, the ad lists and the drawing belong to the main thread. In an engine frame
 * OnInput empties the texture inbox, hooks the overlay when needed, then advances the cover or
 * passes the press to banners and native ads. BeginCover and EndCover bracket one cover at a time,
 * and Draw reads the same state to append its quads.
 */
#include "platform/ads/AdNetwork.h"

#include <algorithm>
#include <cmath>

#include "platform/ads/AdUnitId.h"
#include "platform/ads/BannerView.h"
#include "platform/ads/NativeAd.h"
#include "platform/ads/internal/CreativeArt.h"
#include "platform/ads/internal/NetworkThread.h"
#include "platform/engine/Application.h"
#include "platform/engine/ServiceSlot.h"
#include "platform/log/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"

namespace qb {
namespace {

// An identifier as it may appear in a message: printable ASCII only, and not too long.
std::string Printable(std::string_view text) {
  constexpr std::size_t kMax = 96;
  std::string out;
  for (char c : text.substr(0, kMax)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
  if (text.size() > kMax) out += "...";
  return out;
}

bool Inside(const Rect2D& r, Vector2 p) {
  return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

// From the overlay's space (top-left origin) to the pointer's (bottom-left), on a screen `h` tall.
Rect2D ToBottomLeft(const Rect2D& r, float h) { return {r.x, h - (r.y + r.height), r.width, r.height}; }

}  // namespace

std::optional<AdFill> ParseAdFill(std::string_view text) {
  // The match is exact: "Fill" or an empty text gives nullopt.
  if (text == "fill") return AdFill::Fill;
  if (text == "nofill") return AdFill::NoFill;
  if (text == "offline") return AdFill::Offline;
  return std::nullopt;
}

// The one cover's state. The callbacks are emptied when it ends, but rewarded and adUnitId keep
// their last values.
struct AdNetwork::CoverRun {
  bool active = false;
  bool rewarded = false;
  std::string adUnitId;
  float elapsed = 0;
  std::function<void()> onEarned, onClosed, onLeaving;
};

// Where the cover's parts sit, in overlay pixels (origin top-left).
struct AdNetwork::Layout {
  Rect2D panel;
  Rect2D close;
  Vector2 countdown;  // centre of the countdown text
  float textUnit = 1;
};

AdNetwork::AdNetwork(Engine& engine, AdNetworkDef def)
    : engine_(engine),
      def_(std::move(def)),
      thread_(std::make_unique<ads_detail::NetworkThread>()),
      art_(std::make_unique<ads_detail::CreativeArt>()),
      cover_(std::make_unique<CoverRun>()),
      self_(std::make_shared<AdNetwork*>(this)),
      mainThread_(std::this_thread::get_id()) {
  // A negative length becomes 0, and such an ad ends as watched at its first update unless the
  // close control is pressed.
  if (def_.adLengthSeconds < 0) def_.adLengthSeconds = 0;
  ServiceSlot<AdNetwork>::Offer(this);
  engine_.AddSystem(this);
}

AdNetwork::~AdNetwork() {
  // Leaves the engine first, so no OnInput runs during the teardown.
  engine_.RemoveSystem(this);
  *self_ = nullptr;
  // Events still queued are dropped; what they held is let go here, on the main thread.
  thread_->Stop();
  // Emptied after the network thread has stopped, so textures handed over by its dropped tasks are
  // released here too.
  toRelease_.Take();
  banners_.clear();
  nativeAds_.clear();
  covering_ = false;
  ServiceSlot<AdNetwork>::Withdraw(this);
}

AdNetwork* AdNetwork::Current() { return ServiceSlot<AdNetwork>::Current(); }

bool AdNetwork::OnMainThread() const { return std::this_thread::get_id() == mainThread_; }

void AdNetwork::Post(std::function<void()> task, std::chrono::milliseconds delay) {
  thread_->Post(std::move(task), delay);
}

bool AdNetwork::WaitIdle(std::chrono::milliseconds timeout) { return thread_->WaitIdle(timeout); }

void AdNetwork::Initialize(std::function<void(const InitializationStatus&)> onDone) {
  InitializationStatus status;
  status.adapters.push_back({"qbads", true, "Ready"});
  for (const auto& unit : partnerUnits_) status.adapters.push_back({"partner:" + unit, true, "Ready"});
  // The task uses this directly, which holds because the destructor stops the thread before the
  // members go. The status is copied now, so partners accepted later are not in it.
  Post(
      [this, status, onDone = std::move(onDone)] {
        initialized_ = true;
        Log::Info("ad network: initialised");
        if (onDone) onDone(status);
      },
      def_.initializeTime);
}

bool AdNetwork::InitializeMediationPartner(std::string_view partnerUnitId) {
  if (!IsPartnerUnitId(partnerUnitId)) {
    // Refused text can hold anything, so it is logged through Printable; an accepted identifier is
    // logged as it is.
    Log::Errorf("ad network: the mediation partner refused the unit identifier '{}'", Printable(partnerUnitId));
    return false;
  }
  partnerUnits_.emplace_back(partnerUnitId);
  Log::Infof("ad network: mediation partner started for unit {}", partnerUnitId);
  return true;
}

void AdNetwork::ScheduleLoad(const std::string& adUnitId,
                             std::function<void(bool ok, const std::string& message)> deliver) {
  // The outcome is settled at the call, not when the delay ends. The identifier is checked first,
  // so a malformed one is reported as invalid even when the fill is Offline.
  bool ok = false;
  std::string message;
  std::chrono::milliseconds delay = def_.loadTime;
  if (!IsAdUnitId(adUnitId)) {
    message = "Invalid request: '" + Printable(adUnitId) + "' is not an ad unit identifier of this network";
    // A bad identifier waits at most 50 ms: the default 800 becomes 50, while a load time of 20
    // stays 20.
    delay = std::min(delay, std::chrono::milliseconds(50));
  } else if (def_.fill == AdFill::Offline) {
    message = "Network error: the ad server cannot be reached";
  } else if (def_.fill == AdFill::NoFill) {
    message = "No fill";
  } else {
    ok = true;
  }
  Post([deliver = std::move(deliver), ok, message] { deliver(ok, message); }, delay);
}

// --- the full-screen ad ---

AdNetwork::Layout AdNetwork::CoverLayout(float w, float h) const {
  Layout l;
  // Margins, controls and text scale with the shorter side. On 1080 x 1920 the margin is 43 and
  // size is 130, so the close control starts at x = 1080 - 43 - 130 = 907; the panel is 907 x 1306
  // at (86, 307) and textUnit is 10.8.
  float s = std::min(w, h);
  float margin = std::round(0.04f * s);
  // The floor of 40 pixels takes over when the shorter side is under about 333 pixels.
  float size = std::max(40.0f, std::round(0.12f * s));
  l.close = {w - margin - size, margin, size, size};
  l.panel = {std::round(0.08f * w), std::round(0.16f * h), std::round(0.84f * w), std::round(0.68f * h)};
  l.countdown = {margin + size / 2, margin + size / 2};
  l.textUnit = s / 100.0f;
  return l;
}

bool AdNetwork::BeginCover(CoverRequest request) {
  // Refuses before touching anything, so the running ad keeps its callbacks and clock.
  if (cover_->active) return false;
  CoverRun& c = *cover_;
  c.active = true;
  c.rewarded = request.rewarded;
  c.adUnitId = request.adUnitId;
  c.elapsed = 0;
  c.onEarned = std::move(request.onEarned);
  c.onClosed = std::move(request.onClosed);
  c.onLeaving = std::move(request.onLeaving);
  // Set before onOpening is queued, so the game counts as covered before that callback can run.
  covering_ = true;
  HookRenderSystem();
  Log::Infof("ad network: {} ad {} covers the game for {} s", c.rewarded ? "rewarded" : "interstitial", c.adUnitId,
             def_.adLengthSeconds);
  if (request.onOpening) Post(std::move(request.onOpening));
  return true;
}

void AdNetwork::EndCover(bool watchedToEnd) {
  CoverRun& c = *cover_;
  if (!c.active) return;
  c.active = false;
  covering_ = false;
  Log::Infof("ad network: {} ad {} {}", c.rewarded ? "rewarded" : "interstitial", c.adUnitId,
             watchedToEnd ? "watched to its end" : "closed early");
  // The reward is queued ahead of the close; an interstitial or an ad closed early queues only
  // onClosed.
  if (c.rewarded && watchedToEnd && c.onEarned) Post(std::move(c.onEarned));
  if (c.onClosed) Post(std::move(c.onClosed));
  // Drops callbacks that were not sent, along with whatever they hold.
  c.onEarned = c.onClosed = c.onLeaving = nullptr;
}

void AdNetwork::UpdateCover(float realSeconds, const PointerState& pointer) {
  CoverRun& c = *cover_;
  if (!c.active) return;
  if (pointer.pressed) {
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    Layout l = CoverLayout(w, h);
    // Tested before the clock advances, so a press on the close control in the frame that would
    // finish a rewarded ad still forfeits the reward.
    if (Inside(ToBottomLeft(l.close, h), pointer.position)) {
      EndCover(false);
      return;
    }
    if (Inside(ToBottomLeft(l.panel, h), pointer.position)) {
      Log::Infof("ad network: full-screen ad {} clicked", c.adUnitId);
      // Copied rather than moved, because the ad stays up and can be clicked again.
      if (c.onLeaving) Post(c.onLeaving);
    }
  }
  c.elapsed += std::max(0.0f, realSeconds);
  if (c.elapsed >= def_.adLengthSeconds) EndCover(true);
}

AdNetwork::CoverState AdNetwork::Cover() const {
  CoverState s;
  const struct CoverRun& c = *cover_;
  s.covering = c.active;
  s.rewarded = c.rewarded;
  s.adUnitId = c.adUnitId;
  s.secondsLeft = c.active ? std::max(0.0f, def_.adLengthSeconds - c.elapsed) : 0;
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  s.closeControl = ToBottomLeft(CoverLayout(w, h).close, h);
  s.closeControlCenter = {s.closeControl.x + s.closeControl.width / 2, s.closeControl.y + s.closeControl.height / 2};
  return s;
}

// --- banners, native ads, clicks ---

void AdNetwork::AddBanner(const std::shared_ptr<BannerView>& banner) {
  std::erase_if(banners_, [](const auto& w) { return w.expired(); });
  banners_.push_back(banner);
}

void AdNetwork::WatchNativeAd(const std::shared_ptr<NativeAd>& ad) {
  std::erase_if(nativeAds_, [](const auto& w) { return w.expired(); });
  nativeAds_.push_back(ad);
}

void AdNetwork::ReleaseOnMainThread(std::vector<std::shared_ptr<Texture>> textures) {
  for (auto& t : textures) toRelease_.Post(std::move(t));
}

Rect2D AdNetwork::BannerRect(const BannerView& banner) const {
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  const float perDp = AdSize::PixelsPerDp(Screen::width());
  const AdSize size = banner.size();
  // A fixed width is scaled from dp and capped at the screen's. With 3 pixels per dp, a 320 x 50
  // banner on a screen 1080 wide becomes 960 x 150 at x = 60; y is 0 at the bottom or h - 150 at
  // the top.
  const float bw = size.width == AdSize::FullWidth ? w : std::min(w, size.width * perDp);
  const float bh = size.height * perDp;
  return {(w - bw) / 2, banner.position() == AdPosition::Bottom ? 0 : h - bh, bw, bh};
}

std::vector<AdNetwork::BannerOnScreen> AdNetwork::BannersOnScreen() const {
  std::vector<BannerOnScreen> out;
  for (const auto& weak : banners_) {
    std::shared_ptr<BannerView> b = weak.lock();
    if (!b || !b->IsOnScreen()) continue;
    const Rect2D r = BannerRect(*b);
    out.push_back({b->adUnitId(), r});
  }
  return out;
}

void AdNetwork::HandleClicks(const PointerState& pointer) {
  if (!pointer.pressed) return;
  // The first banner, in the order added, that holds the press takes it; native ads are asked only
  // when none does.
  for (const auto& weak : banners_) {
    std::shared_ptr<BannerView> b = weak.lock();
    if (!b || !b->IsOnScreen()) continue;
    const Rect2D r = BannerRect(*b);
    if (Inside(r, pointer.position)) {
      b->Clicked();
      return;
    }
  }
  std::erase_if(nativeAds_, [](const auto& weak) { return weak.expired(); });
  for (const auto& weak : nativeAds_) {
    if (std::shared_ptr<NativeAd> ad = weak.lock()) {
      if (auto part = ad->HitTest(pointer.position)) {
        ad->Clicked(*part);
        return;
      }
    }
  }
}

void AdNetwork::HookRenderSystem() {
  RenderSystem* rs = RenderSystem::Current();
  // OnInput calls this again in later frames, so the render system already hooked is remembered
  // and gets one overlay.
  if (!def_.draw || !rs || hookedTo_ == rs) return;
  hookedTo_ = rs;
  std::shared_ptr<AdNetwork*> self = self_;
  // The overlay may outlive this network: it shares ownership of the cell that the destructor sets
  // to null, and then draws nothing.
  rs->AddOverlay([self](RenderFrame& frame) {
    if (*self) (*self)->Draw(frame);
  });
}

void AdNetwork::OnInput() {
  toRelease_.Take();  // let go here, on the main thread
  // The overlay joins once there is something to draw, which is after the UI has joined: the
  // render system draws its overlays in the order they came, and ads go over the game's UI.
  if (cover_->active || !BannersOnScreen().empty()) HookRenderSystem();
  PointerState& pointer = engine_.input().pointer;
  // Read before the update, so the press that closes the ad is hidden from the game too.
  if (cover_->active) {
    UpdateCover(engine_.clock().unscaledDeltaTime, pointer);
    // The game underneath does not see presses made on the ad.
    pointer.pressed = false;
    return;
  }
  HandleClicks(pointer);
}

// --- drawing ---

namespace {

void AddText(RenderFrame& frame, const Texture* glyphs, Vector2 centre, Color color) {
  if (!glyphs) return;
  UiQuad q;
  float tw = static_cast<float>(glyphs->width()), th = static_cast<float>(glyphs->height());
  q.rect = {std::round(centre.x - tw / 2), std::round(centre.y - th / 2), tw, th};
  q.texture = glyphs;
  q.color = color;
  frame.ui.push_back(q);
}

void AddPanel(RenderFrame& frame, const Rect2D& r, Color color, float radius = 0) {
  UiQuad q;
  q.rect = r;
  q.color = color;
  q.cornerRadius = radius;
  frame.ui.push_back(q);
}

}  // namespace

void AdNetwork::Draw(RenderFrame& frame) {
  float fw = static_cast<float>(frame.width), fh = static_cast<float>(frame.height);
  if (fw <= 0 || fh <= 0) return;
  // Banners: the screen's pointer space scaled to the frame, then flipped to the overlay's.
  float sx = Screen::width() > 0 ? fw / Screen::width() : 1;
  float sy = Screen::height() > 0 ? fh / Screen::height() : 1;
  for (const auto& b : BannersOnScreen()) {
    // With a frame of the screen's size, 1920 high, a bottom banner 150 high has y = 0 and lands
    // at 1920 - 150 = 1770.
    Rect2D r{b.rect.x * sx, fh - (b.rect.y + b.rect.height) * sy, b.rect.width * sx, b.rect.height * sy};
    AddPanel(frame, r, ads_detail::PaletteColor(b.adUnitId));
    // On a banner 150 high the badge is 63 high and 81.9 wide, 25.2 in from the left.
    float badge = std::round(r.height * 0.42f);
    Rect2D badgeRect{r.x + badge * 0.4f, r.y + (r.height - badge) / 2, badge * 1.3f, badge};
    AddPanel(frame, badgeRect, Color::Hex(0xf5c542), badge * 0.2f);
    AddText(frame, art_->Text("Ad", static_cast<int>(badge * 0.7f)),
            {badgeRect.x + badgeRect.width / 2, badgeRect.y + badgeRect.height / 2}, Color::Hex(0x222222));
    AddText(frame, art_->Text("Sample ad", static_cast<int>(r.height * 0.38f)), {r.x + r.width / 2, r.y + r.height / 2},
            Color::white());
  }
  const struct CoverRun& c = *cover_;
  if (!c.active) return;
  Layout l = CoverLayout(fw, fh);
  // Opaque and appended after the banners, so it hides them while the cover is up.
  AddPanel(frame, {0, 0, fw, fh}, Color(0.06f, 0.06f, 0.09f, 1));
  AddPanel(frame, l.panel, ads_detail::PaletteColor(c.adUnitId), 4 * l.textUnit);
  Vector2 mid{l.panel.x + l.panel.width / 2, l.panel.y + l.panel.height / 2};
  AddText(frame, art_->Text("Sample ad", static_cast<int>(11 * l.textUnit)), {mid.x, mid.y - 6 * l.textUnit},
          Color::white());
  const char* kind = c.rewarded ? "Watch to the end for your reward" : "Interstitial";
  AddText(frame, art_->Text(kind, static_cast<int>(3.4f * l.textUnit), false), {mid.x, mid.y + 7 * l.textUnit},
          Color(1, 1, 1, 0.85f));
  // Rounded up, so 4.2 seconds left shows 5 and 0 does not appear while time remains.
  int left = static_cast<int>(std::ceil(std::max(0.0f, def_.adLengthSeconds - c.elapsed)));
  AddPanel(frame,
           {l.countdown.x - l.close.width / 2, l.countdown.y - l.close.height / 2, l.close.width, l.close.height},
           Color(0, 0, 0, 0.55f), l.close.width / 2);
  AddText(frame, art_->Text(std::to_string(left), static_cast<int>(l.close.height * 0.5f)), l.countdown,
          Color::white());
  AddPanel(frame, l.close, Color(1, 1, 1, 0.92f), l.close.width / 2);
  AddText(frame, art_->Text("X", static_cast<int>(l.close.height * 0.55f)),
          {l.close.x + l.close.width / 2, l.close.y + l.close.height / 2}, Color::Hex(0x222222));
}

}  // namespace qb
