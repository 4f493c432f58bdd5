#pragma once
// JSON from outside (server replies, remote values) parsed within limits: a document larger than
// `maxBytes`, or nested deeper than `maxDepth` arrays and objects, is refused before the parser
// sees it, so a hostile reply costs neither the stack nor the heap. Never throws.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qb {

struct JsonLimits {
  std::size_t maxBytes = 16u * 1024u * 1024u;  // default: 16 MiB, the HTTP client's own cap
  int maxDepth = 64;                           // default: 64 levels of arrays and objects
};

// The deepest nesting of arrays and objects in `text`, brackets inside strings not counted. Stops
// counting (and returns a value above `stopAbove`) as soon as that depth is passed.
int JsonNestingDepth(std::string_view text, int stopAbove = 1 << 30);

// The parsed document, or nullopt with `error` (when given) saying why not.
std::optional<nlohmann::json> ParseBoundedJson(std::string_view text, std::string* error = nullptr,
                                               const JsonLimits& limits = {});

// A member's text form: a string as it is, anything else as compact JSON ("10", "true", "[1]").
std::string JsonText(const nlohmann::json& value);

}  // namespace qb
