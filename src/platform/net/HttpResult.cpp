/*
 * Finds a header by linear scan; the returned view points into this result's own strings.
 */
#include "platform/net/HttpResult.h"

#include <cctype>

namespace qb {

std::string_view HttpResult::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < key.size() && same; ++i)
      same = key[i] == std::tolower(static_cast<unsigned char>(name[i]));
    if (same) return value;
  }
  return {};
}

}  // namespace qb
