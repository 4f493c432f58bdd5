#pragma once
// The addresses the game may hand to the system's browser or store: absolute http or https
// addresses, checked by our own small parser before anything else sees them.
#include <optional>
#include <string>
#include <string_view>

namespace qb {

struct WebAddress {
  std::string scheme;  // "http" or "https", lower case
  std::string host;    // as written; an IPv6 literal keeps its brackets
  int port = 0;        // 0 when the address names none
  std::string rest;    // path, query and fragment as written; may be empty
};

// The longest address accepted, in bytes.
inline constexpr std::size_t kMaxWebAddressBytes = 2048;

// Accepts "http://" or "https://" (scheme in any case), a host, an optional port and an optional
// path, query and fragment, at most kMaxWebAddressBytes bytes. Refuses:
// - any byte that is a control character, a space, DEL or outside ASCII (encode those as %XX);
// - user names or passwords before the host ("https://a@b"), which only serve to mislead;
// - a host that is not a DNS name (letters, digits, '-', dot-separated labels), an IPv4 address
//   or a bracketed IPv6 literal; a port outside 1..65535;
// - characters outside those an address may hold (RFC 3986): no quotes, '<', '>', '\', '^', '`',
//   '{', '|', '}', no '%' without two hex digits, one '#' at most.
// Characters that mean something to a shell but are legal in an address (& ; $ ( ) ' ! * +) are
// kept: the address always travels as one argument, never through a shell.
std::optional<WebAddress> ParseWebAddress(std::string_view text);

inline bool IsOpenableWebAddress(std::string_view text) { return ParseWebAddress(text).has_value(); }

// A refused address made safe for one log line: quoted, with control and non-ASCII bytes, quotes
// and backslashes as \xNN, and cut (marked "...") past 160 characters.
std::string QuoteForLog(std::string_view text);

}  // namespace qb
