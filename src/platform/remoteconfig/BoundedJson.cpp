/*
 * Refuses oversized or too deeply nested JSON before parsing it, and turns parsed values into
 * text. The checks run from the cheapest on: size, NUL bytes, a flat scan for depth, and only then
 * the parser.
 */
#include "platform/remoteconfig/BoundedJson.h"

namespace qb {

int JsonNestingDepth(std::string_view text, int stopAbove) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  // One pass without recursion, so deep input uses no stack. Brackets are only counted, not
  // matched: "[}" is left for the parser to refuse.
  for (char c : text) {
    if (inString) {
      // The character after a backslash is skipped, so an escaped quote does not end the string.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > deepest) {
          deepest = depth;
          if (deepest > stopAbove) return deepest;
        }
        break;
      case ']':
      case '}':
        // Stray closers must not push the count below zero, where they would hide later nesting.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

std::optional<nlohmann::json> ParseBoundedJson(std::string_view text, std::string* error, const JsonLimits& limits) {
  auto fail = [error](std::string why) -> std::optional<nlohmann::json> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (text.size() > limits.maxBytes)
    return fail("the document has " + std::to_string(text.size()) + " bytes, more than the " +
                std::to_string(limits.maxBytes) + " allowed");
  // The parser stops at a NUL as at the end of the text, so whatever follows one would be let
  // through unread; JSON text never holds a raw NUL.
  if (text.find('\0') != std::string_view::npos) return fail("the document holds a NUL byte");
  // With the limit as stopAbove the scan ends at level 65 of a 64-level limit; exactly 64 passes.
  if (JsonNestingDepth(text, limits.maxDepth) > limits.maxDepth)
    return fail("the document is nested deeper than " + std::to_string(limits.maxDepth) + " levels");
  nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return fail("the document is not JSON");
  return doc;
}

std::string JsonText(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  // Invalid UTF-8 is replaced, because dump's default handling throws on it.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace qb
