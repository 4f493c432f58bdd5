/*
 * Checks an identifier's length before its characters, so the fixed offsets used afterwards stay
 * inside the string.
 */
#include "platform/ads/AdUnitId.h"

namespace qb {
namespace {

// True for an empty view as well; the length check in IsAdUnitId keeps that from mattering.
bool AllDigits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

bool IsAdUnitId(std::string_view id) {
  constexpr std::size_t kPublisherDigits = 16, kUnitDigits = 10;
  // 10 + 16 + 1 + 10 = 37 characters.
  if (id.size() != kAdNetworkPrefix.size() + kPublisherDigits + 1 + kUnitDigits) return false;
  if (id.substr(0, kAdNetworkPrefix.size()) != kAdNetworkPrefix) return false;
  id.remove_prefix(kAdNetworkPrefix.size());
  return AllDigits(id.substr(0, kPublisherDigits)) && id[kPublisherDigits] == '/' &&
         AllDigits(id.substr(kPublisherDigits + 1));
}

bool IsPartnerUnitId(std::string_view id) {
  if (id.size() != 32) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace qb
