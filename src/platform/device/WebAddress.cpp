/*
 * Splits an http or https address into scheme, host, port and rest, and quotes arbitrary text for
 * the log. ParseWebAddress first limits the length and the bytes, then cuts the text at its
 * separators and hands each piece to a small checker. The first piece that fails ends the parse
 * with nothing; apart from lowering the scheme's case, no input is repaired. The helpers work on
 * ASCII and do not depend on the locale.
 */
#include "platform/device/WebAddress.h"

#include <cstdio>

namespace qb {
namespace {

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// A character allowed in path, query or fragment without escaping: unreserved, sub-delims,
// ':', '@', '/', '?'.
bool IsPathChar(char c) {
  if (IsAlpha(c) || IsDigit(c)) return true;
  switch (c) {
    case '-':
    case '.':
    case '_':
    case '~':
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
    case ':':
    case '@':
    case '/':
    case '?':
      return true;
    default:
      return false;
  }
}

bool IsDnsName(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = host.find('.', start);
    // Without a further dot, npos makes substr take everything to the end. "a.bc" gives "a" and
    // then "bc", while "a." gives an empty last label and is refused.
    std::string_view label = host.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (char c : label) {
      if (!IsAlpha(c) && !IsDigit(c) && c != '-') return false;
    }
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

bool IsIpv6Literal(std::string_view inside) {
  // The shortest literal that passes is "::"; text without a colon, such as "1234", does not.
  if (inside.size() < 2 || inside.find(':') == std::string_view::npos) return false;
  for (char c : inside) {
    if (!IsHex(c) && c != ':' && c != '.') return false;
  }
  return true;
}

bool ParsePort(std::string_view digits, int& port) {
  // Five digits at most keep the value within 99999, so the sum cannot overflow before the range
  // check. Leading zeros are fine: "00080" gives 80.
  if (digits.empty() || digits.size() > 5) return false;
  int value = 0;
  for (char c : digits) {
    if (!IsDigit(c)) return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return false;
  port = value;
  return true;
}

bool IsValidRest(std::string_view rest) {
  bool inFragment = false;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (c == '%') {
      // Both hex digits must lie inside the text. In "/%41" the sign is at index 1 and the last
      // digit at 3, below the size of 4; "/%4" is refused.
      if (i + 2 >= rest.size() || !IsHex(rest[i + 1]) || !IsHex(rest[i + 2])) return false;
      i += 2;
    } else if (c == '#') {
      // The first '#' opens the fragment, and a second one may not appear inside it unescaped.
      if (inFragment) return false;
      inFragment = true;
    } else if (!IsPathChar(c)) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<WebAddress> ParseWebAddress(std::string_view text) {
  if (text.empty() || text.size() > kMaxWebAddressBytes || text.front() == '-') return std::nullopt;
  for (char c : text) {
    // char may be signed, which would make bytes from 0x80 up negative, so the range is tested on
    // the unsigned value. Spaces, control characters and non-ASCII bytes all end the parse here.
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7f) return std::nullopt;
  }

  std::size_t sep = text.find("://");
  if (sep == std::string_view::npos) return std::nullopt;
  WebAddress out;
  out.scheme = Lower(text.substr(0, sep));
  if (out.scheme != "http" && out.scheme != "https") return std::nullopt;

  std::string_view afterScheme = text.substr(sep + 3);
  // The authority ends at whichever separator comes first, so a query may follow the host
  // directly: "a.b?x" splits into "a.b" and "?x".
  std::size_t authorityEnd = afterScheme.find_first_of("/?#");
  std::string_view authority = afterScheme.substr(0, authorityEnd);
  std::string_view rest =
      authorityEnd == std::string_view::npos ? std::string_view{} : afterScheme.substr(authorityEnd);
  // Text before an '@' is user information and not the host contacted, so such addresses are
  // refused.
  if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;

  std::string_view host;
  std::string_view portText;
  bool hasPort = false;
  if (authority.front() == '[') {
    std::size_t close = authority.find(']');
    if (close == std::string_view::npos || !IsIpv6Literal(authority.substr(1, close - 1))) {
      return std::nullopt;
    }
    // The brackets stay part of the host: "[::1]:8080" gives the host "[::1]" and the port text
    // "8080".
    host = authority.substr(0, close + 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      hasPort = true;
      portText = after.substr(1);
    }
  } else {
    std::size_t colon = authority.find(':');
    host = authority.substr(0, colon);
    if (colon != std::string_view::npos) {
      // Kept apart from the text so that "host:" with an empty port is refused, while "host"
      // leaves out.port at its default.
      hasPort = true;
      portText = authority.substr(colon + 1);
    }
    if (!IsDnsName(host)) return std::nullopt;
  }
  if (hasPort && !ParsePort(portText, out.port)) return std::nullopt;
  if (!IsValidRest(rest)) return std::nullopt;

  out.host = std::string(host);
  out.rest = std::string(rest);
  return out;
}

std::string QuoteForLog(std::string_view text) {
  constexpr std::size_t kMax = 160;  // characters between the quotes
  std::string out = "\"";
  bool cut = false;
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    // Room for the longest piece, a backslash, 'x' and two hex digits, plus the terminator. A zero
    // byte is escaped too, so the length below is never 0.
    char piece[5] = {c, '\0'};
    if (u < 0x20 || u >= 0x7f || c == '"' || c == '\\') std::snprintf(piece, sizeof piece, "\\x%02x", u);
    std::size_t n = std::char_traits<char>::length(piece);
    // The opening quote is not counted. A piece goes in whole or not at all, so an escape is never
    // split: after 158 characters a four-character escape would make 162, and the text is cut
    // there.
    if (out.size() - 1 + n > kMax) {
      cut = true;
      break;
    }
    out.append(piece, n);
  }
  out += '"';
  // The dots stand outside the closing quote, so they cannot be mistaken for part of the text.
  if (cut) out += "...";
  return out;
}

}  // namespace qb
