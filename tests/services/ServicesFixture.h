#pragma once
// Everything the online services stand on, for one test, made by the services builder: an engine
// with a data folder, the HTTP client with its usual time-outs, a recording device, the ad network
// with fast loads, the remote configuration, a stored reminder scheduler, the UI, and a local
// server on 127.0.0.1 that plays the maker's servers (configuration, connectivity probe,
// cross-promotion and its media). No store is made: the one the test offers, if any, is used.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/Services.h"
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
#include "platform/remoteconfig/RemoteConfig.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "services/AdmobNativeAds.h"
#include "support/TempFolder.h"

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

struct OnlineDef {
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
  void Down() { services_.reset(); }

  // Makes the services; call once per test (after adjusting `def` if needed).
  void Up(OnlineDef def = {}) {
    GameSettings& s = GameSettings::Current();
    s.probeUrl = server.Url("/probe");
    s.promoBase = server.Base();
    s.configUrl = def.configUrl.empty() ? server.Url("/config.json") : def.configUrl;

    ServicesDef sd = ServicesDef::For(ServicesKind::Test);
    sd.dataDir = dataDir.path();
    sd.makeStore = false;
    sd.device = {};
    sd.device.internetReachable = def.internetReachable;
    sd.http = {};
    sd.engine.seed = 7;
    sd.ads = true;
    sd.adNetwork = def.ads;
    sd.remoteConfig = true;
    sd.config.url = s.configUrl;
    sd.reminders = true;
    sd.reminderStore.notifier = dataDir.Sub("no-notifier");
    sd.reminderStore.now = [this] { return wallClock; };
    services_ = std::make_unique<Services>(std::move(sd));
    services_->Start();
    services_->engine().SetInputSource(&input);
  }

  void Frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) engine().Frame(dt);
  }
  // Frames (with a short sleep each, for the network's threads) until `done`; false after `limit`.
  bool FramesUntil(const std::function<bool()>& done, float dt = 0.02f, int limit = 3000, int sleepMs = 1) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      engine().Frame(dt);
      std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    }
    return done();
  }
  // Lets the ad network raise what it has queued, then runs a frame so main-thread work follows.
  void Settle(int frames = 2) {
    network().WaitIdle();
    Frames(frames);
  }

  qb::Engine& engine() { return services_->engine(); }
  qb::AdNetwork& network() { return *services_->ads(); }
  qb::RecordingDevice& device() { return *services_->recordingDevice(); }
  qb::StoredNotificationScheduler& scheduler() { return *services_->reminders(); }

  // Declared first: they outlive everything below.
  qb::LogCapture log;
  quembly::test::TempFolder dataDir;
  MakerServer server;
  qb::ScriptedInput input;
  std::chrono::system_clock::time_point wallClock = std::chrono::system_clock::from_time_t(1'700'000'000);

 private:
  GameSettings saved_;
  std::unique_ptr<Services> services_;
};

}  // namespace quembly::servicestest
