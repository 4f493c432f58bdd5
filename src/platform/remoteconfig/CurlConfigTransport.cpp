/*
 * Fetches a URL with libcurl on a thread of its own for each request and hands the outcome to a
 * callback on that thread. Get starts the thread, Perform sets up and runs the transfer, and the
 * curl callbacks collect body and Retry-After in a Transfer on that thread's stack. The shared
 * stop flag ties it together: the destructor sets it, OnProgress sees it and aborts, and the
 * threads are then joined.
 */
#include <curl/curl.h>

#include <atomic>
#include <cctype>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/log/Log.h"
#include "platform/remoteconfig/ConfigTransport.h"

namespace qb {
namespace {

// Several transfer threads may get here at once, and global set-up must run only once. Its result
// is kept, so a failed start is not tried again.
bool CurlReady() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return ok;
}

// What one transfer gathers. `stop` must be set before the transfer runs, since OnProgress reads
// through it without a check.
struct Transfer {
  std::size_t limit = 0;
  bool tooLarge = false;
  std::string body;
  std::string retryAfter;
  const std::atomic<bool>* stop = nullptr;
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t n = size * count;
  // Tested before appending, so the body never grows past the limit: with a limit of 10 and 8
  // bytes held, a chunk of 3 is refused and one of 2 still fits.
  if (t->body.size() + n > t->limit) {
    // Lets Perform tell this from other write errors, which curl reports with the same code.
    t->tooLarge = true;
    return 0;  // ends the transfer with a write error
  }
  t->body.append(data, n);
  return n;
}

// Keeps the Retry-After of the last response (a redirect's headers do not count).
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t n = size * count;
  std::string_view line(data, n);
  // Each response starts with its status line, so a value from an earlier redirect is dropped
  // here.
  if (line.substr(0, 5) == "HTTP/") {
    t->retryAfter.clear();
    return n;
  }
  constexpr std::string_view kName = "retry-after:";
  if (line.size() > kName.size()) {
    bool match = true;
    for (std::size_t i = 0; i < kName.size() && match; ++i)
      match = std::tolower(static_cast<unsigned char>(line[i])) == kName[i];
    if (match) {
      std::string_view v = line.substr(kName.size());
      while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
      while (!v.empty() && (v.back() == '\r' || v.back() == '\n' || v.back() == ' ')) v.remove_suffix(1);
      t->retryAfter.assign(v.substr(0, 128));
    }
  }
  // Any other count would make curl end the transfer, so uninteresting headers are accepted too.
  return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A non-zero result makes curl abort with CURLE_ABORTED_BY_CALLBACK.
  return static_cast<Transfer*>(user)->stop->load() ? 1 : 0;
}

class CurlConfigTransport final : public ConfigTransport {
 public:
  explicit CurlConfigTransport(HttpSettings settings) : settings_(std::move(settings)) {}

  ~CurlConfigTransport() override {
    // Must come before the joins: running transfers end early because of it, instead of holding
    // the destructor until their time-out.
    stop_ = true;
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(mutex_);
      threads.swap(threads_);
    }
    for (auto& t : threads)
      if (t.joinable()) t.join();
  }

  void Get(const std::string& url, std::function<void(ConfigResponse)> done) override {
    if (settings_.offline) {
      ConfigResponse r;
      r.error = "offline";
      // Offline, `done` runs on the caller's thread before Get returns.
      done(std::move(r));
      return;
    }
    std::lock_guard lock(mutex_);
    // The url is captured by copy, since the caller's string may be gone before the thread reads
    // it.
    threads_.emplace_back([this, url, done = std::move(done)] {
      ConfigResponse r = Perform(url);
      // An outcome that arrives after the stop is dropped. A `done` already running is waited for
      // by the join.
      if (!stop_) done(std::move(r));
    });
  }

 private:
  ConfigResponse Perform(const std::string& url) {
    ConfigResponse r;
    if (!CurlReady()) {
      r.error = "curl cannot start";
      return r;
    }
    CURL* e = curl_easy_init();
    if (!e) {
      r.error = "cannot create a curl handle";
      return r;
    }
    Transfer t;
    t.limit = settings_.maxBodyBytes;
    t.stop = &stop_;
    char errorText[CURL_ERROR_SIZE] = {0};
    CURLcode rc = CURLE_OK;
    // The first option that fails is remembered and the later ones are skipped; the request is
    // then not sent and the code is reported below.
    auto set = [&](CURLoption opt, auto value) {
      if (rc == CURLE_OK) rc = curl_easy_setopt(e, opt, value);
    };
    set(CURLOPT_ERRORBUFFER, errorText);
    set(CURLOPT_URL, url.c_str());
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, static_cast<long>(settings_.maxRedirects));
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings_.connectTimeout.count()));
    set(CURLOPT_TIMEOUT_MS, static_cast<long>(settings_.totalTimeout.count()));
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings_.maxBodyBytes));
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    // Without a file of its own, curl keeps its default certificates.
    if (!settings_.caFile.empty()) set(CURLOPT_CAINFO, settings_.caFile.c_str());
    set(CURLOPT_USERAGENT, settings_.userAgent.c_str());
    set(CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    set(CURLOPT_WRITEFUNCTION, &OnBody);
    set(CURLOPT_WRITEDATA, &t);
    set(CURLOPT_HEADERFUNCTION, &OnHeader);
    set(CURLOPT_HEADERDATA, &t);
    set(CURLOPT_XFERINFOFUNCTION, &OnProgress);
    set(CURLOPT_XFERINFODATA, &t);
    set(CURLOPT_NOPROGRESS, 0L);
    if (rc == CURLE_OK) rc = curl_easy_perform(e);
    // Success here means that an answer came, whatever its status: a 503 goes on as HttpError with
    // its body and Retry-After kept.
    if (rc == CURLE_OK) {
      long status = 0;
      curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
      r.status = status;
      r.body = std::move(t.body);
      r.retryAfter = std::move(t.retryAfter);
      if (status >= 200 && status < 300) {
        r.kind = ConfigResponse::Kind::Ok;
      } else {
        r.kind = ConfigResponse::Kind::HttpError;
        r.error = "HTTP " + std::to_string(status);
      }
    } else if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
      r.error = "body too large";
    } else if (rc == CURLE_ABORTED_BY_CALLBACK) {
      r.error = "cancelled";
    } else {
      // The buffer may be empty for some failures; the general text for the code is used then.
      r.error = errorText[0] ? errorText : curl_easy_strerror(rc);
    }
    curl_easy_cleanup(e);
    return r;
  }

  HttpSettings settings_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::thread> threads_;
};

}  // namespace

std::unique_ptr<ConfigTransport> MakeCurlConfigTransport(HttpSettings settings) {
  return std::make_unique<CurlConfigTransport>(std::move(settings));
}

}  // namespace qb
