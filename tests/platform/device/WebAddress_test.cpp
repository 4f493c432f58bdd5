#include "platform/device/WebAddress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostileAddresses.h"
#include "platform/device/RecordingDevice.h"
#include "platform/log/Log.h"

namespace qb {
namespace {

std::string Printable(const std::string& s) { return QuoteForLog(s); }

TEST(WebAddressTest, HostileAddressesAreRefused) {
  for (const auto& address : test::HostileAddresses()) {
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
  for (const auto& address : test::HostileAddresses()) {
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
  EXPECT_EQ(refusals, static_cast<int>(test::HostileAddresses().size()));
}

TEST(WebAddressTest, QuoteForLogEscapesAndCuts) {
  EXPECT_EQ(QuoteForLog("a\nb\"c\\"), "\"a\\x0ab\\x22c\\x5c\"");
  EXPECT_EQ(QuoteForLog(std::string("x\0y", 3)), "\"x\\x00y\"");
  EXPECT_EQ(QuoteForLog(std::string(200, 'z')), "\"" + std::string(160, 'z') + "\"...");
  EXPECT_EQ(QuoteForLog(std::string(200, '\n')).size(), 1 + 160 + 1 + 3);
}

}  // namespace
}  // namespace qb
