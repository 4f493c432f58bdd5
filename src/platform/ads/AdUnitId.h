#pragma once
// The identifier forms our ad network accepts. An ad unit identifier names the publisher and one
// placement of theirs:
//   qbads-pub-<16 digits>/<10 digits>      e.g. qbads-pub-7305118264920473/4022915837
// A mediation partner's unit identifier is 32 lower-case hexadecimal digits. Anything else is
// refused by the network (a load then fails with an "invalid ad unit" message).
#include <string_view>

namespace qb {

// The fixed part every ad unit identifier of our network starts with.
inline constexpr std::string_view kAdNetworkPrefix = "qbads-pub-";

// Whether `id` is exactly prefix, 16 digits, '/', 10 digits.
bool IsAdUnitId(std::string_view id);
// Whether `id` is exactly 32 characters of 0-9 and a-f.
bool IsPartnerUnitId(std::string_view id);

}  // namespace qb
