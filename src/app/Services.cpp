#include "app/Services.h"

#include <cassert>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/audio/AudioSource.h"
#include "platform/audio/RecordingAudioDevice.h"
#include "platform/audio/SdlMixerAudioDevice.h"
#include "platform/device/DesktopDevice.h"
#include "platform/device/RecordingDevice.h"
#include "platform/engine/ServiceSlot.h"
#include "platform/engine/StartTrace.h"
#include "platform/engine/World.h"
#include "platform/log/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#ifdef __EMSCRIPTEN__
#include "platform/prefs/BrowserPreferenceStore.h"
#endif
#include "platform/prefs/WriteReport.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UiSystem.h"

namespace quembly {
namespace {

// In the data folder: the draw states the last starts met (GlRendererDef::drawStatesFile).
constexpr const char* kDrawStatesFile = "draw-states.txt";
// In the data folder: the texts of the last window's play scene's opening frame (qb::TextsAhead).
constexpr const char* kKeptTextsFile = "texts.txt";

}  // namespace

ServicesDef ServicesDef::For(ServicesKind kind) {
  ServicesDef def;
  switch (kind) {
    case ServicesKind::Desktop:
    case ServicesKind::Headless:
      def.logToFolder = true;
      def.storeInFolder = true;
      def.ads = true;
      def.remoteConfig = true;
      def.reminders = true;
      def.sayWhenNoWindow = true;
      def.pointerFromWindow = true;
      if (kind == ServicesKind::Desktop) {
        def.display = Display::Window;
        def.speakers = true;
        def.audioInBackground = true;
        def.storesInBackground = true;
        def.rendererAfterFirstFrame = true;
        def.renderer.aheadOnWorker = true;
      }
      break;
    case ServicesKind::Web:
      def.storeInBrowser = true;
      def.ads = true;
      def.remoteConfig = true;
      def.reminders = true;
      def.sayWhenNoWindow = true;
      def.pointerFromWindow = true;
      def.display = Display::Window;
      def.speakers = true;
      // A phone's canvas at its pixel ratio has pixels too small for stair-stepped edges to show,
      // and multisampling it would cost a phone's browser several times the memory traffic.
      def.window.msaaSamples = 0;
      break;
    case ServicesKind::Test:
    case ServicesKind::Bench:
      def.device.systemMemoryMB = 4096;
      def.device.offline = true;
      def.http.offline = true;
      def.recordingDevice = true;
      if (kind == ServicesKind::Test) {
        def.http.connectTimeout = std::chrono::milliseconds(2000);
        def.http.totalTimeout = std::chrono::milliseconds(5000);
      }
      break;
  }
  return def;
}

Services::Services(ServicesDef def) : def_(std::move(def)) {}

// Finishes on the main thread what Start left running: the audio system is made at the first
// frame that finds the sound device open, and before any scene after the first is built, so every
// audio source of the play scene gets the real device.
class Services::LateStart final : public qb::EngineSystem {
 public:
  explicit LateStart(Services& s) : s_(s) { s_.engine_->AddSystem(this); }
  ~LateStart() override { s_.engine_->RemoveSystem(this); }
  LateStart(const LateStart&) = delete;
  LateStart& operator=(const LateStart&) = delete;

  void OnInput() override {
    auto& opening = s_.openingAudio_;
    if (!s_.audioReady() && opening.valid() &&
        opening.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
      s_.FinishAudio();
  }
  void BeforeSceneLoad() override {
    if (!s_.audioReady() && s_.engine_->scenes().loads > 0) s_.FinishAudio();
  }

 private:
  Services& s_;
};

void Services::Start() {
  using qb::StartTrace::Mark;
  OpenDataFolder();
  BeginStore();
  BeginReminders();
  OpenDevice();
  Mark("data folder, device");
  MakeEngine();
  MakeNetwork();
  Mark("engine, network");
  // The mixer module loads while the window and its context are made.
  if (def_.speakers && def_.display != ServicesDef::Display::None) qb::SdlMixerAudioDevice::PrepareMixer();
  OpenDisplay();
  Mark("display");
  FinishStore();
  Mark("store");
  MakeRenderSystem();
  MakeAds();
  Mark("ad network");
  MakeUi();
  Mark("UI");
  MakeRemoteConfig();
  FinishReminders();
  Mark("remote configuration, reminders");
  if (def_.audioInBackground) {
    BeginAudio();
    if (!audioReady()) lateStart_ = std::make_unique<LateStart>(*this);
  } else {
    OpenAudio();
  }
  Mark("services started");
}

void Services::OpenDataFolder() {
  assert(!folderReady_);
  folderReady_ = true;
  if (def_.dataDir.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(def_.dataDir, ec);
  if (def_.logToFolder) qb::Log::Configure(ec ? std::string() : def_.dataDir, def_.terminal);
  if (ec) qb::Log::Warnf("data folder {} cannot be made ({}); saves stay in memory", def_.dataDir, ec.message());
}

namespace {

// Work for a worker when `background` allows (the web build has no threads), else done where it
// is waited for.
template <typename F>
auto Later(bool background, F work) {
#ifdef __EMSCRIPTEN__
  background = false;
#endif
  return std::async(background ? std::launch::async : std::launch::deferred, std::move(work));
}

template <typename T>
void Drop(std::future<T>& f) {
  if (f.valid() && f.wait_for(std::chrono::seconds(0)) != std::future_status::deferred) f.get().reset();
  f = {};
}

}  // namespace

void Services::OpenStore() {
  BeginStore();
  FinishStore();
}

void Services::BeginStore() {
  assert(folderReady_ && !storeBegun_);
  storeBegun_ = true;
  if (!def_.makeStore || def_.storeInBrowser || !def_.storeInFolder) return;
  // A first start makes the file and its journal, with a sync or two.
  openingStore_ = Later(def_.storesInBackground, [dir = def_.dataDir]() -> std::unique_ptr<qb::PreferenceStore> {
    return std::make_unique<qb::SqlitePreferenceStore>(dir);
  });
}

void Services::FinishStore() {
  assert(storeBegun_ && !store_ && !memoryStore_);
  if (!def_.makeStore) return;
  qb::PreferenceStore* inUse = nullptr;
  if (def_.storeInBrowser) {
#ifdef __EMSCRIPTEN__
    store_ = std::make_unique<qb::BrowserPreferenceStore>();
#else
    assert(false && "the browser's storage is there in the web build only");
#endif
  } else if (openingStore_.valid()) {
    store_ = openingStore_.get();
  }
  if (store_) {
    inUse = store_.get();
  } else {
    memoryStore_ = std::make_unique<qb::MemoryPreferenceStore>();
    inUse = memoryStore_.get();
  }
  if (def_.reportWritesFd >= 0) {
    reporting_ = std::make_unique<qb::WriteReportingStore>(*inUse, def_.reportWritesFd);
    inUse = reporting_.get();
  }
  offeredStore_ = inUse;
  qb::ServiceSlot<qb::PreferenceStore>::Offer(inUse);
}

void Services::OpenDevice() {
  assert(folderReady_ && !device_);
  qb::DeviceOverrides overrides = def_.device;
  if (!overrides.dataFolder && !def_.dataDir.empty()) overrides.dataFolder = def_.dataDir;
  if (def_.recordingDevice) {
    device_ = std::make_unique<qb::RecordingDevice>(overrides);
  } else {
    device_ = std::make_unique<qb::DesktopDevice>(overrides);
  }
  qb::ServiceSlot<qb::Device>::Offer(device_.get());
}

void Services::MakeEngine() {
  assert(device_ && !engine_);
  qb::EngineDef def = def_.engine;
  // What the game saves as files (the promotion's downloads) goes to the data folder or the
  // device's own, never to the working directory or the filesystem root.
  if (def.dataDir.empty()) def.dataDir = def_.dataDir.empty() ? device_->DataFolder().string() : def_.dataDir;
  engine_ = std::make_unique<qb::Engine>(def);
  physics_ = std::make_unique<qb::PhysicsWorld>(*engine_);
}

void Services::MakeNetwork() {
  assert(engine_ && !http_);
  http_ = std::make_unique<qb::HttpClient>(def_.http);
  httpSystem_ = std::make_unique<qb::HttpSystem>(*engine_, *http_);
  if (def_.httpFollowsRealTime) httpSystem_->FollowRealTimeWhilePending(true);
}

qb::GlRendererDef Services::RendererDef() const {
  qb::GlRendererDef rd = def_.renderer;
  // The draw states a start met, kept with the saves, are drawn ahead by the next one.
  if (rd.drawStatesFile.empty() && def_.storeInFolder && !def_.dataDir.empty()) {
    rd.drawStatesFile = (std::filesystem::path(def_.dataDir) / kDrawStatesFile).string();
    // A first start reaches only some of them in the loader's second.
    if (rd.closingAheadBudgetMs <= 0) rd.closingAheadBudgetMs = 1500;
  }
  return rd;
}

void Services::OpenDisplay() {
  assert(engine_ && !displayDecided_);
  displayDecided_ = true;
  if (def_.display == ServicesDef::Display::None) return;
  qb::WindowDef wd = def_.window;
  wd.offscreen = def_.display == ServicesDef::Display::Offscreen;
  window_ = qb::Window::Create(wd);
  qb::StartTrace::Mark("window and context");
  rendererOwed_ = window_ && def_.rendererAfterFirstFrame;
  if (window_ && !rendererOwed_) renderer_ = qb::GlRenderer::Create(RendererDef());
  if (!window_ || (!renderer_ && !rendererOwed_)) {
    if (def_.sayWhenNoWindow) qb::Log::Warn("no OpenGL ES 3.0 window could be opened; running without one");
    renderer_.reset();
    window_.reset();
    return;
  }
  engine_->SetScreenSize(window_->drawableWidth(), window_->drawableHeight());
  if (def_.pointerFromWindow) {
    input_.SetSizes(window_->windowWidth(), window_->windowHeight(), window_->drawableWidth(),
                    window_->drawableHeight());
    engine_->SetInputSource(&input_);
  }
}

void Services::MakeRenderSystem() {
  assert(displayDecided_ && !renderSystem_);
  if (rendererOwed_) {
    renderSystem_ = std::make_unique<qb::RenderSystem>(*engine_, window_.get());
    return;
  }
  if (!renderer_) renderer_ = std::make_unique<qb::NullRenderer>();
  renderSystem_ = std::make_unique<qb::RenderSystem>(*engine_, *renderer_, window_.get());
}

void Services::FinishDisplay() {
  assert(renderSystem_);
  if (!rendererOwed_) return;
  rendererOwed_ = false;
  renderer_ = qb::GlRenderer::Create(RendererDef());
  if (!renderer_) {
    qb::Log::Warn("the game's renderer could not be made (see the log); the window stays blank");
    renderer_ = std::make_unique<qb::NullRenderer>();
  }
  renderSystem_->UseRenderer(*renderer_);
  qb::StartTrace::Mark("renderer");
}

void Services::MakeAds() {
  assert(renderSystem_ && !ui_ && !ads_);
  if (!def_.ads) return;
  ads_ = std::make_unique<qb::AdNetwork>(*engine_, def_.adNetwork);
}

void Services::MakeUi() {
  assert(renderSystem_ && !ui_);
  qb::UiSystemDef def;
  def.keptTextsFile = keptTextsFile();
  ui_ = std::make_unique<qb::UiSystem>(*engine_, def);
}

std::string Services::keptTextsFile() const {
  if (!window_ || !def_.storeInFolder || def_.dataDir.empty()) return {};
  return (std::filesystem::path(def_.dataDir) / kKeptTextsFile).string();
}

void Services::MakeRemoteConfig() {
  assert(http_ && !config_);
  if (!def_.remoteConfig) return;
  config_ = std::make_unique<qb::RemoteConfig>(*engine_, def_.config);
}

void Services::MakeReminders() {
  BeginReminders();
  FinishReminders();
}

void Services::BeginReminders() {
  assert(folderReady_ && !remindersBegun_);
  remindersBegun_ = true;
  if (!def_.reminders) return;
  qb::StoredNotificationDef def = def_.reminderStore;
  if (def.folder.empty()) def.folder = def_.dataDir;
  openingReminders_ = Later(def_.storesInBackground, [def] {
    // Joins the engine's frame in FinishReminders, on the main thread.
    return std::make_unique<qb::StoredNotificationScheduler>(def, nullptr);
  });
}

void Services::FinishReminders() {
  assert(remindersBegun_ && engine_ && !reminders_);
  if (!openingReminders_.valid()) return;
  reminders_ = openingReminders_.get();
  reminders_->Attach(*engine_);
  qb::ServiceSlot<qb::NotificationScheduler>::Offer(reminders_.get());
}

void Services::OpenAudio() {
  BeginAudio();
  // Without speakers or a window BeginAudio has finished it already.
  if (!audioReady()) FinishAudio();
}

void Services::BeginAudio() {
  assert(displayDecided_ && !audioBegun_);
  audioBegun_ = true;
  if (!def_.speakers || !window_) {
    FinishAudio();
    return;
  }
  auto open = []() -> std::unique_ptr<qb::AudioDevice> {
    auto mixer = std::make_unique<qb::SdlMixerAudioDevice>();
    if (!mixer->Open()) return nullptr;
    return mixer;
  };
  // SDL opens audio from any thread once video is up; a deferred open runs where FinishAudio
  // waits for it.
  openingAudio_ = Later(def_.audioInBackground, open);
}

void Services::FinishAudio() {
  assert(audioBegun_ && !audioSystem_);
  if (openingAudio_.valid()) audio_ = openingAudio_.get();
  if (!audio_) audio_ = std::make_unique<qb::RecordingAudioDevice>();
  audioSystem_ = std::make_unique<qb::AudioSystem>(*engine_, *audio_);
  qb::StartTrace::Mark("audio");
}

Services::~Services() {
  if (engine_) engine_->world().DestroyAll();
  lateStart_.reset();
  // Whatever a worker is still opening is waited for and closed here, on the main thread; what
  // was left for later is never opened.
  Drop(openingAudio_);
  Drop(openingReminders_);
  Drop(openingStore_);
  audioSystem_.reset();
  audio_.reset();
  qb::ServiceSlot<qb::NotificationScheduler>::Withdraw(reminders_.get());
  reminders_.reset();
  config_.reset();
  ui_.reset();
  ads_.reset();
  // The renderer's end may still draw ahead, for the next start, for up to a second or two:
  // the player, who closed the game, is not shown a window that has stopped answering.
  if (window_) window_->Hide();
  renderSystem_.reset();
  renderer_.reset();
  httpSystem_.reset();
  http_.reset();
  physics_.reset();
  engine_.reset();
  window_.reset();
  qb::ServiceSlot<qb::Device>::Withdraw(device_.get());
  device_.reset();
  qb::ServiceSlot<qb::PreferenceStore>::Withdraw(offeredStore_);
  reporting_.reset();
  store_.reset();
  memoryStore_.reset();
}

qb::RecordingDevice* Services::recordingDevice() {
  return def_.recordingDevice ? static_cast<qb::RecordingDevice*>(device_.get()) : nullptr;
}

qb::RecordingAudioDevice* Services::recordingAudio() { return dynamic_cast<qb::RecordingAudioDevice*>(audio_.get()); }

bool Services::quitRequested() const {
  return (engine_ && engine_->quitRequested()) || (device_ && device_->QuitRequested()) ||
         (window_ && window_->quitRequested());
}

}  // namespace quembly
