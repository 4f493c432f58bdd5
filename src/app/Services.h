#pragma once
// Everything the game stands on, made in one place for the game, the test harness and the
// benchmarks: the store, the device, the engine with physics, the network, a window or none, the
// render system, the ad network, the UI, remote configuration, reminders and audio. What is made,
// and how, comes from a ServicesDef; ServicesDef::For gives the usual set for each kind of run.
//
// The steps run in the order below (Start runs them all). Each is also callable on its own, so a
// caller may start some later (for example while the loader waits for the network); a step asserts
// that the steps it needs have run. The saves, the reminders and audio open in two steps, begun
// and finished, so their files and the sound device can open on workers while the window opens
// and the first frames are drawn (ServicesDef::storesInBackground, audioInBackground). The
// destructor tears down in reverse, the world's objects first, while every service their OnDestroy
// may touch still exists; the window alone is kept until the engine has gone (its GL renderer goes
// with the render system).
#include <future>
#include <memory>
#include <string>

#include "platform/ads/AdNetwork.h"
#include "platform/device/DeviceOverrides.h"
#include "platform/engine/Engine.h"
#include "platform/input/SdlInput.h"
#include "platform/log/Log.h"
#include "platform/net/HttpSettings.h"
#include "platform/notify/StoredNotificationScheduler.h"
#include "platform/remoteconfig/RemoteConfig.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Window.h"

namespace qb {
class AudioDevice;
class AudioSystem;
class Device;
class HttpClient;
class HttpSystem;
class MemoryPreferenceStore;
class NullRenderer;
class PhysicsWorld;
class PreferenceStore;
class RecordingAudioDevice;
class RecordingDevice;
class RenderSystem;
class Renderer;
class UiSystem;
class WriteReportingStore;
}  // namespace qb

namespace quembly {

enum class ServicesKind {
  Desktop,   // the game on this machine: saves, reminders and the log in the data folder
  Headless,  // the same with no window and no sound device
  Test,      // the test harness: everything in memory or recorded, offline unless told
  Bench,     // the benchmarks: as a test, with the network's default time-outs
  Web,       // the web build: the page's canvas, saves in the browser's storage, the log on its console
};

struct ServicesDef {
  // Where saves (prefs.db), reminders (reminders.db), the log (quembly.log), the draw states the
  // last window met (draw-states.txt, with storeInFolder) and the texts of its play scene's opening
  // frame (texts.txt, likewise) live; made if missing. Empty: saves
  // in memory, no log file. Used by the kinds that keep files.
  std::string dataDir;
  bool logToFolder = false;                               // open quembly.log in dataDir (the kinds that keep files)
  qb::Log::Terminal terminal = qb::Log::Terminal::Brief;  // with logToFolder: what standard error shows
  bool storeInFolder = false;                             // SQLite in dataDir; else a store in memory
  bool storeInBrowser = false;  // the web build: the browser's local storage, before storeInFolder
  int reportWritesFd = -1;      // >= 0: every write is also reported on this descriptor
  bool makeStore = true;        // false: none is made; the store the caller offered stays in use

  bool recordingDevice = false;  // a device that records what the game asks of it (tests)
  qb::DeviceOverrides device;    // its dataFolder unset: dataDir (the kinds that keep files)

  qb::EngineDef engine;  // its dataDir empty: dataDir, else the device's data folder
  qb::HttpSettings http;
  bool httpFollowsRealTime = false;  // frames wait for real time while a request is pending

  enum class Display { None, Window, Offscreen };
  Display display = Display::None;  // Offscreen: SDL's offscreen driver, no display needed
  qb::WindowDef window;             // its offscreen flag follows `display`
  qb::GlRendererDef renderer;
  bool sayWhenNoWindow = false;    // log an error when a window was asked for and none opened
  bool pointerFromWindow = false;  // the window's pointer drives the engine's input

  bool ads = false;  // the ad network (drawn over the game, under the UI)
  qb::AdNetworkDef adNetwork;
  bool remoteConfig = false;
  qb::RemoteConfigDef config;
  bool reminders = false;                   // daily reminders kept in dataDir
  qb::StoredNotificationDef reminderStore;  // its folder empty: dataDir
  bool speakers = false;                    // a real sound device when a window is open; else recorded
  // Start opens the sound device on a worker and goes on: the audio system is made at the first
  // frame that finds the device open, and at the latest before the scene after the first is built
  // (the first scene makes no sound). Driver probing can take a tenth of a second or more.
  bool audioInBackground = false;
  // Start opens the SQLite files (the saves, the reminders) on workers while the window opens, and
  // takes them up once it is open; nothing reads either before that.
  bool storesInBackground = false;
  // The window's GL renderer (its programs compiled, the overlay's first states drawn ahead) is
  // made by FinishDisplay, which the window's loop calls after the first frame: the loader's
  // routine, and so its wait, has started by then. Frames before it are not drawn.
  bool rendererAfterFirstFrame = false;

  // The usual set for `kind`; the caller fills in what depends on the run (folders, addresses).
  static ServicesDef For(ServicesKind kind);
};

class Services {
 public:
  explicit Services(ServicesDef def);
  ~Services();
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  // Every step below, in order.
  void Start();

  // The steps, in the order Start runs them (the Begin steps start work that a worker may do;
  // their Finish steps wait for it).
  void OpenDataFolder();    // makes dataDir, opens the log there
  void BeginStore();        // needs the data folder: the preference store's file is opened
  void BeginReminders();    // needs the data folder: the reminders' file is opened
  void OpenDevice();        // the device, in use from here on
  void MakeEngine();        // needs the device; the engine and its physics
  void MakeNetwork();       // needs the engine: the HTTP client and its engine system
  void OpenDisplay();       // needs the engine: the window and GL renderer, if asked and possible
                            // (the renderer later, in FinishDisplay, with rendererAfterFirstFrame)
  void FinishStore();       // needs BeginStore: the preference store, in use from here on
  void MakeRenderSystem();  // needs the display step: the render system (null renderer without GL)
  void MakeAds();           // needs the render system, and must come before the UI (overlay order)
  void MakeUi();            // needs the render system, so the UI joins it as its overlay
  void MakeRemoteConfig();  // needs the network
  void FinishReminders();   // needs BeginReminders and the engine: the reminders, in use from here on
  void OpenStore();         // BeginStore, then FinishStore
  void MakeReminders();     // BeginReminders, then FinishReminders
  void OpenAudio();         // BeginAudio, then FinishAudio
  void BeginAudio();        // needs the display step: with speakers and a window, the sound device opens on a worker
  void FinishAudio();       // needs BeginAudio: the audio system, on that device (waited for) or a recorded one
  bool audioReady() const { return audioSystem_ != nullptr; }
  // Needs the render system: makes the GL renderer OpenDisplay left for later, if it did; else
  // nothing. A renderer that cannot be made is logged, and the window stays as it is.
  void FinishDisplay();

  const ServicesDef& def() const { return def_; }
  const std::string& dataDir() const { return def_.dataDir; }
  // Where the UI keeps the texts of the play scene's opening frame for the next start to paint
  // ahead (texts.txt in the data folder, with storeInFolder and a window); empty: not kept.
  std::string keptTextsFile() const;
  qb::Engine& engine() { return *engine_; }
  qb::PhysicsWorld& physics() { return *physics_; }
  qb::HttpClient& http() { return *http_; }
  qb::RenderSystem& render() { return *renderSystem_; }
  qb::UiSystem& ui() { return *ui_; }
  qb::Device& device() { return *device_; }
  qb::Window* window() const { return window_.get(); }
  qb::SdlInput& input() { return input_; }
  qb::AdNetwork* ads() { return ads_.get(); }
  qb::StoredNotificationScheduler* reminders() { return reminders_.get(); }
  // What the test kinds use in place of the real ones; null where the real one (or none) was made.
  qb::MemoryPreferenceStore* memoryStore() { return memoryStore_.get(); }
  qb::RecordingDevice* recordingDevice();
  qb::RecordingAudioDevice* recordingAudio();
  // The engine, the device or the window asked to quit.
  bool quitRequested() const;

 private:
  // The renderer's definition, with the file of kept draw states beside the saves.
  qb::GlRendererDef RendererDef() const;

  ServicesDef def_;
  bool folderReady_ = false;
  bool displayDecided_ = false;
  bool rendererOwed_ = false;  // OpenDisplay left the GL renderer to FinishDisplay
  std::unique_ptr<qb::PreferenceStore> store_;
  std::unique_ptr<qb::MemoryPreferenceStore> memoryStore_;
  std::unique_ptr<qb::WriteReportingStore> reporting_;
  qb::PreferenceStore* offeredStore_ = nullptr;
  std::unique_ptr<qb::Device> device_;
  std::unique_ptr<qb::Engine> engine_;
  std::unique_ptr<qb::PhysicsWorld> physics_;
  std::unique_ptr<qb::HttpClient> http_;
  std::unique_ptr<qb::HttpSystem> httpSystem_;
  std::unique_ptr<qb::Window> window_;
  std::unique_ptr<qb::Renderer> renderer_;
  std::unique_ptr<qb::RenderSystem> renderSystem_;
  std::unique_ptr<qb::AdNetwork> ads_;
  std::unique_ptr<qb::UiSystem> ui_;
  std::unique_ptr<qb::RemoteConfig> config_;
  std::unique_ptr<qb::StoredNotificationScheduler> reminders_;
  std::unique_ptr<qb::AudioDevice> audio_;
  std::unique_ptr<qb::AudioSystem> audioSystem_;
  bool storeBegun_ = false, remindersBegun_ = false, audioBegun_ = false;
  std::future<std::unique_ptr<qb::PreferenceStore>> openingStore_;
  std::future<std::unique_ptr<qb::StoredNotificationScheduler>> openingReminders_;
  std::future<std::unique_ptr<qb::AudioDevice>> openingAudio_;  // the worker opening the sound device
  class LateStart;
  std::unique_ptr<LateStart> lateStart_;  // finishes the steps left running when Start returned
  qb::SdlInput input_;
};

}  // namespace quembly
