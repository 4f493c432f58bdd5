// `--headless --autoplay` against servers that are slow to answer, or never do: the run waits for
// them in real time, as a device would, and then plays on.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "RunProgram.h"
#include "common/Resources.h"
#include "reliability/HostileServer.h"
#include "support/LocalServer.h"

namespace quembly::test {
namespace {

// The game's servers, all on one address of 127.0.0.1.
struct Slow {
  // Also becomes the end of the test's name, where GoogleTest accepts only letters, digits and
  // underscores.
  const char* name;
  // Starts the server and returns its base address (empty when it could not start).
  std::function<std::string(std::unique_ptr<LocalServer>&, std::unique_ptr<HostileServer>&)> start;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the
// parameter's raw bytes.
void PrintTo(const Slow& c, std::ostream* os) { *os << c.name; }

// Serves the real level script after a delay. The second parameter is unused and is there to fit
// the signature of `start`.
std::string Late(std::unique_ptr<LocalServer>& s, std::unique_ptr<HostileServer>&) {
  s = std::make_unique<LocalServer>();
  const std::string script = LoadTextResource("Levels").value_or("");
  LocalServer* server = s.get();
  // The handler runs after this function has returned, so it holds the script by value and a plain
  // pointer to the server that owns the handler. The hit is counted before the sleep, so a caller
  // that gives up early still counts.
  auto late = [script, server](const httplib::Request& req, httplib::Response& res) {
    server->CountHit();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (req.path == "/Levels.txt") {
      res.set_content(script, "text/plain");
    } else {
      // Config, promo, probe and store requests get an empty JSON object.
      res.set_content("{}", "application/json");
    }
  };
  // The pattern matches any path; both routes are in place before Start, so the first request
  // already finds them.
  s->server().Get(".*", late);
  s->server().Post(".*", late);
  return s->Start() ? s->Url("") : std::string();
}

std::string Hostile(std::unique_ptr<HostileServer>& s, HostileServer::Mode mode) {
  s = std::make_unique<HostileServer>(mode);
  return s->Start() ? s->Base() : std::string();
}

const Slow kServers[] = {
    {"AnswersAfter200ms", Late},
    {"NeverAnswers", [](auto&, auto& h) { return Hostile(h, HostileServer::Mode::Silent); }},
    {"AByteASecond", [](auto&, auto& h) { return Hostile(h, HostileServer::Mode::Trickle); }},
};

class SlowServer : public testing::TestWithParam<Slow> {};

TEST_P(SlowServer, HeadlessAutoplayWaitsForItAndPlaysOn) {
  // `start` fills one of the two and leaves the other null, which the hit count below relies on.
  // They are declared here so that the server outlives the game's run.
  std::unique_ptr<LocalServer> local;
  std::unique_ptr<HostileServer> hostile;
  const std::string base = GetParam().start(local, hostile);
  ASSERT_FALSE(base.empty()) << "the server could not be started";
  TempFolder data;
  // A fixed seed and an empty data folder keep earlier runs from affecting this one, and the URLs
  // all lead to the server under test. The 120 seconds are real time, so a game that waits for an
  // answer without end shows up as a time-out.
  ProgramRun run = RunProgram({GameProgram(), "--headless", "--seed", "7", "--data-dir", data.path(), "--autoplay", "1",
                               "--level-url", base + "/Levels.txt", "--config-url", base + "/config.json",
                               "--promo-url", base, "--probe-url", base + "/probe", "--store-url", base + "/store"},
                              std::chrono::seconds(120));
  ASSERT_TRUE(run.started);
  ASSERT_FALSE(run.timedOut) << run.output;
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("level 1: won"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("no level ended"), std::string::npos) << run.output;
  const int reached = local ? local->hits() : hostile->requests();
  EXPECT_GE(reached, 1) << "the game reached the server";
}

INSTANTIATE_TEST_SUITE_P(Servers, SlowServer, testing::ValuesIn(kServers),
                         [](const testing::TestParamInfo<Slow>& info) { return info.param.name; });

}  // namespace
}  // namespace quembly::test
