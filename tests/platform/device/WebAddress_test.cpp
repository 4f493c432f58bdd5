#include "platform/device/WebAddress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/device/RecordingDevice.h"

namespace qb {
namespace {

std::string Printable(const std::string& s) { return QuoteForLog(s); }

// Addresses that must never reach the system opener.
std::vector<std::string> HostileAddresses() {
  std::vector<std::string> list = {
      // shell metacharacters where an address cannot hold them, or with the spaces a command needs
      "https://example.com/a b",
      "https://example.com/;rm -rf ~",
      "https://example.com;id",
      "https://example.com|id",
      "https://example.com/|id",
      "https://example.com&id",
      "https://example.com/ && touch pwned",
      "https://$(id).example.com/",
      "https://example.com/$(touch pwned)",
      "https://example.com/`id`",
      "https://`id`.example.com/",
      "https://example.com/>out",
      "https://example.com/<in",
      "https://example.com/\"quoted\"",
      "https://example.com/back\\slash",
      "https://example.com\\@evil.example/",
      "https://example.com/{a,b}",
      "https://example.com/^caret",
      // control characters and bytes outside ASCII
      "https://example.com/a\nb",
      "https://example.com/\r\nSet-Cookie:x=1",
      "https://example.com/\ttab",
      std::string("https://example.com/\0evil", 25),
      std::string("\0https://example.com/", 21),
      "https://example.com/\x7f",
      "https://example.com/\x1b[31m",
      "https://example.com/\xc2\x85",  // NEL, a control character in UTF-8
      "https://b\xc3\xbc" "cher.example/",
      "\nhttps://example.com/",
      " https://example.com/",
      "https://example.com/ ",
      "https://example.com\nhttps://evil.example/",
      // options for the opener
      "-https://example.com/",
      "--help",
      "-e https://example.com/",
      // other schemes, or none
      "file:///etc/passwd",
      "FILE:///etc/passwd",
      "javascript:alert(1)",
      "JavaScript://example.com/%0Aalert(1)",
      "data:text/html,<script>alert(1)</script>",
      "vbscript:msgbox(1)",
      "ftp://example.com/file",
      "smb://host/share",
      "mailto:player@example.com",
      "intent://scan/#Intent;scheme=zxing;end",
      "httpx://example.com/",
      "https ://example.com/",
      "http",
      "",
      "example.com",
      "//example.com/path",
      "https:/example.com",
      // no host, or a host that is not one
      "https://",
      "https:///path",
      "http://:80/",
      "https://?q=1",
      "https://#frag",
      "https://user:pass@example.com/",
      "https://example.com@evil.example/",
      "https://example..com/",
      "https://-example.com/",
      "https://example-.com/",
      "https://example.com./",
      "https://exa_mple.com/",
      "https://" + std::string(64, 'a') + ".com/",
      "https://[::1/",
      "https://[zz::1]/",
      "https://[]/",
      "https://[::1]x/",
      // ports
      "https://example.com:99999/",
      "https://example.com:0/",
      "https://example.com:/",
      "https://example.com:8o/",
      "https://example.com:80:80/",
      // malformed escapes and fragments
      "https://example.com/%zz",
      "https://example.com/%4",
      "https://example.com/%",
      "https://example.com/#a#b",
      // too long
      "https://example.com/" + std::string(kMaxWebAddressBytes, 'a'),
      "https://example.com/" + std::string(600, '\n'),
  };
  return list;
}

TEST(WebAddressTest, HostileAddressesAreRefused) {
  for (const auto& address : HostileAddresses()) {
    EXPECT_FALSE(ParseWebAddress(address).has_value()) << Printable(address);
  }
}

TEST(WebAddressTest, OrdinaryAddressesAreAccepted) {
  struct Case {
    std::string address;
    const char* scheme;
    const char* host;
    int port;
    const char* rest;
  };
  const std::string atLimit = "https://example.com/" + std::string(kMaxWebAddressBytes - 20, 'a');
  const Case cases[] = {
      {"http://example.com", "http", "example.com", 0, ""},
      {"https://example.com/", "https", "example.com", 0, "/"},
      {"HTTPS://Example.COM/Path", "https", "Example.COM", 0, "/Path"},
      {"HtTp://example.com:8080/a/b?c=d&e=f#top", "http", "example.com", 8080, "/a/b?c=d&e=f#top"},
      {"https://play.google.com/store/apps/details?id=com.quembly.game", "https", "play.google.com", 0,
       "/store/apps/details?id=com.quembly.game"},
      {"https://127.0.0.1:8443/x", "https", "127.0.0.1", 8443, "/x"},
      {"http://[::1]:8080/", "http", "[::1]", 8080, "/"},
      {"http://[2001:db8::7]", "http", "[2001:db8::7]", 0, ""},
      {"https://localhost", "https", "localhost", 0, ""},
      {"https://xn--bcher-kva.example/", "https", "xn--bcher-kva.example", 0, "/"},
      {"https://en.example.org/wiki/Hole_(game)", "https", "en.example.org", 0, "/wiki/Hole_(game)"},
      {"https://example.com/a%20b%C3%BC", "https", "example.com", 0, "/a%20b%C3%BC"},
      {"https://example.com/?q=a+b;c=d!*'(),$&e=@:/?", "https", "example.com", 0, "/?q=a+b;c=d!*'(),$&e=@:/?"},
      {"https://example.com:65535?only=query", "https", "example.com", 65535, "?only=query"},
      {"https://example.com#only-fragment", "https", "example.com", 0, "#only-fragment"},
      {atLimit, "https", "example.com", 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address.substr(0, 80));
    auto parsed = ParseWebAddress(c.address);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->scheme, c.scheme);
    EXPECT_EQ(parsed->host, c.host);
    EXPECT_EQ(parsed->port, c.port);
    if (c.rest) {
      EXPECT_EQ(parsed->rest, c.rest);
    }
  }
  EXPECT_EQ(atLimit.size(), kMaxWebAddressBytes);
  EXPECT_FALSE(IsOpenableWebAddress(atLimit + "a"));
}

TEST(WebAddressTest, RefusalsAreLoggedOnOneSafeLine) {
  LogCapture log;
  RecordingDevice device;
  for (const auto& address : HostileAddresses()) {
    EXPECT_FALSE(device.OpenAddress(address)) << Printable(address);
  }
  EXPECT_TRUE(device.openedAddresses().empty());
  auto lines = log.Lines();
  int refusals = 0;
  for (const auto& line : lines) {
    if (line.text.find("refused to open") == std::string::npos) continue;
    ++refusals;
    EXPECT_EQ(line.level, LogLevel::Error);
    EXPECT_LT(line.text.size(), 260u);
    for (char c : line.text) {
      EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f)
          << Printable(line.text);
    }
  }
  EXPECT_EQ(refusals, static_cast<int>(HostileAddresses().size()));
}

TEST(WebAddressTest, QuoteForLogEscapesAndCuts) {
  EXPECT_EQ(QuoteForLog("a\nb\"c\\"), "\"a\\x0ab\\x22c\\x5c\"");
  EXPECT_EQ(QuoteForLog(std::string("x\0y", 3)), "\"x\\x00y\"");
  EXPECT_EQ(QuoteForLog(std::string(200, 'z')), "\"" + std::string(160, 'z') + "\"...");
  EXPECT_EQ(QuoteForLog(std::string(200, '\n')).size(), 1 + 160 + 1 + 3);
}

}  // namespace
}  // namespace qb
