#include "platform/remoteconfig/RetryAfter.h"

#include <cstring>
#include <ctime>
#include <string>

namespace qb {

std::optional<std::chrono::system_clock::time_point> ParseRetryAfter(std::string_view value,
                                                                     std::chrono::system_clock::time_point now,
                                                                     std::chrono::seconds longest) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
    value.remove_suffix(1);
  if (value.empty() || value.size() > 64) return std::nullopt;

  bool digits = true;
  for (char c : value) digits = digits && c >= '0' && c <= '9';
  if (digits) {
    long long seconds = 0;
    for (char c : value) {
      seconds = seconds * 10 + (c - '0');
      if (seconds > longest.count()) {
        seconds = longest.count();
        break;
      }
    }
    return now + std::chrono::seconds(seconds);
  }

  // An IMF-fixdate, the form HTTP dates are sent in.
  std::string text(value);
  std::tm tm{};
  const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &tm);
  if (!end || *end != '\0') return std::nullopt;
  std::time_t t = timegm(&tm);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  // Compared in whole seconds before any conversion: a date centuries ahead does not fit the
  // clock's nanoseconds, and would overflow on the way to a time_point.
  const long long nowSeconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  const long long ahead = static_cast<long long>(t) - nowSeconds;
  if (ahead <= 0) return now;
  if (ahead > longest.count()) return now + longest;
  return now + std::chrono::seconds(ahead);
}

}  // namespace qb
