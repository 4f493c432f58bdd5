#pragma once
// Internal to the net module: the thread that runs libcurl transfers for an HttpClient.
// It never sees an HttpRequest; it takes jobs by id and gives back results by id.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResult.h"
#include "platform/net/HttpSettings.h"

namespace qb {

struct HttpJob {
  std::uint64_t id = 0;
  HttpMethod method = HttpMethod::Get;
  std::string url;
  std::vector<std::pair<std::string, std::string>> form;  // POST only
};

struct HttpFinished {
  std::uint64_t id = 0;
  HttpResult result;
};

class SharedModule;
struct CurlApi;

class HttpWorker {
 public:
  // Starts the thread, libcurl loaded from `httpModule` (a test's) or, when null, from the HTTP
  // module beside the program. Without it every request fails as the network error "http
  // unavailable". Any thread may call Submit, Cancel and TakeFinished.
  explicit HttpWorker(const HttpSettings& settings, SharedModule* httpModule = nullptr);
  // Stops the thread promptly; running transfers are dropped without a result.
  ~HttpWorker();
  HttpWorker(const HttpWorker&) = delete;
  HttpWorker& operator=(const HttpWorker&) = delete;

  // Every submitted job yields exactly one HttpFinished, a cancelled one included, unless the
  // worker is destroyed first.
  void Submit(HttpJob job);
  // Drops the transfer of `id`; it finishes as the network error "cancelled". Unknown or already
  // finished ids are ignored.
  void Cancel(std::uint64_t id);
  // Results finished since the last call, in the order they finished.
  std::vector<HttpFinished> TakeFinished();

  // One running transfer; defined and used only in HttpWorker.cpp.
  struct Transfer;

 private:
  // On the thread: loads libcurl; false (and every job failed) when it cannot.
  bool Start(SharedModule& module);
  void Run();
  void Wake();
  void StartTransfer(HttpJob job);
  void CompleteTransfer(Transfer& transfer, int curlCode);
  void RemoveTransfer(std::uint64_t id);
  void Post(std::uint64_t id, HttpResult result);

  const HttpSettings settings_;
  std::mutex mutex_;  // guards what follows up to active_ (the handles: while the thread sets them)
  const CurlApi* curl_ = nullptr;
  void* multi_ = nullptr;  // CURLM*, used by the worker thread only (wakeup aside)
  bool unavailable_ = false;  // no libcurl: every job fails at once
  std::vector<HttpJob> submitted_;
  std::unordered_set<std::uint64_t> cancelled_;
  std::vector<HttpFinished> finished_;

  std::atomic<bool> stop_{false};
  std::unordered_map<std::uint64_t, std::unique_ptr<Transfer>> active_;  // worker thread only
  std::thread thread_;
};

}  // namespace qb
