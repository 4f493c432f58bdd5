// Feeds arbitrary text to the address check that stands between a downloaded link (a cross-promotion
// reply, a remote configuration value) and the system's browser. What it accepts is an http(s)
// address with no control character, space or non-ASCII byte, no user part, and parts that put
// back together give the text; what it logs of any text is one quoted, printable line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSeeds.h"
#include "platform/device/WebAddress.h"

using quembly::fuzz::Expect;

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (Lower(text[i]) != Lower(prefix[i])) return false;
  return true;
}

std::vector<quembly::fuzz::Seed> MakeSeeds() {
  return {
      {"store_page", "https://play.google.com/store/apps/details?id=com.example.quembly&hl=en"},
      {"local_port", "http://127.0.0.1:8080/promo/banner.png"},
      {"ipv6", "https://[::1]:443/a/b?c=d#frag"},
      {"upper_scheme", "HTTPS://Example.COM"},
      {"escapes", "https://example.com/a%20b/%C3%A9?q=%7e&x=(1)!*'$;+,"},
      {"user_part", "https://trusted.example@evil.example/"},
      {"javascript", "javascript:alert(1)"},
      {"file", "file:///etc/passwd"},
      {"bad_escape", "https://example.com/%zz"},
      {"two_fragments", "https://example.com/#a#b"},
      {"space", "https://example.com/a b"},
      {"newline", "https://example.com/\nrm -rf ~"},
      {"dash_option", "-https://example.com"},
      {"port_zero", "http://example.com:0/"},
      {"port_big", "http://example.com:65536/"},
      {"label_dash", "http://-bad-.example/"},
      {"non_ascii", "https://ex\xc3\xa4mple.com/"},
  };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  quembly::fuzz::WriteSeedsIfAsked(*argc, *argv, MakeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const std::string logged = qb::QuoteForLog(text);
  Expect(logged.size() >= 2 && logged.front() == '"', "a logged address is not quoted");
  Expect(logged.size() <= 2 + 160 + 3, "a logged address is longer than one short line");
  for (std::size_t i = 0; i < logged.size(); ++i) {
    const auto u = static_cast<unsigned char>(logged[i]);
    Expect(u >= 0x20 && u < 0x7f, "a logged address holds an unprintable byte");
    // Inside the quotes a quote or a backslash only ever appears escaped, as \x22 or \x5c.
    if (i > 0 && (logged[i] == '"' || logged[i] == '\\')) {
      const bool closing = logged[i] == '"' && (i + 1 == logged.size() || logged.compare(i + 1, 3, "...") == 0);
      const bool escape = logged[i] == '\\' && logged.compare(i + 1, 1, "x") == 0;
      Expect(closing || escape, "a logged address lets a quote or a backslash through");
    }
  }

  const auto address = qb::ParseWebAddress(text);
  Expect(address.has_value() == qb::IsOpenableWebAddress(text), "the two checks disagree");
  if (!address) return 0;

  Expect(text.size() <= qb::kMaxWebAddressBytes, "an overlong address is accepted");
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    Expect(u > 0x20 && u < 0x7f, "an accepted address holds a control character, a space or a non-ASCII byte");
  }
  Expect(StartsWithNoCase(text, "http://") || StartsWithNoCase(text, "https://"),
         "an accepted address does not start with http:// or https://");
  Expect(address->scheme == "http" || address->scheme == "https", "the scheme is not lower-case http or https");
  Expect(StartsWithNoCase(text, address->scheme + "://"), "the scheme is not the one written");
  Expect(!address->host.empty(), "an accepted address has no host");
  Expect(address->port >= 0 && address->port <= 65535, "the port is out of range");
  Expect(address->rest.empty() || address->rest.front() == '/' || address->rest.front() == '?' ||
             address->rest.front() == '#',
         "the path does not start at a separator");

  // The parts put back together give the text (the port as written, leading zeros and all).
  const std::string_view afterScheme = text.substr(address->scheme.size() + 3);
  Expect(address->host.size() + address->rest.size() <= afterScheme.size(), "host and path overlap");
  Expect(afterScheme.substr(0, address->host.size()) == address->host, "the host is not the one written");
  Expect(text.ends_with(address->rest), "the path is not the one written");
  const std::string_view between =
      afterScheme.substr(address->host.size(), afterScheme.size() - address->host.size() - address->rest.size());
  if (address->port == 0) {
    Expect(between.empty(), "text between host and path that is not a port");
  } else {
    Expect(between.size() >= 2 && between.front() == ':', "a port without its colon");
    Expect(between.find_first_not_of("0123456789", 1) == std::string_view::npos, "a port that is not digits");
    Expect(std::stoi(std::string(between.substr(1))) == address->port, "the port is not the one written");
  }
  // Nothing before the host can carry a user or password.
  Expect(afterScheme.substr(0, afterScheme.size() - address->rest.size()).find('@') == std::string_view::npos,
         "an accepted address names a user");
  return 0;
}
