#pragma once
// What became of an HTTP request: a body, an HTTP error status, or no answer at all.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qb {

struct HttpResult {
  enum class Kind {
    Ok,            // a 2xx answer; `body` holds it
    NetworkError,  // no usable answer: refused, DNS, TLS, time-out, too large, bad scheme, offline, cancelled
    HttpError,     // the server answered with a status outside 2xx; `body` holds its answer
  };

  Kind kind = Kind::NetworkError;
  // The final HTTP status after redirects; 0 for network errors.
  long status = 0;
  // The answer's bytes exactly as received (empty for network errors).
  std::string body;
  // The headers of the final answer (not of the redirects before it), in the order received:
  // names in lower case, values without the white space around them. At most kMaxHeaderBytes of
  // names and values are kept; headers past that are left out. Empty for network errors.
  std::vector<std::pair<std::string, std::string>> headers;
  static constexpr std::size_t kMaxHeaderBytes = 16 * 1024;
  // Empty for Ok; curl's message or ours ("offline", "body too large", "cancelled") for network
  // errors; "HTTP <status>" for HTTP errors.
  std::string error;

  bool IsOk() const { return kind == Kind::Ok; }
  bool IsNetworkError() const { return kind == Kind::NetworkError; }
  bool IsHttpError() const { return kind == Kind::HttpError; }

  // The value of the first header called `name` (in any case), or empty when there is none.
  std::string_view Header(std::string_view name) const;

  // The body viewed as raw bytes; valid while this result lives and is unchanged.
  std::span<const std::uint8_t> Bytes() const {
    return {reinterpret_cast<const std::uint8_t*>(body.data()), body.size()};
  }
};

}  // namespace qb
