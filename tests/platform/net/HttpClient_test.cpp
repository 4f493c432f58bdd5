/*
 * Runs HttpClient against a local HTTP server and checks what callers get to see. The fixture
 * registers one route for each kind of answer, and its handlers count and record what reached
 * them. A request is started by Get, GetBytes or PostForm and moves along in the background, but
 * its result and completion show up on the calling thread, in Poll or WaitAll. Cancelling,
 * destroying the client and DeliverIfKnown are the ways a request ends outside those two. Failures
 * come back as results with a kind and an error text.
 */
#include "platform/net/HttpClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/log/Log.h"
#include "platform/net/LocalHttpServer.h"

namespace qb {
namespace {

using namespace std::chrono_literals;
using Kind = HttpResult::Kind;

// Carriage returns, a tab and trailing spaces: a level script must arrive exactly as served.
const std::string kLevelText = "Levels\r\n4 9  \r\n2 2 5\n\tlast line  ";

// Each byte's index equals its value, which lets the test check them by position. The zero byte is
// among them, so anything that treats the body as a C string would cut it short.
std::string AllByteValues() {
  std::string s;
  for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
  return s;
}

// A port on 127.0.0.1 that nothing listens on (bound, read back, closed again).
int ClosedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port; getsockname then tells which one it was.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    close(fd);
    // 0 stands for failure, which the caller has to check before using the port.
    return 0;
  }
  close(fd);
  return ntohs(addr.sin_port);
}

// What the /form handler saw: the body as it came over the wire, and the parameters as the server
// decoded them.
struct PostSeen {
  std::string contentType;
  std::string rawBody;
  std::vector<std::pair<std::string, std::string>> params;
};

// Each test has a server and counters of its own and makes its own client, so settings can differ
// from test to test.
class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = server_.server();
    // Runs ahead of routing, so requests that match no route count too. Unhandled passes the
    // request on to its route. A count of zero therefore shows that no HTTP request came in.
    s.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
      ++hits_;
      return httplib::Server::HandlerResponse::Unhandled;
    });
    s.Get("/level", [](const httplib::Request&, httplib::Response& res) { res.set_content(kLevelText, "text/plain"); });
    s.Get("/bytes", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(AllByteValues(), "application/octet-stream");
    });
    s.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      // These two never carry a body; sending one would garble the kept-alive connection.
      if (res.status != 204 && res.status != 304) {
        res.set_content("answer " + std::string(req.matches[1]), "text/plain");
      }
    });
    s.Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
      // Keeps the handler waiting, so the client gets no answer at all until the server lets go.
      server_.StallUntilReleased();
      res.set_content("late", "text/plain");
    });
    s.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
      // Sends one byte about every 40 ms without an end, so the connection never looks idle.
      // Returning false is what stops it.
      res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        if (server_.Released()) return false;
        if (!sink.write("x", 1)) return false;
        ++trickled_;
        std::this_thread::sleep_for(40ms);
        return true;
      });
    });
    s.Get("/sized", [](const httplib::Request& req, httplib::Response& res) {
      // set_content knows the size, so this answer announces its length; /chunked below sends the
      // same amount without doing so.
      res.set_content(std::string(std::stoul(req.get_param_value("n")), 'b'), "text/plain");
    });
    s.Get("/chunked", [](const httplib::Request& req, httplib::Response& res) {
      // The provider runs after this handler has returned, so the count of bytes left has to live
      // on in shared storage.
      auto left = std::make_shared<size_t>(std::stoul(req.get_param_value("n")));
      res.set_chunked_content_provider("text/plain", [left](size_t, httplib::DataSink& sink) {
        // Pieces are at most 500 bytes: 1025 goes out as 500, 500 and 25.
        std::string piece(std::min<size_t>(*left, 500), 'c');
        *left -= piece.size();
        if (!piece.empty() && !sink.write(piece.data(), piece.size())) return false;
        if (*left == 0) sink.done();
        return true;
      });
    });
    s.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    s.Get("/headers", [](const httplib::Request& req, httplib::Response& res) {
      // The blanks around the value are meant: the client has to strip them.
      res.set_header("Retry-After", "  120 ");
      res.set_header("X-Level-Count", "80");
      for (int i = 0; i < std::stoi(req.get_param_value("many")); ++i)
        res.set_header("X-Filler-" + std::to_string(i), std::string(1000, 'f'));
      res.set_content("with headers", "text/plain");
    });
    s.Get("/headers-after-a-hop", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-Hop", "the redirect's own");
      res.set_redirect("/headers?many=0");
    });
    s.Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      // Counts down by one per redirect, so /hop/5 takes five redirects to arrive at /hop/0.
      int n = std::stoi(req.matches[1]);
      if (n == 0) {
        res.set_content("arrived", "text/plain");
      } else {
        res.set_redirect("/hop/" + std::to_string(n - 1));
      }
    });
    s.Get("/to-file", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
    s.Get("/to-ftp", [this](const httplib::Request&, httplib::Response& res) {
      // Points at this very server, so that something does listen there and a refused connection
      // can't pass for a refused protocol.
      res.set_redirect("ftp://127.0.0.1:" + std::to_string(server_.port()) + "/");
    });
    s.Get("/agent", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("User-Agent"), "text/plain");
    });
    s.Get(R"(/echo/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("echo " + std::string(req.matches[1]), "text/plain");
    });
    s.Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
      // Handlers run on the server's threads while the test reads on its own, so both sides take
      // the lock.
      std::lock_guard lock(postMutex_);
      post_.contentType = req.get_header_value("Content-Type");
      post_.rawBody = req.body;
      post_.params.assign(req.params.begin(), req.params.end());
      res.set_content("{\"unity_ads\":[]}", "application/json");
    });
    // Comes after the routes are registered, so no request can meet a half-filled table.
    ASSERT_TRUE(server_.Start());
  }

  // The total of 10 s is below the 20 s that Fetch waits, so a stuck request ends as a result and
  // not as a failed wait.
  static HttpSettings Quick() {
    HttpSettings s;
    s.connectTimeout = 2s;
    s.totalTimeout = 10s;
    return s;
  }

  // Carries one request from start to result. It uses EXPECT because ASSERT can't be used in a
  // function that returns a value; a failed wait is reported and the result is still handed back.
  HttpResult Fetch(HttpClient& client, const std::string& path) {
    auto request = client.Get(server_.Url(path));
    EXPECT_TRUE(client.WaitAll(20s)) << path;
    EXPECT_TRUE(request->IsDone()) << path;
    return request->result();
  }

  // Returns a copy, so the caller can look at it without the lock.
  PostSeen LastPost() {
    std::lock_guard lock(postMutex_);
    return post_;
  }

  // Raised on the server's threads and read by the test, hence atomic.
  std::atomic<int> hits_{0};
  std::atomic<int> trickled_{0};
  std::mutex postMutex_;
  PostSeen post_;
  // Declared last, so it stops (and its handlers are done) before the fields they write go. It
  // still outlives every client, which are the tests' own locals: their kept-alive connections
  // close first.
  test::LocalHttpServer server_;
};

TEST_F(HttpClientTest, BodyArrivesByteForByte) {
  HttpClient client(Quick());
  HttpResult text = Fetch(client, "/level");
  EXPECT_EQ(text.kind, Kind::Ok);
  EXPECT_EQ(text.status, 200);
  EXPECT_EQ(text.body, kLevelText);
  EXPECT_EQ(text.error, "");

  auto bytes = client.GetBytes(server_.Url("/bytes"));
  ASSERT_TRUE(client.WaitAll(20s));
  ASSERT_TRUE(bytes->result().IsOk());
  std::string all = AllByteValues();
  auto view = bytes->result().Bytes();
  // Has to stop the test on a wrong size; the loop below would pass on an empty view.
  ASSERT_EQ(view.size(), 256u);
  for (size_t i = 0; i < view.size(); ++i) EXPECT_EQ(view[i], i) << "byte " << i;
}

// Any 2xx here is Ok, and the others are HttpError with status and body still filled in. A caller
// can thus read what the server said about a failure.
TEST_F(HttpClientTest, StatusDecidesBetweenOkAndHttpError) {
  struct Case {
    int status;
    Kind kind;
    const char* body;
  };
  const Case cases[] = {
      {200, Kind::Ok, "answer 200"},
      {201, Kind::Ok, "answer 201"},
      {204, Kind::Ok, ""},
      {202, Kind::Ok, "answer 202"},
      // A redirect without a Location goes nowhere.
      {301, Kind::HttpError, "answer 301"},
      {304, Kind::HttpError, ""},
      {400, Kind::HttpError, "answer 400"},
      {403, Kind::HttpError, "answer 403"},
      {404, Kind::HttpError, "answer 404"},
      {500, Kind::HttpError, "answer 500"},
      {503, Kind::HttpError, "answer 503"},
  };
  HttpClient client(Quick());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    HttpResult r = Fetch(client, "/status/" + std::to_string(c.status));
    EXPECT_EQ(r.kind, c.kind) << r.error;
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.body, c.body);
    // An error text is there exactly when the kind is not Ok.
    EXPECT_EQ(r.error.empty(), c.kind == Kind::Ok);
  }
}

TEST_F(HttpClientTest, TheFinalAnswersHeadersComeWithTheResultUpToTheirCap) {
  HttpClient client(Quick());
  HttpResult r = Fetch(client, "/headers?many=0");
  ASSERT_TRUE(r.IsOk()) << r.error;
  EXPECT_EQ(r.Header("retry-after"), "120") << "white space around a value is not part of it";
  EXPECT_EQ(r.Header("X-LEVEL-COUNT"), "80") << "names are found in any case";
  EXPECT_EQ(r.Header("x-absent"), "");

  // The hop leads on to /headers, so X-Hop comes from the first answer and X-Level-Count from the
  // last.
  HttpResult hopped = Fetch(client, "/headers-after-a-hop");
  ASSERT_TRUE(hopped.IsOk()) << hopped.error;
  EXPECT_EQ(hopped.Header("x-hop"), "") << "a redirect's headers are not the answer's";
  EXPECT_EQ(hopped.Header("x-level-count"), "80");

  // Forty headers of a kilobyte each: the first of them are kept, up to the cap, and the body
  // still arrives.
  HttpResult flooded = Fetch(client, "/headers?many=40");
  ASSERT_TRUE(flooded.IsOk()) << flooded.error;
  EXPECT_EQ(flooded.body, "with headers");
  std::size_t kept = 0;
  // The cap counts names and values together, so the sum is built the same way.
  for (const auto& [name, value] : flooded.headers) kept += name.size() + value.size();
  EXPECT_LE(kept, HttpResult::kMaxHeaderBytes);
  // A filler header is 1000 bytes of value and 10 or 11 of name. If the next one no longer fits,
  // less than about 1011 bytes are left unused, so 1100 allows for one missing header but not for
  // two.
  EXPECT_GT(kept, HttpResult::kMaxHeaderBytes - 1100) << "kept up to the cap, not far short";
  EXPECT_EQ(flooded.Header("x-filler-0"), std::string(1000, 'f'));
  // A header dropped at the cap looks like one never sent: an empty string.
  EXPECT_EQ(flooded.Header("x-filler-39"), "");

  HttpResult failed = Fetch(client, "/status/404");
  EXPECT_TRUE(failed.IsHttpError());
  EXPECT_FALSE(failed.headers.empty()) << "an HTTP error's answer has its headers too";
}

TEST_F(HttpClientTest, ConnectionRefusedIsNetworkError) {
  int port = ClosedPort();
  // ClosedPort gives 0 on failure, and a request to port 0 would fail for another reason than the
  // one tested.
  ASSERT_GT(port, 0);
  HttpClient client(Quick());
  auto request = client.Get("http://127.0.0.1:" + std::to_string(port) + "/Levels.txt");
  ASSERT_TRUE(client.WaitAll(20s));
  EXPECT_EQ(request->result().kind, Kind::NetworkError);
  // No answer came, so there is no status: 0 sets this apart from an HTTP error.
  EXPECT_EQ(request->result().status, 0);
  EXPECT_EQ(request->result().body, "");
  EXPECT_FALSE(request->result().error.empty());
}

TEST_F(HttpClientTest, ServerThatNeverAnswersEndsAtTotalTimeout) {
  HttpSettings settings = Quick();
  // Far below the connect limit of 2 s and the 20 s wait, so the total limit is what ends this
  // request.
  settings.totalTimeout = 300ms;
  HttpClient client(settings);
  HttpResult r = Fetch(client, "/hang");
  EXPECT_EQ(r.kind, Kind::NetworkError);
  EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
}

TEST_F(HttpClientTest, TricklingBodyIsCutAtTotalTimeout) {
  HttpSettings settings = Quick();
  // Room for about ten bytes at 40 ms each. A limit on idle time alone would not end this
  // transfer, since data keeps coming.
  settings.totalTimeout = 400ms;
  HttpClient client(settings);
  HttpResult r = Fetch(client, "/trickle");
  EXPECT_EQ(r.kind, Kind::NetworkError);
  // The bytes that did arrive are dropped; a failed request doesn't pass off part of a body as an
  // answer.
  EXPECT_EQ(r.body, "");
  EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
  EXPECT_GT(trickled_.load(), 0) << "the server should have been sending all along";
}

TEST_F(HttpClientTest, BodyOverTheLimitIsNetworkError) {
  struct Case {
    std::string path;
    Kind kind;
  };
  // With a length the answer is refused up front; without one it is cut while arriving.
  const Case cases[] = {
      {"/sized?n=1024", Kind::Ok},
      {"/sized?n=1025", Kind::NetworkError},
      {"/chunked?n=1024", Kind::Ok},
      {"/chunked?n=1025", Kind::NetworkError},
      {"/chunked?n=200000", Kind::NetworkError},
  };
  HttpSettings settings = Quick();
  // The limit is inclusive: 1024 bytes pass and 1025 fail, with or without an announced length.
  settings.maxBodyBytes = 1024;
  HttpClient client(settings);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    HttpResult r = Fetch(client, c.path);
    EXPECT_EQ(r.kind, c.kind);
    if (c.kind == Kind::Ok) {
      EXPECT_EQ(r.body.size(), 1024u);
    } else {
      // Both ways of refusing give the same text, so callers need not tell them apart.
      EXPECT_EQ(r.error, "body too large");
      EXPECT_EQ(r.body, "");
    }
  }
}

TEST_F(HttpClientTest, RedirectsStayWithinLimitAndWithinHttp) {
  struct Case {
    std::string path;
    Kind kind;
    const char* errorPart;  // what the error must mention
  };
  // The refusals must come from the protocol check: an ftp transfer to this server would also
  // fail, but only after waiting out the time-out for a greeting.
  const Case cases[] = {
      {"/hop/5", Kind::Ok, ""},  // five redirects: the most allowed
      {"/hop/6", Kind::NetworkError, "redirects"},
      {"/loop", Kind::NetworkError, "redirects"},
      {"/to-file", Kind::NetworkError, "not supported"},
      {"/to-ftp", Kind::NetworkError, "not supported"},
  };
  // One client serves all the cases, so a refused redirect must also leave it fit for the next
  // request.
  HttpClient client(Quick());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    HttpResult r = Fetch(client, c.path);
    EXPECT_EQ(r.kind, c.kind) << r.error;
    // An empty errorPart is found in any string, so the row that succeeds passes this check too.
    EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
    EXPECT_EQ(r.body, c.kind == Kind::Ok ? "arrived" : "");
  }
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsAddressesAreFetched) {
  std::string port = std::to_string(server_.port());
  const std::string refused[] = {
      "file:///etc/passwd",
      "FILE:///etc/passwd",
      "ftp://127.0.0.1:" + port + "/",
      "gopher://127.0.0.1:" + port + "/",
      "dict://127.0.0.1:" + port + "/d:x",
      "telnet://127.0.0.1:" + port + "/",
      "",
  };
  HttpClient client(Quick());
  // The upper-case FILE is there because schemes ignore case: a check on lower case alone would
  // let it through.
  for (const auto& url : refused) {
    SCOPED_TRACE(url);
    auto request = client.Get(url);
    ASSERT_TRUE(client.WaitAll(20s));
    EXPECT_EQ(request->result().kind, Kind::NetworkError);
    EXPECT_EQ(request->result().body, "");
    // An empty address fails as well, but its error text is left open.
    if (!url.empty()) {
      EXPECT_NE(request->result().error.find("not supported"), std::string::npos);
    }
  }
  EXPECT_EQ(hits_.load(), 0);

  auto upper = client.Get("HTTP://127.0.0.1:" + port + "/level");
  ASSERT_TRUE(client.WaitAll(20s));
  EXPECT_EQ(upper->result().body, kLevelText);
}

TEST_F(HttpClientTest, PostFormValuesArriveDecoded) {
  // Each value breaks if encoding is left out or done twice. Sent raw, "a&pkg_name=evil" would
  // arrive as two parameters, the plus would turn into a space, and "%41" would turn into "A". The
  // empty value must still arrive as a parameter.
  const std::string values[] = {
      "com.quembly.game",
      "a&pkg_name=evil",
      "1+1 = 2",
      "%41%zz%",
      "\xc3\xbc\xe2\x82\xac\xe2\x9c\x93 \xf0\x9f\x8e\xae",  // ü€✓ and a game pad
      "",
  };
  HttpClient client(Quick());
  for (const auto& value : values) {
    SCOPED_TRACE(value);
    auto request = client.PostForm(server_.Url("/form"), {{"pkg_name", value}, {"second", "two&three"}});
    ASSERT_TRUE(client.WaitAll(20s));
    EXPECT_EQ(request->method(), HttpMethod::Post);
    EXPECT_EQ(request->result().kind, Kind::Ok);
    EXPECT_EQ(request->result().body, "{\"unity_ads\":[]}");
    PostSeen seen = LastPost();
    EXPECT_EQ(seen.contentType, "application/x-www-form-urlencoded");
    std::vector<std::pair<std::string, std::string>> expected = {{"pkg_name", value}, {"second", "two&three"}};
    // The server's parameter container need not keep the order they were sent in, so both sides
    // are sorted before comparing.
    std::sort(seen.params.begin(), seen.params.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen.params, expected) << "raw body: " << seen.rawBody;
  }
}

TEST_F(HttpClientTest, OfflineFailsAtTheNextPollWithoutTouchingTheNetwork) {
  HttpSettings settings = Quick();
  settings.offline = true;
  HttpClient client(settings);
  int completions = 0;
  auto count = [&](HttpRequest&) { ++completions; };
  std::vector<std::shared_ptr<HttpRequest>> requests = {
      client.Get(server_.Url("/level"), count),
      client.GetBytes(server_.Url("/bytes"), count),
      client.PostForm(server_.Url("/form"), {{"pkg_name", "x"}}, count),
  };
  // Even a failure known from the start is not shown yet, so a caller can store the returned
  // request before its completion runs.
  for (const auto& r : requests) EXPECT_FALSE(r->IsDone());
  client.Poll();
  for (const auto& r : requests) {
    ASSERT_TRUE(r->IsDone());
    EXPECT_EQ(r->result().kind, Kind::NetworkError);
    EXPECT_EQ(r->result().error, "offline");
  }
  // One completion for each kind of request, all from the single Poll.
  EXPECT_EQ(completions, 3);
  EXPECT_EQ(client.PendingCount(), 0u);
  // The addresses are those of the running server, so any request sent would have been counted
  // here.
  EXPECT_EQ(hits_.load(), 0);
}

TEST_F(HttpClientTest, AnOfflineFailureCanBeTakenAtOnceOneRequestAtATime) {
  HttpSettings settings = Quick();
  settings.offline = true;
  HttpClient client(settings);
  int completions = 0;
  auto count = [&](HttpRequest&) { ++completions; };
  auto first = client.Get(server_.Url("/level"), count);
  auto second = client.Get(server_.Url("/level"), count);
  // Delivers this request's result on the spot, completion included, since offline the outcome
  // needs no waiting.
  EXPECT_TRUE(client.DeliverIfKnown(first));
  EXPECT_TRUE(first->IsDone());
  EXPECT_EQ(first->result().error, "offline");
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(second->IsDone()) << "the others still wait for Poll";
  EXPECT_TRUE(client.DeliverIfKnown(first)) << "a done request stays done, its completion run once";
  EXPECT_EQ(completions, 1);
  client.Poll();
  EXPECT_TRUE(second->IsDone());
  // Up from 1 to 2: Poll delivers the second request and must not run the first one's completion
  // again.
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(client.PendingCount(), 0u);
  EXPECT_EQ(hits_.load(), 0);
}

TEST_F(HttpClientTest, AnAnswerInFlightIsNotTakenBeforePoll) {
  HttpClient client(Quick());
  int completions = 0;
  auto request = client.Get(server_.Url("/level"), [&](HttpRequest&) { ++completions; });
  // The deadline keeps a request that never arrives from hanging the test.
  auto until = std::chrono::steady_clock::now() + 10s;
  while (hits_.load() == 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
  // The hit shows the request got there; this gives the answer time to come back too. Even then
  // DeliverIfKnown must say no and leave the delivery to Poll or WaitAll.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(client.DeliverIfKnown(request));
  EXPECT_FALSE(request->IsDone());
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(client.WaitAll(10s));
  EXPECT_EQ(completions, 1);
}

TEST_F(HttpClientTest, CompletionRunsOnlyInsidePollOnTheCallingThread) {
  HttpClient client(Quick());
  bool inPoll = false;
  int calls = 0;
  bool ranInPoll = false;
  std::thread::id ranOn;
  // Notes whether Poll was running and on which thread. The flags are plain variables, as the
  // completion is expected on the test's own thread.
  auto request = client.Get(server_.Url("/level"), [&](HttpRequest& r) {
    ++calls;
    ranInPoll = inPoll;
    ranOn = std::this_thread::get_id();
    EXPECT_TRUE(r.IsDone());
    EXPECT_EQ(r.result().body, kLevelText);
  });

  // Give the worker ample time to finish; nothing may show until Poll.
  auto until = std::chrono::steady_clock::now() + 10s;
  while (hits_.load() == 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
  // Time for the answer to arrive, so that the checks below mean it was held back and not just
  // late.
  std::this_thread::sleep_for(150ms);
  EXPECT_FALSE(request->IsDone());
  EXPECT_EQ(calls, 0);

  // The flag is up just around Poll, so a completion that ran at another moment would record
  // false.
  while (!request->IsDone() && std::chrono::steady_clock::now() < until) {
    inPoll = true;
    client.Poll();
    inPoll = false;
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(request->IsDone());
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(ranInPoll);
  EXPECT_EQ(ranOn, std::this_thread::get_id());

  client.Poll();
  EXPECT_EQ(calls, 1) << "a completion runs once";
}

TEST_F(HttpClientTest, CompletionMayStartTheNextRequest) {
  HttpClient client(Quick());
  std::shared_ptr<HttpRequest> second;
  std::string firstBody;
  // The returned pointer is dropped: the client must keep the request alive until its completion
  // has run.
  client.PostForm(server_.Url("/form"), {{"pkg_name", "com.quembly.game"}}, [&](HttpRequest& r) {
    firstBody = r.result().body;
    second = client.Get(server_.Url("/echo/2"));
  });
  // Has to wait for the request started inside the completion too, or second would not be done
  // when its body is read.
  ASSERT_TRUE(client.WaitAll(20s));
  EXPECT_EQ(firstBody, "{\"unity_ads\":[]}");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->result().body, "echo 2");
}

TEST_F(HttpClientTest, RequestsInFlightTogetherKeepTheirOwnAnswers) {
  HttpClient client(Quick());
  std::vector<std::shared_ptr<HttpRequest>> requests;
  // Twelve at once, each asking for its own number, so an answer handed to the wrong request shows
  // up in the body.
  for (int i = 0; i < 12; ++i) requests.push_back(client.Get(server_.Url("/echo/" + std::to_string(i))));
  ASSERT_TRUE(client.WaitAll(30s));
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(requests[i]->result().body, "echo " + std::to_string(i));
    EXPECT_EQ(requests[i]->url(), server_.Url("/echo/" + std::to_string(i)));
  }
}

TEST_F(HttpClientTest, CancelEndsTheRequestWithoutItsCompletion) {
  HttpClient client(Quick());
  bool ran = false;
  auto request = client.Get(server_.Url("/hang"), [&](HttpRequest&) { ran = true; });
  auto other = client.Get(server_.Url("/level"));
  // Takes effect at once, with no Poll in between, and the completion is dropped for good.
  request->Cancel();
  EXPECT_TRUE(request->IsDone());
  EXPECT_EQ(request->result().kind, Kind::NetworkError);
  EXPECT_EQ(request->result().error, "cancelled");
  // The server is still holding its answer back, so this wait ends because of the cancel or, at
  // the latest, the total limit.
  ASSERT_TRUE(client.WaitAll(20s)) << "the worker lets go of a cancelled transfer";
  EXPECT_FALSE(ran);
  EXPECT_EQ(other->result().body, kLevelText);

  other->Cancel();  // already done: keeps its answer
  EXPECT_EQ(other->result().kind, Kind::Ok);
}

TEST_F(HttpClientTest, DestroyingTheClientCancelsWhatIsPending) {
  bool ran = false;
  std::shared_ptr<HttpRequest> request;
  {
    HttpClient client(Quick());
    request = client.Get(server_.Url("/hang"), [&](HttpRequest&) { ran = true; });
    auto until = std::chrono::steady_clock::now() + 10s;
    while (hits_.load() == 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
    client.Poll();
    EXPECT_FALSE(request->IsDone());
  }
  // The test's own pointer keeps the request alive past the client, and whoever holds one must
  // find it finished and not pending for ever.
  EXPECT_TRUE(request->IsDone());
  EXPECT_EQ(request->result().error, "cancelled");
  EXPECT_FALSE(ran);
  request->Cancel();  // the client is gone: harmless
}

TEST_F(HttpClientTest, CompletionSetAfterTheEndRunsAtOnce) {
  HttpClient client(Quick());
  auto request = client.Get(server_.Url("/level"));
  ASSERT_TRUE(client.WaitAll(20s));
  std::string body;
  // Runs inside this very call, so the body is there on the next line without a Poll.
  request->SetCompletion([&](HttpRequest& r) { body = r.result().body; });
  EXPECT_EQ(body, kLevelText);
}

TEST_F(HttpClientTest, SendsTheGameAsUserAgent) {
  HttpClient client(Quick());
  // QUEMBLY_VERSION has to be a string literal, as the compiler joins it to the text before it.
  EXPECT_EQ(Fetch(client, "/agent").body, "Quembly/" QUEMBLY_VERSION);
}

TEST_F(HttpClientTest, FailuresAreLoggedAtDebugWithTheAddress) {
  // Declared before the client, so it is destroyed after it and is there for anything the client
  // logs up to its end.
  LogCapture log;
  HttpClient client(Quick());
  Fetch(client, "/status/404");
  Fetch(client, "/level");
  EXPECT_TRUE(log.Contains(LogLevel::Debug, server_.Url("/status/404")));
  // The fetch that worked leaves no line with its address, and the 404 is not raised to an error:
  // the answer is the caller's to judge.
  EXPECT_FALSE(log.Contains(server_.Url("/level")));
  EXPECT_FALSE(log.Contains(LogLevel::Error, "http"));
}

}  // namespace
}  // namespace qb
