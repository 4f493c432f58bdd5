#pragma once
// The HTTP Retry-After header: either a number of seconds or an HTTP date
// ("Sun, 06 Nov 1994 08:49:37 GMT"). Used to learn how long the configuration server wants us to
// stay away after it answered 429.
#include <chrono>
#include <optional>
#include <string_view>

namespace qb {

// The time the server named, or nullopt for a value of neither form. A number of seconds is held to
// at most `longest` (a server cannot lock the game out for years); a date in the past reads as now.
std::optional<std::chrono::system_clock::time_point> ParseRetryAfter(
    std::string_view value, std::chrono::system_clock::time_point now,
    std::chrono::seconds longest = std::chrono::hours(24 * 7));

}  // namespace qb
