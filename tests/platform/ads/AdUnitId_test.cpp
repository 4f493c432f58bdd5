#include <gtest/gtest.h>

#include "platform/ads/AdSize.h"
#include "platform/ads/AdUnitId.h"

using namespace qb;

TEST(AdUnitId, AcceptsOnlyTheNetworksForm) {
  struct Case {
    const char* id;
    bool valid;
  };
  const Case cases[] = {
      {"qbads-pub-7305118264920473/4022915837", true},
      {"qbads-pub-0000000000000000/0000000000", true},
      {"qbads-pub-730511826492047/4022915837", false},    // 15-digit publisher
      {"qbads-pub-73051182649204731/4022915837", false},  // 17 digits
      {"qbads-pub-7305118264920473/402291583", false},    // 9-digit unit
      {"qbads-pub-7305118264920473/40229158377", false},  // 11 digits
      {"qbads-pub-7305118264920473-4022915837", false},   // no slash
      {"QBADS-pub-7305118264920473/4022915837", false},   // the prefix is exact
      {"xxads-pub-7305118264920473/4022915837", false},
      {"qbads-pub-73051182649a0473/4022915837", false},   // a letter among the digits
      {"qbads-pub-7305118264920473/4022915837 ", false},  // trailing space
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsAdUnitId(c.id), c.valid) << c.id;
}

TEST(AdUnitId, PartnerIdentifiersAre32LowerCaseHexDigits) {
  struct Case {
    const char* id;
    bool valid;
  };
  const Case cases[] = {
      {"0123456789abcdef0123456789abcdef", true},       {"0123456789ABCDEF0123456789abcdef", false},  // upper case
      {"0123456789abcdef0123456789abcde", false},                                                     // 31
      {"0123456789abcdef0123456789abcdef0", false},                                                   // 33
      {"0123456789abcdeg0123456789abcdef", false},                                                    // not hex
      {"qbads-pub-7305118264920473/4022915837", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPartnerUnitId(c.id), c.valid) << c.id;
}

TEST(AdSize, AnchoredAdaptiveBannerFollowsTheWidthWithinBounds) {
  struct Case {
    int widthDp, screenW, screenH;
    AdSize expected;
  };
  const Case cases[] = {
      {AdSize::FullWidth, 1080, 1920, {360, 54, true}},  // a portrait phone: the whole width
      {AdSize::FullWidth, 540, 960, {360, 54, true}},    // the same in fewer pixels
      {320, 1080, 1920, {320, 50, true}},                // never lower than 50
      {AdSize::FullWidth, 1920, 1080, {360, 40, true}},  // landscape: a fifth of the height
      {1000, 1080, 1920, {360, 54, true}},               // no wider than the screen
      {AdSize::FullWidth, 1080, 300, {360, 32, true}},   // a low screen gets a low strip
  };
  for (const Case& c : cases) {
    AdSize s = AdSize::AnchoredAdaptive(c.widthDp, c.screenW, c.screenH);
    EXPECT_EQ(s, c.expected) << c.widthDp << " on " << c.screenW << "x" << c.screenH << ": got " << s.width << "x"
                             << s.height;
  }
}
