// The browser's HttpWorker: transfers go through the browser's fetch, and their callbacks arrive as
// events of the page's own loop, on the main thread, between frames. No thread of our own.
#include <emscripten/fetch.h>

#include <cctype>
#include <cstring>

#include "platform/log/Log.h"
#include "platform/net/HttpWorker.h"

namespace qb {
namespace {

HttpResult NetworkError(std::string text) {
  HttpResult r;
  r.kind = HttpResult::Kind::NetworkError;
  r.error = std::move(text);
  return r;
}

// The browser would also fetch data:, blob: and relative addresses: only http and https go out, as on
// the desktop.
bool AllowedScheme(std::string_view url) {
  auto starts = [&](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  return starts("http://") || starts("https://");
}

std::string Escape(std::string_view text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

}  // namespace

struct HttpWorker::Transfer {
  HttpWorker* worker = nullptr;
  std::uint64_t id = 0;
  std::size_t limit = 0;
  std::string postBody;  // read by the browser when the request starts
  emscripten_fetch_t* fetch = nullptr;
  bool over = false;  // a result was posted; what the browser says later is ignored
};

namespace {

HttpWorker::Transfer* TransferOf(emscripten_fetch_t* f) { return static_cast<HttpWorker::Transfer*>(f->userData); }

}  // namespace

HttpWorker::HttpWorker(const HttpSettings& settings, SharedModule*) : settings_(settings) {}

HttpWorker::~HttpWorker() {
  stop_ = true;
  // Closing aborts the request; its callbacks do not run after this.
  for (auto& [id, t] : active_)
    if (t->fetch) emscripten_fetch_close(t->fetch);
  active_.clear();
}

void HttpWorker::Submit(HttpJob job) {
  if (!AllowedScheme(job.url)) {
    Post(job.id, NetworkError("only http and https addresses are fetched"));
    return;
  }
  StartTransfer(std::move(job));
}

void HttpWorker::Cancel(std::uint64_t id) {
  auto it = active_.find(id);
  if (it == active_.end() || it->second->over) return;
  it->second->over = true;
  Post(id, NetworkError("cancelled"));
  RemoveTransfer(id);
}

std::vector<HttpFinished> HttpWorker::TakeFinished() {
  // Transfers that ended inside one of the browser's callbacks are let go here, outside them.
  std::vector<std::uint64_t> ended;
  for (auto& [id, t] : active_)
    if (t->over) ended.push_back(id);
  for (std::uint64_t id : ended) RemoveTransfer(id);
  std::vector<HttpFinished> out;
  out.swap(finished_);
  return out;
}

void HttpWorker::Post(std::uint64_t id, HttpResult result) { finished_.push_back({id, std::move(result)}); }

void HttpWorker::StartTransfer(HttpJob job) {
  auto t = std::make_unique<Transfer>();
  t->worker = this;
  t->id = job.id;
  t->limit = settings_.maxBodyBytes;
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  // The browser has one time-out for the whole request; the connect time-out has no separate hold.
  attr.timeoutMSecs = static_cast<unsigned long>(settings_.totalTimeout.count());
  attr.userData = t.get();
  static const char* kFormHeaders[] = {"Content-Type", "application/x-www-form-urlencoded", nullptr};
  if (job.method == HttpMethod::Post) {
    std::strcpy(attr.requestMethod, "POST");
    for (const auto& [name, value] : job.form) {
      if (!t->postBody.empty()) t->postBody += '&';
      t->postBody += Escape(name) + "=" + Escape(value);
    }
    attr.requestData = t->postBody.data();
    attr.requestDataSize = t->postBody.size();
    attr.requestHeaders = kFormHeaders;
  } else {
    std::strcpy(attr.requestMethod, "GET");
  }
  attr.onsuccess = [](emscripten_fetch_t* f) { TransferOf(f)->worker->CompleteTransfer(*TransferOf(f), 0); };
  attr.onerror = [](emscripten_fetch_t* f) { TransferOf(f)->worker->CompleteTransfer(*TransferOf(f), 1); };
  // Stops a body as soon as it would pass the cap, so a huge answer costs at most the cap.
  attr.onprogress = [](emscripten_fetch_t* f) {
    Transfer* tr = TransferOf(f);
    if (tr->over) return;
    if (f->totalBytes > tr->limit || f->dataOffset + f->numBytes > tr->limit) {
      tr->over = true;
      tr->worker->Post(tr->id, NetworkError("body too large"));
    }
  };
  Transfer* raw = t.get();
  active_[job.id] = std::move(t);
  raw->fetch = emscripten_fetch(&attr, job.url.c_str());
  if (!raw->fetch && !raw->over) {
    raw->over = true;
    Post(job.id, NetworkError("the browser refused the request"));
  }
}

void HttpWorker::CompleteTransfer(Transfer& t, int failed) {
  if (t.over || stop_) return;
  t.over = true;
  emscripten_fetch_t* f = t.fetch;
  HttpResult r;
  if (f->numBytes > t.limit || f->totalBytes > t.limit) {
    r = NetworkError("body too large");
  } else if (f->status == 0) {
    // The browser tells no more than that: refused, unreachable, blocked, timed out.
    r = NetworkError(f->statusText[0] ? f->statusText : "no answer");
  } else {
    r.status = f->status;
    if (f->data) r.body.assign(f->data, static_cast<std::size_t>(f->numBytes));
    if (f->status >= 200 && f->status < 300) {
      r.kind = HttpResult::Kind::Ok;
    } else {
      r.kind = HttpResult::Kind::HttpError;
      r.error = "HTTP " + std::to_string(f->status);
    }
  }
  (void)failed;
  Post(t.id, std::move(r));
}

void HttpWorker::RemoveTransfer(std::uint64_t id) {
  auto it = active_.find(id);
  if (it == active_.end()) return;
  if (it->second->fetch) emscripten_fetch_close(it->second->fetch);
  active_.erase(it);
}

}  // namespace qb
