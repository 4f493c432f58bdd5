/*
 * Runs RemoteConfig against a local HTTP server and checks what a fetch leaves behind: the task
 * handed to its completion, the status in Info() and the values readable after activation. Time
 * comes from the fixture's clock, so throttling and cache expiry are tested by moving that clock
 * instead of waiting. Completions arrive only while engine frames run, so a test has to call
 * Frame, directly or through Fetch, before it looks at a result.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/net/LocalHttpServer.h"
#include "platform/remoteconfig/RemoteConfig.h"

using namespace qb;
using namespace std::chrono;

namespace {

// A configuration server whose answer each test sets, counting the requests it gets. The answer
// may be changed while the server runs: its handler reads it under the lock.
class ConfigServer {
 public:
  // The route is registered before Start, so the first request already finds it. The count goes up
  // outside the lock, which is why it is atomic: tests read it directly while the server is
  // running.
  ConfigServer() {
    server.server().Get("/config.json", [this](const httplib::Request&, httplib::Response& res) {
      ++requests;
      std::lock_guard lock(mutex);
      res.status = status;
      // An empty value sends no header at all, which is how a test gets a 429 without a
      // Retry-After.
      if (!retryAfter.empty()) res.set_header("Retry-After", retryAfter);
      res.set_content(body, "application/json");
    });
    server.Start();
  }
  std::string Url() const { return server.Url("/config.json"); }

  void SetStatus(int value) {
    std::lock_guard lock(mutex);
    status = value;
  }
  void SetRetryAfter(std::string value) {
    std::lock_guard lock(mutex);
    retryAfter = std::move(value);
  }
  void SetBody(std::string value) {
    std::lock_guard lock(mutex);
    body = std::move(value);
  }

  std::atomic<int> requests{0};

 private:
  std::mutex mutex;
  int status = 200;
  std::string retryAfter;
  std::string body = R"({"top_ad_type":"native","admob_banner":"qbads-pub-1111111111111111/2222222222"})";
  // Declared last, so it stops before the fields its handler reads go.
  test::LocalHttpServer server;
};

// Holds the clock and the engine shared by the steps of a test. The configs are locals of the test
// bodies, so they are destroyed before the engine they were built with.
class RemoteConfigTest : public ::testing::Test {
 protected:
  RemoteConfigDef Def(std::string url) {
    RemoteConfigDef def;
    def.url = std::move(url);
    // Reads the fixture's clock at each call, so a test that moves `clock` also moves time for a
    // config it has already built.
    def.now = [this] { return clock; };
    return def;
  }

  // Fetches with `expiry` and runs frames until the completion has run.
  FetchTask Fetch(RemoteConfig& config, seconds expiry = seconds(0)) {
    std::optional<FetchTask> got;
    config.FetchAsync(expiry, [&](const FetchTask& t) { got = t; });
    EXPECT_FALSE(got) << "completions never run inside the call";
    // Frames alone would spin faster than the network answers, so each miss sleeps a millisecond.
    // That allows at least three seconds of real time before the fetch is reported as never
    // completed, and a default task is then returned.
    for (int i = 0; i < 3000 && !got; ++i) {
      engine.Frame(0.02f);
      if (!got) std::this_thread::sleep_for(milliseconds(1));
    }
    EXPECT_TRUE(got) << "the fetch never completed";
    return got.value_or(FetchTask{});
  }

  system_clock::time_point clock = system_clock::from_time_t(1'700'000'000);
  Engine engine;
};

}  // namespace

TEST_F(RemoteConfigTest, TheDependencyCheckJudgesTheAddressInALaterFrame) {
  struct Case {
    const char* url;
    DependencyStatus status;
  };
  const Case cases[] = {
      {"http://127.0.0.1:1/config.json", DependencyStatus::Available},
      {"HTTPS://config.example/c.json", DependencyStatus::Available},
      {"", DependencyStatus::UnavailableMissing},
      {"ftp://config.example/c.json", DependencyStatus::UnavailableInvalid},
      {"http://", DependencyStatus::UnavailableInvalid},
  };
  for (const Case& c : cases) {
    RemoteConfig config(engine, Def(c.url));
    std::optional<DependencyStatus> got;
    config.CheckAndFixDependenciesAsync([&](DependencyStatus s) { got = s; });
    EXPECT_FALSE(got);
    engine.Frame(0.02f);
    ASSERT_TRUE(got) << c.url;
    EXPECT_EQ(*got, c.status) << c.url;
  }
}

TEST_F(RemoteConfigTest, ASuccessfulFetchIsReadOnlyOnceActivated) {
  ConfigServer server;
  RemoteConfig config(engine, Def(server.Url()));
  FetchTask task = Fetch(config);
  EXPECT_TRUE(task.isCompleted);
  EXPECT_FALSE(task.isFaulted);
  EXPECT_EQ(config.Info().lastFetchStatus, LastFetchStatus::Success);
  EXPECT_EQ(config.Info().fetchTime, clock);
  // Fetched values are held apart until ActivateFetched, so a game can choose the moment its
  // settings change. Until then a key reads as if it were missing.
  EXPECT_EQ(config.GetValue("top_ad_type").StringValue(), "") << "not activated yet";
  EXPECT_TRUE(config.ActivateFetched());
  EXPECT_FALSE(config.ActivateFetched()) << "nothing new the second time";
  EXPECT_EQ(config.GetValue("top_ad_type").StringValue(), "native");
  EXPECT_EQ(config.GetValue("admob_banner").StringValue(), "qbads-pub-1111111111111111/2222222222");
  EXPECT_EQ(config.GetValue("missing").StringValue(), "");
  EXPECT_EQ(config.GetValue("missing").source(), ConfigValue::Source::Static);
}

TEST_F(RemoteConfigTest, TooManyRequestsThrottlesUntilTheServersTime) {
  ConfigServer server;
  server.SetStatus(429);
  server.SetRetryAfter("120");
  RemoteConfig config(engine, Def(server.Url()));
  FetchTask task = Fetch(config);
  EXPECT_TRUE(task.isFaulted);
  EXPECT_EQ(config.Info().lastFetchStatus, LastFetchStatus::Failure);
  EXPECT_EQ(config.Info().lastFetchFailureReason, FetchFailureReason::Throttled);
  EXPECT_EQ(config.Info().throttledEndTime, clock + seconds(120));

  server.SetStatus(200);
  // The server asked for 120 seconds. At 119 the fetch is refused locally and the count stays at
  // 1; two more seconds make 121, past the end, and the second request goes out.
  clock += seconds(119);
  EXPECT_TRUE(Fetch(config).isFaulted) << "still throttled";
  EXPECT_EQ(server.requests, 1) << "a throttled fetch must not reach the server";
  clock += seconds(2);
  EXPECT_FALSE(Fetch(config).isFaulted);
  EXPECT_EQ(server.requests, 2);
}

TEST_F(RemoteConfigTest, ThrottlingWithoutAUsableRetryAfterWaitsTheDefault) {
  // The empty string sends no header and "whenever" cannot be parsed; both fall back to 60
  // seconds. A new config for each keeps the first throttle from blocking the second fetch.
  for (const char* header : {"", "whenever"}) {
    ConfigServer server;
    server.SetStatus(429);
    server.SetRetryAfter(header);
    RemoteConfig config(engine, Def(server.Url()));
    Fetch(config);
    EXPECT_EQ(config.Info().throttledEndTime, clock + seconds(60)) << header;
  }
}

TEST_F(RemoteConfigTest, BadAnswersFailWithAnError) {
  struct Case {
    int status;
    std::string body;
  };
  const Case cases[] = {
      {500, R"({"top_ad_type":"native"})"},  // an error status, whatever its body
      {200, "<html>captive portal</html>"},
      {200, R"(["top_ad_type","native"])"},  // JSON, but not an object
      {200, std::string(100, '[') + std::string(100, ']')},
  };
  for (const Case& c : cases) {
    ConfigServer server;
    server.SetStatus(c.status);
    server.SetBody(c.body);
    RemoteConfig config(engine, Def(server.Url()));
    FetchTask task = Fetch(config);
    EXPECT_TRUE(task.isFaulted) << c.body;
    EXPECT_EQ(config.Info().lastFetchStatus, LastFetchStatus::Failure);
    EXPECT_EQ(config.Info().lastFetchFailureReason, FetchFailureReason::Error);
    // A failed fetch must leave nothing to activate, or a bad answer could replace good settings.
    EXPECT_FALSE(config.ActivateFetched());
  }
}

TEST_F(RemoteConfigTest, NoServerIsAnError) {
  // Starting a server and then stopping it yields a well-formed local address where nobody
  // answers, so the failure comes from the connection and not from the form of the address.
  test::LocalHttpServer closed;
  ASSERT_TRUE(closed.Start());
  std::string url = closed.Url("/config.json");
  closed.server().stop();
  RemoteConfig config(engine, Def(url));
  EXPECT_TRUE(Fetch(config).isFaulted);
  EXPECT_EQ(config.Info().lastFetchFailureReason, FetchFailureReason::Error);
}

TEST_F(RemoteConfigTest, AnOversizedBodyIsRefused) {
  ConfigServer server;
  // The body is valid JSON of 4104 bytes against a limit of 1024, so its size is the only thing
  // wrong with it.
  server.SetBody("{\"k\":\"" + std::string(4096, 'x') + "\"}");
  HttpSettings small;
  small.maxBodyBytes = 1024;
  RemoteConfigDef def = Def(server.Url());
  def.transport = MakeHttpConfigTransport(small);
  RemoteConfig config(engine, def);
  FetchTask task = Fetch(config);
  EXPECT_TRUE(task.isFaulted);
  EXPECT_EQ(task.error, "body too large");
}

TEST_F(RemoteConfigTest, ACacheExpiryServesAFreshFetchWithoutAsking) {
  ConfigServer server;
  RemoteConfig config(engine, Def(server.Url()));
  Fetch(config);
  // The last fetch is now 30 seconds old, within the 3600 allowed, so the next one succeeds
  // without a request.
  clock += seconds(30);
  EXPECT_FALSE(Fetch(config, seconds(3600)).isFaulted);
  EXPECT_EQ(server.requests, 1);
  EXPECT_FALSE(Fetch(config, seconds(0)).isFaulted);
  EXPECT_EQ(server.requests, 2) << "an expiry of zero always asks the server";
}

TEST_F(RemoteConfigTest, CancelledFetchesCompleteAsCancelledAndStayPending) {
  test::LocalHttpServer server;
  server.server().Get("/slow", [&server](const httplib::Request&, httplib::Response& res) {
    // Holds the answer back so that the fetch is still under way when it is cancelled.
    server.StallUntilReleased(seconds(5));
    res.set_content("{}", "application/json");
  });
  ASSERT_TRUE(server.Start());
  RemoteConfig config(engine, Def(server.Url("/slow")));
  std::optional<FetchTask> got;
  config.FetchAsync(seconds(0), [&](const FetchTask& t) { got = t; });
  EXPECT_EQ(config.Info().lastFetchStatus, LastFetchStatus::Pending);
  config.CancelFetches();
  engine.Frame(0.02f);
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->isCanceled);
  // Cancelling counts as neither success nor failure, so the status stays where starting the fetch
  // put it.
  EXPECT_EQ(config.Info().lastFetchStatus, LastFetchStatus::Pending);
}
