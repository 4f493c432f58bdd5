#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/remoteconfig/BoundedJson.h"
#include "platform/remoteconfig/RetryAfter.h"

using namespace qb;

TEST(BoundedJson, NestingIsCountedOutsideStringsOnly) {
  struct Case {
    const char* text;
    int depth;
  };
  const Case cases[] = {
      {"{}", 1},
      {"[[[]]]", 3},
      {R"({"a":[{"b":[]}]})", 4},
      {R"({"a":"[[[[{{{{"})", 1},  // brackets in a string
      {R"({"a":"\"[[[["})", 1},    // an escaped quote does not end the string
      {R"({"a":"\\"}[[)", 2},      // an escaped backslash does: the brackets after count
      {"]]]]{", 1},                // stray closers never go below zero
      {"42", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(JsonNestingDepth(c.text), c.depth) << c.text;
}

TEST(BoundedJson, RefusesWhatIsTooDeepTooLargeOrNotJson) {
  std::string deep(65, '[');
  deep += std::string(65, ']');
  std::string fine(64, '[');
  fine += std::string(64, ']');
  std::string error;
  EXPECT_FALSE(ParseBoundedJson(deep, &error));
  EXPECT_NE(error.find("deeper than 64"), std::string::npos) << error;
  EXPECT_TRUE(ParseBoundedJson(fine));

  // A million levels are turned away by the scan, long before a parser could recurse into them.
  std::string hostile(1'000'000, '[');
  EXPECT_FALSE(ParseBoundedJson(hostile, &error));

  JsonLimits small;
  small.maxBytes = 10;
  EXPECT_FALSE(ParseBoundedJson(R"({"key":"value"})", &error, small));
  EXPECT_NE(error.find("more than the 10"), std::string::npos) << error;

  for (const char* bad : {"", "{", "{\"a\":}", "not json", "{\"a\":1} trailing"}) {
    EXPECT_FALSE(ParseBoundedJson(bad, &error)) << bad;
    EXPECT_EQ(error, "the document is not JSON") << bad;
  }

  // A NUL ends the parser's reading early: what follows it must not slip through unread.
  for (std::string_view withNul : {std::string_view("0\0[", 3), std::string_view("{\"a\":1}\0junk", 12)}) {
    EXPECT_FALSE(ParseBoundedJson(withNul, &error)) << withNul.size();
    EXPECT_EQ(error, "the document holds a NUL byte");
  }
}

TEST(BoundedJson, MembersReadAsTheirTextForm) {
  auto doc = ParseBoundedJson(R"({"s":"native","n":10,"f":1.5,"b":true,"z":null,"a":[1,"x"],"o":{"k":2}})");
  ASSERT_TRUE(doc);
  EXPECT_EQ(JsonText((*doc)["s"]), "native");
  EXPECT_EQ(JsonText((*doc)["n"]), "10");
  EXPECT_EQ(JsonText((*doc)["f"]), "1.5");
  EXPECT_EQ(JsonText((*doc)["b"]), "true");
  EXPECT_EQ(JsonText((*doc)["z"]), "null");
  EXPECT_EQ(JsonText((*doc)["a"]), R"([1,"x"])");
  EXPECT_EQ(JsonText((*doc)["o"]), R"({"k":2})");
}

TEST(RetryAfter, SecondsOrAnHttpDate) {
  using namespace std::chrono;
  const system_clock::time_point now = system_clock::from_time_t(1'700'000'000);  // 2023-11-14 22:13:20 UTC
  struct Case {
    const char* value;
    std::optional<long long> secondsFromNow;
  };
  const Case cases[] = {
      {"120", 120},
      {"  7 ", 7},
      {"0", 0},
      {"Tue, 14 Nov 2023 22:15:00 GMT", 100},
      {"Mon, 01 Jan 2001 00:00:00 GMT", 0},           // in the past: now
      {"99999999999999999999999999", 7 * 24 * 3600},  // held to a week
      {"Sat, 01 Jan 2050 00:00:00 GMT", 7 * 24 * 3600},
      {"Fri, 31 Dec 9999 23:59:59 GMT", 7 * 24 * 3600},  // past what the clock's nanoseconds hold
      {"-5", std::nullopt},
      {"soon", std::nullopt},
      {"", std::nullopt},
      {"Tue, 14 Nov 2023 22:15:00", std::nullopt},  // no zone
  };
  for (const Case& c : cases) {
    auto at = ParseRetryAfter(c.value, now);
    ASSERT_EQ(at.has_value(), c.secondsFromNow.has_value()) << c.value;
    if (at) {
      EXPECT_EQ(duration_cast<seconds>(*at - now).count(), *c.secondsFromNow) << c.value;
    }
  }
}
