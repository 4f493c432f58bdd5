/*
 * Ends a request by delivery or by cancelling; both go through Finish, which stores the result
 * before any completion runs.
 */
#include "platform/net/HttpRequest.h"

#include <utility>

#include "platform/net/HttpWorker.h"

namespace qb {

HttpRequest::HttpRequest(HttpMethod method, std::string url) : method_(method), url_(std::move(url)) {}

void HttpRequest::SetCompletion(Completion onDone) {
  if (done_) {
    if (onDone) onDone(*this);
    return;
  }
  onDone_ = std::move(onDone);
}

void HttpRequest::Cancel() {
  if (done_) return;
  if (auto worker = worker_.lock()) worker->Cancel(id_);
  HttpResult r;
  r.kind = HttpResult::Kind::NetworkError;
  r.error = "cancelled";
  Finish(std::move(r), false);
}

void HttpRequest::Finish(HttpResult result, bool runCompletion) {
  done_ = true;
  result_ = std::move(result);
  // Moved into a local, so a completion that captures its own request gives up that reference once
  // it has run.
  Completion onDone = std::move(onDone_);
  onDone_ = nullptr;
  if (runCompletion && onDone) onDone(*this);
}

}  // namespace qb
