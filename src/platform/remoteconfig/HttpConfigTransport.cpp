#include <memory>
#include <utility>

#include "platform/net/HttpClient.h"
#include "platform/remoteconfig/ConfigTransport.h"

namespace qb {
namespace {

// The Retry-After value is a number or a date: anything longer than this is neither.
constexpr std::size_t kRetryAfterChars = 128;

class HttpConfigTransport final : public ConfigTransport {
 public:
  explicit HttpConfigTransport(HttpSettings settings) : client_(std::move(settings)) {}

  void Get(const std::string& url, std::function<void(ConfigResponse)> done) override {
    client_.Get(url, [done = std::move(done)](const HttpRequest& request) {
      const HttpResult& result = request.result();
      ConfigResponse r;
      r.kind = result.IsOk()          ? ConfigResponse::Kind::Ok
               : result.IsHttpError() ? ConfigResponse::Kind::HttpError
                                      : ConfigResponse::Kind::NetworkError;
      r.status = result.status;
      r.body = result.body;
      r.retryAfter = std::string(result.Header("retry-after").substr(0, kRetryAfterChars));
      r.error = result.error;
      if (done) done(std::move(r));
    });
  }

  void Poll() override { client_.Poll(); }

 private:
  HttpClient client_;  // destroyed with the transport: running transfers end without a call
};

}  // namespace

std::unique_ptr<ConfigTransport> MakeHttpConfigTransport(HttpSettings settings) {
  return std::make_unique<HttpConfigTransport>(std::move(settings));
}

}  // namespace qb
