#include "platform/net/HttpWorker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/engine/SharedModule.h"
#include "platform/log/Log.h"
#include "support/TempFolder.h"

namespace qb {
namespace {

// Without libcurl the game plays on offline: every request ends at once as a network error,
// and the log says why once, however many requests follow.
TEST(HttpWorkerTest, WithoutTheHttpModuleEveryRequestFailsAndTheLogSaysSoOnce) {
  quembly::test::TempFolder dir{"quembly-http-module"};
  SharedModule missing((dir.dir() / "libquembly_http.so").string());
  LogCapture log;
  HttpWorker worker(HttpSettings{}, &missing);
  worker.Submit({1, HttpMethod::Get, "http://127.0.0.1:1/level", {}});
  worker.Submit({2, HttpMethod::Post, "http://127.0.0.1:1/promo", {{"package", "com.quembly.game"}}});
  // The worker learns on its own thread that there is no libcurl.
  std::vector<HttpFinished> done;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (done.size() < 2 && std::chrono::steady_clock::now() < until) {
    for (HttpFinished& f : worker.TakeFinished()) done.push_back(std::move(f));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(done.size(), 2u);
  for (std::size_t i = 0; i < done.size(); ++i) {
    EXPECT_EQ(done[i].id, i + 1);
    EXPECT_TRUE(done[i].result.IsNetworkError());
    EXPECT_EQ(done[i].result.error, "http unavailable");
  }
  worker.Cancel(1);
  worker.Submit({3, HttpMethod::Get, "http://127.0.0.1:1/config", {}});
  done = worker.TakeFinished();
  ASSERT_EQ(done.size(), 1u) << "a request after that fails at once";
  EXPECT_EQ(done[0].id, 3u);
  EXPECT_EQ(done[0].result.error, "http unavailable");
  int errors = 0;
  for (const LogLine& line : log.Lines()) errors += line.level == LogLevel::Error;
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no HTTP library"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, missing.path()));
}

}  // namespace
}  // namespace qb
