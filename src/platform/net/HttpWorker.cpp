#include "platform/net/HttpWorker.h"

#include <cctype>
#include <mutex>
#include <string_view>

#include "platform/engine/SharedModule.h"
#include "platform/log/Log.h"
#include "platform/net/CurlApi.h"

namespace qb {
namespace {

// The longest the worker sleeps when nothing happens; new jobs, cancels and stop wake it sooner.
constexpr int kIdleWaitMs = 1000;

// The HTTP module beside the program, loaded by the first online worker and kept.
SharedModule& ProgramsHttpModule() {
  static SharedModule module(SharedModule::BesideProgram(QUEMBLY_HTTP_MODULE));
  return module;
}

// libcurl's calls from `module`, with curl's global set-up done once a process; null, logged, when
// either fails.
const CurlApi* LoadCurl(SharedModule& module) {
  std::string why;
  auto entry = reinterpret_cast<CurlApiFn>(module.Find(kCurlApiSymbol, &why));
  if (!entry) {
    Log::Errorf("http: no HTTP library ({}); every request will fail", why);
    return nullptr;
  }
  const CurlApi* api = entry();
  static std::once_flag once;
  static CURLcode code = CURLE_OK;
  std::call_once(once, [api] { code = api->global_init(CURL_GLOBAL_DEFAULT); });
  if (code != CURLE_OK) {
    Log::Errorf("http: curl_global_init failed: {}; every request will fail", api->easy_strerror(code));
    return nullptr;
  }
  return api;
}

HttpResult NetworkError(std::string text) {
  HttpResult r;
  r.kind = HttpResult::Kind::NetworkError;
  r.error = std::move(text);
  return r;
}

}  // namespace

struct HttpWorker::Transfer {
  std::uint64_t id = 0;
  CURL* easy = nullptr;
  std::size_t limit = 0;
  bool tooLarge = false;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // of the answer being received
  std::size_t headerBytes = 0;
  std::string postBody;  // must outlive the transfer: curl reads it in place
  char errorText[CURL_ERROR_SIZE] = {};
};

namespace {

// Stops the transfer as soon as the body would pass the limit, so a huge or endless answer costs
// at most `limit` bytes of memory.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<HttpWorker::Transfer*>(user);
  size_t n = size * count;
  if (n > t->limit - t->body.size()) {
    t->tooLarge = true;
    return 0;  // any count other than n aborts with CURLE_WRITE_ERROR
  }
  t->body.append(data, n);
  return n;
}

// Keeps the headers of the last answer: a status line starts an answer (a redirect's, or the
// final one) and drops what the one before it sent. At most HttpResult::kMaxHeaderBytes are kept.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<HttpWorker::Transfer*>(user);
  size_t n = size * count;
  std::string_view line(data, n);
  if (line.substr(0, 5) == "HTTP/") {
    t->headers.clear();
    t->headerBytes = 0;
    return n;
  }
  std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return n;  // the blank line, or not a header
  auto trim = [](std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == '\r' || v.back() == '\n' || v.back() == ' ' || v.back() == '\t'))
      v.remove_suffix(1);
    return v;
  };
  std::string_view name = trim(line.substr(0, colon)), value = trim(line.substr(colon + 1));
  if (t->headerBytes + name.size() + value.size() > HttpResult::kMaxHeaderBytes) return n;
  t->headerBytes += name.size() + value.size();
  std::string key(name);
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  t->headers.emplace_back(std::move(key), std::string(value));
  return n;
}

// Builds name=value&name=value with curl's escaping (every byte but unreserved ones as %XX).
bool BuildFormBody(const CurlApi& curl, CURL* easy, const std::vector<std::pair<std::string, std::string>>& form,
                   std::string& out) {
  out.clear();
  for (const auto& [name, value] : form) {
    char* n = curl.easy_escape(easy, name.data(), static_cast<int>(name.size()));
    char* v = curl.easy_escape(easy, value.data(), static_cast<int>(value.size()));
    bool ok = n && v;
    if (ok) {
      if (!out.empty()) out += '&';
      out += n;
      out += '=';
      out += v;
    }
    curl.free(n);
    curl.free(v);
    if (!ok) return false;
  }
  return true;
}

}  // namespace

HttpWorker::HttpWorker(const HttpSettings& settings, SharedModule* httpModule) : settings_(settings) {
  SharedModule& module = httpModule ? *httpModule : ProgramsHttpModule();
  // libcurl and what it links load on the worker's own thread: tens of milliseconds that the
  // caller (often the frame that starts the game) does not wait for.
  thread_ = std::thread([this, &module] {
    if (Start(module)) Run();
  });
}

bool HttpWorker::Start(SharedModule& module) {
  const CurlApi* api = LoadCurl(module);
  void* multi = api ? api->multi_init() : nullptr;
  if (api && !multi) Log::Error("http: cannot create a curl multi handle; every request will fail");
  std::lock_guard lock(mutex_);
  curl_ = api;
  multi_ = multi;
  if (multi_) return true;
  unavailable_ = true;
  for (HttpJob& job : submitted_) finished_.push_back({job.id, NetworkError("http unavailable")});
  submitted_.clear();
  cancelled_.clear();
  return false;
}

HttpWorker::~HttpWorker() {
  stop_ = true;
  Wake();
  if (thread_.joinable()) thread_.join();
  for (auto& [id, t] : active_) {
    curl_->multi_remove_handle(multi_, t->easy);
    curl_->easy_cleanup(t->easy);
  }
  active_.clear();
  if (multi_) curl_->multi_cleanup(multi_);
}

void HttpWorker::Submit(HttpJob job) {
  {
    std::lock_guard lock(mutex_);
    if (unavailable_) {
      finished_.push_back({job.id, NetworkError("http unavailable")});
      return;
    }
    submitted_.push_back(std::move(job));
  }
  Wake();
}

void HttpWorker::Cancel(std::uint64_t id) {
  {
    std::lock_guard lock(mutex_);
    if (unavailable_) return;  // every job has already failed
    cancelled_.insert(id);
  }
  Wake();
}

std::vector<HttpFinished> HttpWorker::TakeFinished() {
  std::lock_guard lock(mutex_);
  std::vector<HttpFinished> out;
  out.swap(finished_);
  return out;
}

void HttpWorker::Wake() {
  // Before the thread has its multi handle there is nothing to wake: it reads the queues first.
  std::lock_guard lock(mutex_);
  if (multi_) curl_->multi_wakeup(multi_);
}

void HttpWorker::Post(std::uint64_t id, HttpResult result) {
  std::lock_guard lock(mutex_);
  finished_.push_back({id, std::move(result)});
}

void HttpWorker::Run() {
  while (!stop_) {
    std::vector<HttpJob> jobs;
    std::unordered_set<std::uint64_t> cancels;
    {
      std::lock_guard lock(mutex_);
      jobs.swap(submitted_);
      cancels.swap(cancelled_);
    }
    for (auto& job : jobs) StartTransfer(std::move(job));
    for (std::uint64_t id : cancels) {
      if (active_.count(id)) {
        RemoveTransfer(id);
        Post(id, NetworkError("cancelled"));
      }
    }

    int running = 0;
    curl_->multi_perform(multi_, &running);
    int left = 0;
    while (CURLMsg* msg = curl_->multi_info_read(multi_, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Transfer* t = nullptr;
      curl_->easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
      CURLcode code = msg->data.result;
      CompleteTransfer(*t, code);  // removes the handle: `msg` is not used after this
    }
    curl_->multi_poll(multi_, nullptr, 0, kIdleWaitMs, nullptr);
  }
}

void HttpWorker::StartTransfer(HttpJob job) {
  auto t = std::make_unique<Transfer>();
  t->id = job.id;
  t->limit = settings_.maxBodyBytes;
  t->easy = curl_->easy_init();
  if (!t->easy) {
    Post(job.id, NetworkError("cannot create a curl handle"));
    return;
  }
  CURL* e = t->easy;
  CURLcode rc = CURLE_OK;
  auto set = [&](CURLoption opt, auto value) {
    if (rc == CURLE_OK) rc = curl_->easy_setopt(e, opt, value);
  };
  set(CURLOPT_ERRORBUFFER, t->errorText);
  set(CURLOPT_PRIVATE, t.get());
  set(CURLOPT_URL, job.url.c_str());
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
  if (!settings_.caFile.empty()) set(CURLOPT_CAINFO, settings_.caFile.c_str());
  set(CURLOPT_USERAGENT, settings_.userAgent.c_str());
  // The machine's own addresses never go through a proxy from the environment.
  set(CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
  set(CURLOPT_WRITEFUNCTION, &OnBody);
  set(CURLOPT_WRITEDATA, t.get());
  set(CURLOPT_HEADERFUNCTION, &OnHeader);
  set(CURLOPT_HEADERDATA, t.get());
  if (job.method == HttpMethod::Post) {
    if (!BuildFormBody(*curl_, e, job.form, t->postBody)) {
      curl_->easy_cleanup(e);
      Post(job.id, NetworkError("cannot encode the form"));
      return;
    }
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->postBody.size()));
    set(CURLOPT_POSTFIELDS, t->postBody.c_str());
  }
  if (rc != CURLE_OK) {
    curl_->easy_cleanup(e);
    Post(job.id, NetworkError(curl_->easy_strerror(rc)));
    return;
  }
  CURLMcode mc = curl_->multi_add_handle(multi_, e);
  if (mc != CURLM_OK) {
    curl_->easy_cleanup(e);
    Post(job.id, NetworkError(curl_->multi_strerror(mc)));
    return;
  }
  active_[job.id] = std::move(t);
}

void HttpWorker::CompleteTransfer(Transfer& t, int curlCode) {
  auto code = static_cast<CURLcode>(curlCode);
  HttpResult r;
  if (code == CURLE_OK) {
    long status = 0;
    curl_->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    r.status = status;
    r.body = std::move(t.body);
    r.headers = std::move(t.headers);
    if (status >= 200 && status < 300) {
      r.kind = HttpResult::Kind::Ok;
    } else {
      r.kind = HttpResult::Kind::HttpError;
      r.error = "HTTP " + std::to_string(status);
    }
  } else if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    r = NetworkError("body too large");
  } else {
    r = NetworkError(t.errorText[0] ? t.errorText : curl_->easy_strerror(code));
  }
  std::uint64_t id = t.id;
  RemoveTransfer(id);
  Post(id, std::move(r));
}

void HttpWorker::RemoveTransfer(std::uint64_t id) {
  auto it = active_.find(id);
  if (it == active_.end()) return;
  curl_->multi_remove_handle(multi_, it->second->easy);
  curl_->easy_cleanup(it->second->easy);
  active_.erase(it);
}

}  // namespace qb
