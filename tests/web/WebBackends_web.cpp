// The web backends' own rules, checked in the browser by tests/web/check.js: the HTTP client's
// time-out, body cap and http/https-only rule through the browser's fetch, and the store's write-
// through to the browser's storage (any bytes in keys and texts; a second load reads them back).
// Also the engine's copy of a template in the pose it was asked for, which the web build's compiler
// once got wrong where the desktop's did not (see Template.cpp).
// The page passes the check server's address as ?base=...; with ?phase=read it checks what an
// earlier load wrote. One line on the console per case ("web-backends: ok NAME" or
// "web-backends: FAIL NAME: why"), then "web-backends: done N failed".
#include <emscripten.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Template.h"
#include "platform/engine/Transform.h"
#include "platform/net/HttpClient.h"
#include "platform/prefs/BrowserPreferenceStore.h"

namespace {

int failed = 0;

void Report(const std::string& name, bool ok, const std::string& why = {}) {
  if (ok) {
    std::printf("web-backends: ok %s\n", name.c_str());
  } else {
    ++failed;
    std::printf("web-backends: FAIL %s: %s\n", name.c_str(), why.c_str());
  }
  std::fflush(stdout);
}

std::string PageParam(const char* name) {
  // clang-format off
  char* v = reinterpret_cast<char*>(EM_ASM_INT({
    var v = new URLSearchParams(window.location.search).get(UTF8ToString($0)) || "";
    var n = lengthBytesUTF8(v) + 1;
    var p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
  }, name));
  // clang-format on
  std::string out(v);
  std::free(v);
  return out;
}

// Keys and texts a player's save never holds, but any bytes must survive.
const std::string kOddKey = std::string("odd\0key\n\xff", 9);
const std::string kOddText = std::string("line\nnul\0 \xc3\xa9 \xf0\x9f\x8e\xae", 18);

void CheckStoreWrites() {
  qb::BrowserPreferenceStore store("quembly-test:");
  Report("store opens the browser's storage", store.IsPersistent());
  store.SetInt("level", 7);
  store.SetString(kOddKey, kOddText);
  store.SetString("kind", "text");
  store.SetInt("kind", 3);  // the other kind replaces it
  store.SetInt("gone", 1);
  store.DeleteKey("gone");
  Report("store reads back at once", store.GetInt("level") == 7 && store.GetString(kOddKey) == kOddText);
}

void CheckStoreReads() {
  qb::BrowserPreferenceStore store("quembly-test:");
  Report("store keeps an integer across loads", store.GetInt("level") == 7,
         "level reads " + std::to_string(store.GetInt("level")));
  Report("store keeps any bytes across loads", store.GetString(kOddKey) == kOddText);
  Report("store keeps the last kind set", store.GetInt("kind") == 3 && store.GetString("kind", "none") == "none");
  Report("store keeps a deleted key deleted", !store.HasKey("gone"));
}

// Every way to copy a template, with and without a parent: the copy stands at the position and
// turn it was given, and its child where the template put it. The engine's own tests check the
// same on the desktop; here the browser's build of the same code is held to it.
void CheckCopies() {
  qb::Engine engine;
  const qb::Template* crate = qb::Template::Register("WebBackends.Crate", [](qb::GameObject& root) {
    qb::GameObject::Create("end", root.transform())->transform()->SetLocalPosition({0, 0, 10});
  });
  qb::GameObject* holder = qb::GameObject::Create("Holder");
  holder->transform()->SetPosition({-3, 0, 5});
  const qb::Vector3 at{1.5f, 0.5f, 20};
  const qb::Quaternion turn = qb::Quaternion::Euler(0, 90, 0);
  // Called here, not through a helper that takes the pose by value and hands it on: such a
  // helper would meet the very fault it is here to find.
  const char* ways[] = {"by reference", "by pointer", "switched off"};
  auto near = [](qb::Vector3 a, qb::Vector3 b) {
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
  };
  auto text = [](qb::Vector3 v) {
    return std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z);
  };
  for (int way = 0; way < 3; ++way) {
    for (qb::Transform* parent : {static_cast<qb::Transform*>(nullptr), holder->transform()}) {
      qb::GameObject* copy = way == 0   ? qb::Instantiate(*crate, at, turn, parent)
                             : way == 1 ? qb::Instantiate(crate, at, turn, parent)
                                        : qb::InstantiateInactive(crate, at, turn, parent);
      const qb::Vector3 p = copy->transform()->position();
      const qb::Quaternion r = copy->transform()->rotation();
      const qb::Transform* end = copy->transform()->Find("end");
      // A quarter turn about y sends the template's +z to world +x.
      const qb::Vector3 e = end ? end->position() : qb::Vector3{};
      const float dot = r.x * turn.x + r.y * turn.y + r.z * turn.z + r.w * turn.w;
      const bool turned = std::fabs(std::fabs(dot) - 1) < 1e-4f;
      Report(std::string("engine copies a template ") + ways[way] + (parent ? " under a parent" : "") +
                 " where it was asked",
             near(p, at) && turned && end && near(e, {at.x + 10, at.y, at.z}),
             "stands at " + text(p) + ", its end at " + text(e));
    }
  }
}

struct HttpCase {
  std::string name;
  std::string url;
  qb::HttpResult::Kind kind = qb::HttpResult::Kind::Ok;
  std::string error;  // expected error text, when it matters
  std::string body;   // expected body, when it matters
  std::shared_ptr<qb::HttpRequest> request;
};

HttpCase Case(std::string name, std::string url, qb::HttpResult::Kind kind, std::string error = {},
              std::string body = {}) {
  HttpCase c;
  c.name = std::move(name);
  c.url = std::move(url);
  c.kind = kind;
  c.error = std::move(error);
  c.body = std::move(body);
  return c;
}

struct HttpRun {
  std::unique_ptr<qb::HttpClient> client;
  std::vector<HttpCase> cases;
  double started = 0;
};

void HttpStep(void* arg) {
  auto* run = static_cast<HttpRun*>(arg);
  run->client->Poll();
  bool all = true;
  for (auto& c : run->cases) all = all && c.request->IsDone();
  // Generous: the slow case ends at the client's 1.5 s time-out.
  if (!all && emscripten_get_now() - run->started < 60000) return;
  emscripten_cancel_main_loop();
  for (auto& c : run->cases) {
    const qb::HttpResult& r = c.request->result();
    bool ok = c.request->IsDone() && r.kind == c.kind && (c.error.empty() || r.error == c.error) &&
              (c.body.empty() || r.body == c.body);
    Report(c.name, ok,
           "kind " + std::to_string(static_cast<int>(r.kind)) + ", error '" + r.error + "', " +
               std::to_string(r.body.size()) + " bytes");
  }
  std::printf("web-backends: done %d failed\n", failed);
  std::fflush(stdout);
}

}  // namespace

int main() {
  const std::string base = PageParam("base");
  if (PageParam("phase") == "read") {
    CheckStoreReads();
    std::printf("web-backends: done %d failed\n", failed);
    return 0;
  }
  CheckStoreWrites();
  CheckCopies();
  qb::HttpSettings settings;
  settings.totalTimeout = std::chrono::milliseconds(1500);
  settings.maxBodyBytes = 1000;
  auto* run = new HttpRun;
  run->client = std::make_unique<qb::HttpClient>(settings);
  using Kind = qb::HttpResult::Kind;
  run->cases.push_back(Case("http answers with its body", base + "/test/small", Kind::Ok, "", "hello"));
  run->cases.push_back(
      Case("http tells an error status from a body", base + "/test/missing", Kind::HttpError, "HTTP 404"));
  run->cases.push_back(
      Case("http stops a body past the cap", base + "/test/big", Kind::NetworkError, "body too large"));
  run->cases.push_back(
      Case("http gives up on a silent server at the time-out", base + "/test/silent", Kind::NetworkError));
  run->cases.push_back(Case("http refuses other schemes", "data:text/plain,hello", Kind::NetworkError,
                            "only http and https addresses are fetched"));

  for (auto& c : run->cases) c.request = run->client->Get(c.url, nullptr);
  run->started = emscripten_get_now();
  emscripten_set_main_loop_arg(&HttpStep, run, 0, 1);
  return 0;
}
