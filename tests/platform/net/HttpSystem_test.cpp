#include <gtest/gtest.h>

#include "LocalHttpServer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/net/HttpSystem.h"

using namespace qb;

namespace {

struct Fetcher : Component {
  std::string url;
  std::string got;
  int resumedAtFrame = -1;
  bool resumed = false;
  void Start() override { StartCoroutine("Fetch", Fetch(url)); }
  Routine Fetch(std::string address) {
    auto req = HttpSystem::Client().Get(address);
    co_await WaitForRequest(req);
    resumed = true;
    got = req->result().body;
  }
};

}  // namespace

TEST(HttpSystem, RoutineWaitsForTheReplyOnTheMainThread) {
  qb::test::LocalHttpServer server;
  server.server().Get("/Levels.txt", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("title\n1 2 3\n", "text/plain");
  });
  server.Start();
  Engine engine;
  HttpClient client;
  HttpSystem http(engine, client);
  auto* f = GameObject::Create("loader")->AddComponent<Fetcher>();
  f->url = server.Url("/Levels.txt");
  for (int i = 0; i < 500 && !f->resumed; ++i) {
    engine.Frame(0.02f);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(f->resumed);
  EXPECT_EQ(f->got, "title\n1 2 3\n");
}

TEST(HttpSystem, StoppedRoutineLeavesTheRequestHarmless) {
  Engine engine;
  HttpSettings s;
  s.offline = true;
  HttpClient client(s);
  HttpSystem http(engine, client);
  auto* go = GameObject::Create("loader");
  auto* f = go->AddComponent<Fetcher>();
  f->url = "http://127.0.0.1:9/never";
  engine.Frame(0.02f);
  Destroy(go);  // the routine dies while its wait is pending
  engine.RunFrames(5);
  SUCCEED();
}

TEST(HttpSystem, WhileARequestIsPendingFramesKeepToRealTime) {
  qb::test::LocalHttpServer server;
  server.server().Get("/slow", [](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    res.set_content("late", "text/plain");
  });
  server.Start();
  Engine engine;
  HttpClient client;
  HttpSystem http(engine, client);
  http.FollowRealTimeWhilePending(true);
  auto* f = GameObject::Create("loader")->AddComponent<Fetcher>();
  f->url = server.Url("/slow");
  const auto started = std::chrono::steady_clock::now();
  int frames = 0;
  while (!f->resumed && std::chrono::steady_clock::now() - started < std::chrono::seconds(30)) {
    engine.Frame(0.02f);
    ++frames;
  }
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_TRUE(f->resumed);
  EXPECT_EQ(f->got, "late");
  // Each frame of 0.02 s took at least that long in real time while the request was pending (the
  // frame that starts it and the one that delivers it need not wait). A busy machine only makes
  // frames longer; free-running (the old headless fault), an empty engine runs thousands of frames
  // in the server's 300 ms.
  EXPECT_LE(0.02 * (frames - 2), waited) << frames << " frames in " << waited << " s";
}
