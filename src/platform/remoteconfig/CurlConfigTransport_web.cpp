// The web build's transport for the remote configuration: one browser fetch per GET, its outcome
// arriving as an event of the page's loop. The same rules as the desktop's: total time-out, body
// cap, offline, http and https only (the browser verifies peers itself).
#include <emscripten/fetch.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/remoteconfig/ConfigTransport.h"

namespace qb {
namespace {

bool HttpOrHttps(std::string_view url) {
  auto starts = [&](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  return starts("http://") || starts("https://");
}

// The value of Retry-After among the answer's headers ("name: value\r\n" lines), empty when absent.
std::string RetryAfterOf(emscripten_fetch_t* f) {
  std::size_t n = emscripten_fetch_get_response_headers_length(f);
  if (n == 0) return {};
  // One byte more than the headers, for the terminating NUL written with them; the resize below
  // drops it again.
  std::string all(n + 1, '\0');
  emscripten_fetch_get_response_headers(f, all.data(), all.size());
  all.resize(n);
  constexpr std::string_view kName = "retry-after:";
  std::size_t at = 0;
  while (at < all.size()) {
    std::size_t end = all.find('\n', at);
    // A last line without a line feed runs to the end of the text; `at` then lies past it and the
    // loop stops.
    if (end == std::string::npos) end = all.size();
    std::string_view line(all.data() + at, end - at);
    at = end + 1;
    if (line.size() <= kName.size()) continue;
    bool match = true;
    for (std::size_t i = 0; i < kName.size() && match; ++i)
      match = std::tolower(static_cast<unsigned char>(line[i])) == kName[i];
    if (!match) continue;
    std::string_view v = line.substr(kName.size());
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == '\r' || v.back() == ' ')) v.remove_suffix(1);
    return std::string(v.substr(0, 128));
  }
  return {};
}

// Keeps the callback of each unanswered fetch in calls_, keyed by its handle. The browser's events
// find the object through userData and end in Finish, which takes the entry out and so answers a
// fetch at most once.
class FetchConfigTransport final : public ConfigTransport {
 public:
  explicit FetchConfigTransport(HttpSettings settings) : settings_(std::move(settings)) {}

  ~FetchConfigTransport() override {
    // Closing aborts: `done` never runs after this.
    for (auto& [f, call] : calls_) emscripten_fetch_close(f);
  }

  void Get(const std::string& url, std::function<void(ConfigResponse)> done) override {
    ConfigResponse r;
    if (settings_.offline || !HttpOrHttps(url)) {
      r.error = settings_.offline ? "offline" : "only http and https addresses are fetched";
      // Refusals are answered at once, before Get returns, and nothing is entered in calls_.
      done(std::move(r));
      return;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    // Without this flag the success event would bring no body in f->data.
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(settings_.totalTimeout.count());
    attr.userData = this;
    attr.onsuccess = [](emscripten_fetch_t* f) { static_cast<FetchConfigTransport*>(f->userData)->Finish(f); };
    attr.onerror = [](emscripten_fetch_t* f) { static_cast<FetchConfigTransport*>(f->userData)->Finish(f); };
    // Ends an oversized download while it is still running. An announced length counts at once:
    // with a cap of 1000, a total of 5000 fails at the first progress event. When no length is
    // known, the bytes received so far decide.
    attr.onprogress = [](emscripten_fetch_t* f) {
      auto* self = static_cast<FetchConfigTransport*>(f->userData);
      if (f->totalBytes > self->settings_.maxBodyBytes ||
          f->dataOffset + f->numBytes > self->settings_.maxBodyBytes)
        self->Finish(f, "body too large");
    };
    emscripten_fetch_t* f = emscripten_fetch(&attr, url.c_str());
    if (!f) {
      r.error = "the browser refused the request";
      done(std::move(r));
      return;
    }
    // Finish looks the callback up by f, so an event can reach `done` only once this entry exists.
    calls_[f] = std::move(done);
  }

 private:
  // Ends the call for f: builds the response, schedules the close and runs `done`. `failure` is
  // given when the transport itself gives up; otherwise the outcome is read from f.
  void Finish(emscripten_fetch_t* f, const char* failure = nullptr) {
    auto it = calls_.find(f);
    // Already answered: an event that follows a "body too large" from the progress callback stops
    // here.
    if (it == calls_.end()) return;
    std::function<void(ConfigResponse)> done = std::move(it->second);
    calls_.erase(it);
    ConfigResponse r;
    // The size is checked again because no progress event need have seen the final length.
    if (failure || f->numBytes > settings_.maxBodyBytes) {
      r.error = failure ? failure : "body too large";
    } else if (f->status == 0) {
      r.error = f->statusText[0] ? f->statusText : "no answer";
    } else {
      r.status = f->status;
      // Copied, because the data belongs to the fetch and goes when it is closed.
      if (f->data) r.body.assign(f->data, static_cast<std::size_t>(f->numBytes));
      r.retryAfter = RetryAfterOf(f);
      if (f->status >= 200 && f->status < 300) {
        r.kind = ConfigResponse::Kind::Ok;
      } else {
        r.kind = ConfigResponse::Kind::HttpError;
        r.error = "HTTP " + std::to_string(f->status);
      }
    }
    // Closed from the next turn of the page's loop: this may be inside the browser's own callback.
    emscripten_async_call([](void* p) { emscripten_fetch_close(static_cast<emscripten_fetch_t*>(p)); }, f, 0);
    // Runs last, with the entry gone and no iterator in use, so `done` may call Get again and
    // change calls_.
    done(std::move(r));
  }

  HttpSettings settings_;
  std::unordered_map<emscripten_fetch_t*, std::function<void(ConfigResponse)>> calls_;
};

}  // namespace

// Has the same name and signature as the libcurl transport's maker, so a build links one or the
// other.
std::unique_ptr<ConfigTransport> MakeCurlConfigTransport(HttpSettings settings) {
  return std::make_unique<FetchConfigTransport>(std::move(settings));
}

}  // namespace qb
