// The game started against servers that misbehave: the level server, the remote configuration
// and the cross-promotion server all point at one hostile server (127.0.0.1 only). Whatever it
// does, the game goes on as for a failed or bad reply: the shipped level script is stored and the
// play scene opens, the remote configuration keeps the built-in ad units, the promotion panel
// stays hidden; all within the HTTP client's time-outs, and no frame waits for the server.
//
// Each case prints how long the game took to get past the server and its longest frame.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <httplib.h>

#include "HostileServer.h"
#include "common/GameSettings.h"
#include "common/PreferenceKeys.h"
#include "common/Resources.h"
#include "content/Scenes.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/log/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/remoteconfig/RemoteConfig.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/video/VideoPlayer.h"
#include "services/CustomAds.h"
#include "services/GoogleMobileAdsDemoScript.h"
#include "support/GameHarness.h"
#include "support/PromotionPanel.h"
#include "support/TempFolder.h"
#include "support/Tools.h"

extern char** environ;

namespace quembly::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Mode = HostileServer::Mode;

// The harness's HTTP client gives up on a transfer after 5 s; the loader then waits 1 s of game
// time. Past this the game has hung on a server.
constexpr double kGiveUpSeconds = 12;
// A frame this long (scene-building frames aside) has waited on the network rather than worked: no
// server answer is needed to draw a frame, and the slowest server here holds its answer for 5 s. Sanitized builds work
// some five times slower. (The frame budget itself is measured by the benchmarks, not asserted here.)
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double kBlockedFrameMs = 4000;
#else
constexpr double kBlockedFrameMs = 1000;
#endif
// Growth that would mean a 1 GiB body was held rather than cut off. The sanitizers' shadow memory
// and quarantine double what every allocation costs.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr long kHeldBodyKiB = 512 * 1024;
#else
constexpr long kHeldBodyKiB = 256 * 1024;
#endif

const char* kPromoPath = "/UnityApp/getUnityAds.php";
const char* kLevelPath = "/games/Quembly/Levels.txt";
const char* kConfigPath = "/remote_config.json";

std::string Packaged() { return LoadTextResource("Levels").value_or(""); }

long ResidentKiB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// The promotion panel as a scene lays it out, kept across scene loads so that it lives through
// the loader's switch to play.
CustomAds* MakePromotionPanel() {
  CustomAds* ads = MakeBarePromotionPanel();
  qb::DontDestroyOnLoad(ads->gameObject());
  return ads;
}

// A self-signed certificate for 127.0.0.1 in `dir`: key.pem and cert.pem.
bool MakeSelfSigned(const fs::path& dir) {
  return test::MakeSelfSignedCertificate((dir / "key.pem").string(), (dir / "cert.pem").string());
}

// An HTTPS server on 127.0.0.1 with a certificate nobody trusts, answering the game's three paths
// with good content: had the client accepted it, the stored script would show it.
class SelfSignedServer {
 public:
  static constexpr const char* kScript = "served over an untrusted connection\n1 2 3\n";
  SelfSignedServer() {
    if (folder_.path().empty() || !MakeSelfSigned(dir_)) return;
    server_ = std::make_unique<httplib::SSLServer>((dir_ / "cert.pem").c_str(), (dir_ / "key.pem").c_str());
    server_->Get(kLevelPath,
                 [](const httplib::Request&, httplib::Response& res) { res.set_content(kScript, "text/plain"); });
    server_->Get(kConfigPath, [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"admob_banner":"from the untrusted server"})", "application/json");
    });
    server_->Post(kPromoPath, [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"unity_ads":[{"preview_priority":"image"}]})", "application/json");
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return;
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    for (int i = 0; i < 2000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~SelfSignedServer() {
    if (thread_.joinable()) {
      server_->stop();
      thread_.join();
    }
  }
  bool running() const { return server_ && server_->is_running(); }
  std::string Url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  TempFolder folder_{"quembly-hostile-tls"};
  fs::path dir_ = folder_.dir();
  std::unique_ptr<httplib::SSLServer> server_;
  int port_ = 0;
  std::thread thread_;
};

// What the game was pointed at.
struct Addresses {
  std::string level, config, promoBase;
};

// How a start against the server went.
struct Start {
  bool done = false;   // in play, the configuration fetch ended, the promotion routine ended
  double seconds = 0;  // until then
  double longestFrameMs = 0;
  long long frames = 0;
  long residentGrowthKiB = 0;  // most memory above the start while it ran
  std::string storedScript;
  std::string bannerId, nativeChoice;
  bool panelShown = false;
  std::string scene;  // the active scene at the end
};

// Starts the game from the loader, with the remote configuration and a promotion panel, and runs
// frames in real time until everything that asked the server is done, or kGiveUpSeconds pass.
// Then twenty frames more of play.
Start StartAgainst(const Addresses& to, qb::LogCapture& log) {
  const GameSettings saved = GameSettings::Current();
  GameSettings::Current().promoBase = to.promoBase;
  Start out;
  {
    HarnessDef def;
    def.offline = false;
    def.levelUrl = to.level;
    GameHarness game(def);
    qb::RemoteConfigDef configDef;
    configDef.url = to.config;
    qb::RemoteConfig config(game.engine(), configDef);

    const long residentAtStart = ResidentKiB();
    const auto started = Clock::now();
    game.OpenScene(kLoaderScene);
    CustomAds* promo = MakePromotionPanel();
    qb::Ref<CustomAds> promoRef(promo);
    auto finished = [&] {
      const bool inPlay = qb::SceneManager::GetActiveScene().name == kPlayScene;
      const bool fetched = log.Contains("Fetch encountered an error.") || log.Contains("Fetch completed successfully!");
      return game.frames() > 3 && inPlay && fetched && promoRef && !promoRef->downloading();
    };
    auto frame = [&] {
      const int loads = game.engine().scenes().loads;
      const auto t0 = Clock::now();
      game.Frame();
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      // A frame that builds a scene is long by its own work (seconds under the thread sanitizer)
      // and waits on nothing: only the others can show a wait for the server.
      if (game.engine().scenes().loads == loads) out.longestFrameMs = std::max(out.longestFrameMs, ms);
      out.residentGrowthKiB = std::max(out.residentGrowthKiB, ResidentKiB() - residentAtStart);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    while (!(out.done = finished()) && std::chrono::duration<double>(Clock::now() - started).count() < kGiveUpSeconds) {
      frame();
    }
    out.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    for (int i = 0; i < 20; ++i) frame();
    out.frames = game.frames();
    out.storedScript = qb::PlayerPrefs::GetString(keys::All_level_Txt);
    out.bannerId = GoogleMobileAdsDemoScript::BannerId;
    if (GoogleMobileAdsDemoScript* ads = GoogleMobileAdsDemoScript::Instance.get())
      out.nativeChoice = ads->is_native_enable;
    out.panelShown = promoRef && promoRef->custom_ad->activeSelf();
    out.scene = qb::SceneManager::GetActiveScene().name;
  }
  GameSettings::Current() = saved;
  return out;
}

struct Case {
  const char* name;
  // Makes the server and says where the game goes; an empty level address means it could not.
  std::function<Addresses(std::unique_ptr<HostileServer>&, std::unique_ptr<SelfSignedServer>&)> serve;
  // What the game must have stored as its level script; empty: the shipped one.
  std::string script;
  // The banner unit after the fetch; empty: the built-in one.
  std::string bannerId;
  // A line the promotion writes at error level; empty: it says nothing (a failed connection).
  std::string promoError;
};

// gtest names a case by this when it lists or reports one.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

Addresses AllTo(std::unique_ptr<HostileServer>& s, Mode mode) {
  s = std::make_unique<HostileServer>(mode);
  if (!s->Start()) return {};
  return {s->Url(kLevelPath), s->Url(kConfigPath), s->Base()};
}

Addresses Fixed(std::unique_ptr<HostileServer>& s, const std::string& level, const std::string& config,
                const std::string& promo) {
  s = std::make_unique<HostileServer>(Mode::Fixed);
  s->Serve(kLevelPath, level);
  s->Serve(kConfigPath, config);
  s->Serve(kPromoPath, promo);
  if (!s->Start()) return {};
  return {s->Url(kLevelPath), s->Url(kConfigPath), s->Base()};
}

const std::string kSmallScript = "title\n1 2 3\n";
const std::string kDigits = "title\n" + std::string(10'000'000, '7') + "\n";

const Case kCases[] = {
    {"NeverAnswers", [](auto& s, auto&) { return AllTo(s, Mode::Silent); }, "", "", ""},
    {"AByteASecond", [](auto& s, auto&) { return AllTo(s, Mode::Trickle); }, "", "", ""},
    {"AGigabyteBody", [](auto& s, auto&) { return AllTo(s, Mode::EndlessBody); }, "", "", "larger than"},
    {"RedirectLoop", [](auto& s, auto&) { return AllTo(s, Mode::RedirectLoop); }, "", "", ""},
    {"RedirectToAFile", [](auto& s, auto&) { return AllTo(s, Mode::RedirectToFile); }, "", "", ""},
    {"SelfSignedCertificate",
     [](auto&, auto& tls) {
       tls = std::make_unique<SelfSignedServer>();
       if (!tls->running()) return Addresses{};
       return Addresses{tls->Url(kLevelPath), tls->Url(kConfigPath), tls->Url("")};
     },
     "", "", ""},
    {"TruncatedJson",
     [](auto& s, auto&) {
       return Fixed(s, kSmallScript, R"({"top_ad_type":"native","admob_banner":"qbads-pub-73)",
                    R"({"unity_ads":[{"preview_priority":"ima)");
     },
     kSmallScript, "", "the reply cannot be read"},
    {"JsonNestedAHundredThousandDeep",
     [](auto& s, auto&) {
       return Fixed(s, kSmallScript, std::string(100000, '[') + std::string(100000, ']'),
                    R"({"unity_ads":)" + std::string(100000, '[') + std::string(100000, ']') + "}");
     },
     kSmallScript, "", "nested deeper than"},
    {"UnclosedJsonAHundredThousandDeep",
     [](auto& s, auto&) {
       return Fixed(s, kSmallScript, R"({"a":)" + std::string(100000, '{'), std::string(100000, '['));
     },
     kSmallScript, "", "nested deeper than"},
    {"MembersOfTheWrongType",
     [](auto& s, auto&) {
       return Fixed(s, kSmallScript,
                    R"({"top_ad_type":["native"],"admob_banner":5,"admob_interstitial":null,)"
                    R"("admob_reward":{"id":"x"},"admob_native":true})",
                    R"({"unity_ads":{"0":{"preview_priority":"image","image_preview":7}}})");
     },
     kSmallScript, "5", "no \"unity_ads\" entry"},
    {"LevelScriptOfTenMegabytesOfDigits",
     [](auto& s, auto&) { return Fixed(s, kDigits, "<html>not here</html>", R"({"unity_ads":[]})"); }, kDigits, "",
     "no \"unity_ads\" entry"},
};

class HostileServerTest : public testing::TestWithParam<Case> {};

TEST_P(HostileServerTest, TheGameGoesOnAsForAFailedReply) {
  const Case& c = GetParam();
  std::unique_ptr<HostileServer> server;
  std::unique_ptr<SelfSignedServer> tls;
  const Addresses to = c.serve(server, tls);
  ASSERT_FALSE(to.level.empty()) << "the server could not be started";

  qb::LogCapture log;
  const Start start = StartAgainst(to, log);
  std::printf("%s: past the server after %.2f s, %lld frames, longest frame %.1f ms, memory +%ld KiB\n", c.name,
              start.seconds, start.frames, start.longestFrameMs, start.residentGrowthKiB);

  // The level script, the configuration and the promotion were all asked for: a case that passed
  // with nothing connected would prove nothing.
  if (server) {
    EXPECT_GE(server->requests(), 3) << "the server was not reached by all three requests";
  }
  EXPECT_TRUE(start.done) << "still waiting on the server after " << kGiveUpSeconds << " s";
  EXPECT_LT(start.longestFrameMs, kBlockedFrameMs) << "a frame waited for the server";
  EXPECT_EQ(start.scene, kPlayScene);
  if (c.script.empty()) {
    EXPECT_TRUE(start.storedScript == Packaged())
        << "stored instead of the shipped script: " << start.storedScript.substr(0, 200);
  } else {
    EXPECT_TRUE(start.storedScript == c.script) << "stored: " << start.storedScript.substr(0, 200);
  }
  if (c.bannerId.empty()) {
    EXPECT_EQ(start.bannerId, GameSettings::Current().bannerId);
    EXPECT_TRUE(log.Contains(qb::LogLevel::Info, "Fetch encountered an error."));
  } else {
    EXPECT_EQ(start.bannerId, c.bannerId);
    EXPECT_NE(start.nativeChoice, "native");
  }
  EXPECT_FALSE(start.panelShown);
  for (const qb::LogLine& line : log.Lines()) {
    if (line.level != qb::LogLevel::Error || line.text.rfind("promotion:", 0) != 0) continue;
    EXPECT_FALSE(c.promoError.empty()) << "the promotion complained of a failed connection: " << line.text;
  }
  if (!c.promoError.empty()) {
    EXPECT_TRUE(log.Contains(qb::LogLevel::Error, c.promoError));
  }
  if (server && c.name == std::string("AGigabyteBody")) {
    EXPECT_LT(server->bytesSent(), HostileServer::kEndlessBytes) << "the whole endless body was taken";
    EXPECT_LT(start.residentGrowthKiB, kHeldBodyKiB) << "the body was held in memory";
  }
  // Nothing of what a redirect pointed at came in.
  EXPECT_EQ(start.storedScript.find("root:"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Servers, HostileServerTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace quembly::test
