#pragma once
// Everything the online services stand on, for one test: an engine with a data folder, the HTTP
// client, a recording device, the ad network with fast loads, the remote configuration, a stored
// reminder scheduler, the UI, and a local server on 127.0.0.1 that plays the maker's servers
// (configuration, connectivity probe, cross-promotion and its media).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "common/GameSettings.h"
#include "platform/ads/AdNetwork.h"
#include "platform/device/RecordingDevice.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/log/Log.h"
#include "platform/net/HttpSystem.h"
#include "platform/net/LocalHttpServer.h"
#include "platform/notify/StoredNotificationScheduler.h"
#include "support/TempFolder.h"
#include "platform/remoteconfig/RemoteConfig.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "services/AdmobNativeAds.h"

namespace quembly::servicestest {

// The maker's servers, as far as the services see them. Answers can be changed by a test before
// the request comes; requests are counted.
class MakerServer {
 public:
  MakerServer() {
    httplib::Server& s = server_.server();
    s.Get("/config.json", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      ++counts_["config"];
      res.status = configStatus_;
      res.set_content(configBody_, "application/json");
    });
    s.Get("/probe", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      ++counts_["probe"];
      res.set_content("<html>up</html>", "text/html");
    });
    s.Post("/UnityApp/getUnityAds.php", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      ++counts_["promo"];
      promoPackage_ = req.has_param("pkg_name") ? req.get_param_value("pkg_name") : "<none>";
      promoParams_ = static_cast<int>(req.params.size());
      res.status = promoStatus_;
      res.set_content(promoBody_, "application/json");
    });
    s.Get(R"(/media/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      ++counts_["media"];
      auto it = media_.find(req.matches[1]);
      if (it == media_.end()) {
        res.status = 404;
        return;
      }
      res.set_content(it->second, "application/octet-stream");
    });
    server_.Start();
  }

  std::string Url(const std::string& path) const { return server_.Url(path); }
  std::string Base() const { return server_.Url(""); }

  void SetConfig(std::string body, int status = 200) {
    std::lock_guard lock(mutex_);
    configBody_ = std::move(body);
    configStatus_ = status;
  }
  void SetPromo(std::string body, int status = 200) {
    std::lock_guard lock(mutex_);
    promoBody_ = std::move(body);
    promoStatus_ = status;
  }
  void SetMedia(const std::string& name, std::string bytes) {
    std::lock_guard lock(mutex_);
    media_[name] = std::move(bytes);
  }
  int Count(const std::string& what) const {
    std::lock_guard lock(mutex_);
    auto it = counts_.find(what);
    return it == counts_.end() ? 0 : it->second;
  }
  std::string PromoPackage() const {
    std::lock_guard lock(mutex_);
    return promoPackage_;
  }
  int PromoParams() const {
    std::lock_guard lock(mutex_);
    return promoParams_;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, int> counts_;
  std::string configBody_ = "{}";
  int configStatus_ = 200;
  std::string promoBody_ = "{}";
  int promoStatus_ = 200;
  std::string promoPackage_;
  int promoParams_ = 0;
  std::map<std::string, std::string> media_;
  // Declared last, so it stops (its handlers done) before the answers and counts they use go.
  qb::test::LocalHttpServer server_;
};

// An address on 127.0.0.1 where nothing listens.
inline std::string ClosedAddress(const std::string& path) {
  qb::test::LocalHttpServer closed;
  closed.Start();
  std::string url = closed.Url(path);
  return url;  // the server stops with `closed`
}

struct ServicesDef {
  std::string configUrl;  // empty: the maker server's /config.json
  qb::AdNetworkDef ads = [] {
    qb::AdNetworkDef d;
    d.loadTime = std::chrono::milliseconds(20);
    d.initializeTime = std::chrono::milliseconds(5);
    d.adLengthSeconds = 1;
    return d;
  }();
  bool internetReachable = true;
};

// The native ad panel of a play scene: the component on an always-active root, the panel that
// shows and hides below it (hidden, as the scene has it), and its six slots.
inline AdmobNativeAds* MakeNativePanel() {
  qb::GameObject* root = qb::GameObject::Create("NativeAds");
  auto* panel = root->AddComponent<AdmobNativeAds>();
  qb::GameObject* shown = qb::GameObject::Create("Panel", root->transform());
  shown->SetActive(false);
  panel->nativObject = shown;
  auto slot = [&](const char* name, bool picture) {
    qb::GameObject* go = qb::GameObject::Create(name, shown->transform());
    if (picture) {
      go->AddComponent<qb::RawImage>();
    } else {
      go->AddComponent<qb::Text>();
    }
    return go;
  };
  panel->adChoiceTexture = slot("AdChoices", true);
  panel->appIcon = slot("Icon", true);
  panel->headlines = slot("Headline", false);
  panel->bodyText = slot("Body", false);
  panel->bigImage = slot("Image", true);
  panel->buttonText = slot("Button", false);
  return panel;
}

class ServicesTest : public ::testing::Test {
 protected:
  ServicesTest() { saved_ = GameSettings::Current(); }

  ~ServicesTest() override {
    Down();
    GameSettings::Current() = saved_;
  }

  // Takes the services down (the scene first, while every service its OnDestroy may touch still
  // exists); Up() may then make a fresh set.
  void Down() {
    if (engine_) engine_->world().DestroyAll();
    qb::ServiceSlot<qb::NotificationScheduler>::Withdraw(scheduler_.get());
    scheduler_.reset();
    config_.reset();
    ads_.reset();
    ui_.reset();
    httpSystem_.reset();
    http_.reset();
    qb::ServiceSlot<qb::Device>::Withdraw(device_.get());
    device_.reset();
    engine_.reset();
  }

  // Makes the services; call once per test (after adjusting `def` if needed).
  void Up(ServicesDef def = {}) {
    GameSettings& s = GameSettings::Current();
    s.probeUrl = server.Url("/probe");
    s.promoBase = server.Base();
    s.configUrl = def.configUrl.empty() ? server.Url("/config.json") : def.configUrl;

    qb::EngineDef ed;
    ed.dataDir = dataDir.dir().string();
    ed.seed = 7;
    engine_ = std::make_unique<qb::Engine>(ed);
    engine_->SetInputSource(&input);
    qb::DeviceOverrides overrides;
    overrides.dataFolder = dataDir.dir();
    overrides.internetReachable = def.internetReachable;
    device_ = std::make_unique<qb::RecordingDevice>(overrides);
    qb::ServiceSlot<qb::Device>::Offer(device_.get());
    http_ = std::make_unique<qb::HttpClient>();
    httpSystem_ = std::make_unique<qb::HttpSystem>(*engine_, *http_);
    ads_ = std::make_unique<qb::AdNetwork>(*engine_, def.ads);
    ui_ = std::make_unique<qb::UiSystem>(*engine_);
    qb::RemoteConfigDef rc;
    rc.url = s.configUrl;
    config_ = std::make_unique<qb::RemoteConfig>(*engine_, rc);
    qb::StoredNotificationDef nd;
    nd.folder = dataDir.dir();
    nd.notifier = dataDir.Sub("no-notifier");
    nd.now = [this] { return wallClock; };
    scheduler_ = std::make_unique<qb::StoredNotificationScheduler>(nd, engine_.get());
    qb::ServiceSlot<qb::NotificationScheduler>::Offer(scheduler_.get());
  }

  void Frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) engine_->Frame(dt);
  }
  // Frames (with a short sleep each, for the network's threads) until `done`; false after `limit`.
  bool FramesUntil(const std::function<bool()>& done, float dt = 0.02f, int limit = 3000, int sleepMs = 1) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      engine_->Frame(dt);
      std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    }
    return done();
  }
  // Lets the ad network raise what it has queued, then runs a frame so main-thread work follows.
  void Settle(int frames = 2) {
    ads_->WaitIdle();
    Frames(frames);
  }

  qb::Engine& engine() { return *engine_; }
  qb::AdNetwork& network() { return *ads_; }
  qb::RecordingDevice& device() { return *device_; }
  qb::StoredNotificationScheduler& scheduler() { return *scheduler_; }

  // Declared first: they outlive everything below.
  qb::LogCapture log;
  quembly::test::TempFolder dataDir;
  MakerServer server;
  qb::ScriptedInput input;
  std::chrono::system_clock::time_point wallClock = std::chrono::system_clock::from_time_t(1'700'000'000);

 private:
  GameSettings saved_;
  std::unique_ptr<qb::Engine> engine_;
  std::unique_ptr<qb::RecordingDevice> device_;
  std::unique_ptr<qb::HttpClient> http_;
  std::unique_ptr<qb::HttpSystem> httpSystem_;
  std::unique_ptr<qb::AdNetwork> ads_;
  std::unique_ptr<qb::UiSystem> ui_;
  std::unique_ptr<qb::RemoteConfig> config_;
  std::unique_ptr<qb::StoredNotificationScheduler> scheduler_;
};

}  // namespace quembly::servicestest
