/*
 * Checks how command line arguments become an Options value, and how that value then picks the
 * data folder and overrides the game's service addresses. ParseCommandLine takes the arguments
 * without the program name and returns the options with an error text, which is empty on success.
 * Tests of good input therefore assert the empty error before they read any option, while tests of
 * bad input look for a telling part of the message. The help text is held against the parser as
 * well, and no game is started here.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/GameApp.h"
#include "app/Options.h"
#include "common/GameSettings.h"

using quembly::Options;
using quembly::ParseCommandLine;

TEST(CommandLine, UnderstandsEveryFlag) {
  auto r = ParseCommandLine({"--headless", "--frames", "120", "--data-dir", "/tmp/q", "--seed", "42", "--size",
                             "720x1280", "--screenshot", "out.png", "--at-frame", "7", "--offline"});
  ASSERT_EQ(r.error, "");
  const Options& o = r.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 120);
  EXPECT_EQ(o.dataDir, "/tmp/q");
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.width, 720);
  EXPECT_EQ(o.height, 1280);
  EXPECT_EQ(o.screenshot, "out.png");
  EXPECT_EQ(o.atFrame, 7);
  EXPECT_TRUE(o.offline);
}

TEST(CommandLine, RefusesWhatItCannotUse) {
  struct Case {
    std::vector<std::string> args;
    const char* errorPart;
  };
  // The seed 4294967296 is 2 to the 32nd, one more than 32 unsigned bits hold. The size 10x10 is
  // well formed yet refused, with the same message as a malformed one. An empty folder name counts
  // as a value given but not usable, unlike a missing value.
  const Case cases[] = {
      {{"--frames"}, "needs a value"},       {{"--frames", "-3"}, "whole number"},
      {{"--frames", "12x"}, "whole number"}, {{"--seed", "4294967296"}, "--seed"},
      {{"--seed", "abc"}, "--seed"},         {{"--size", "540"}, "WIDTHxHEIGHT"},
      {{"--size", "10x10"}, "WIDTHxHEIGHT"}, {{"--data-dir", ""}, "needs a folder"},
      {{"--fly"}, "unknown option"},
  };
  for (const Case& c : cases) {
    auto r = ParseCommandLine(c.args);
    // Only a part of the message is matched, so its wording can change around that part. An
    // argument wrongly accepted fails too, because nothing is found in an empty error.
    EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << c.args[0] << ": " << r.error;
  }
}

TEST(CommandLine, HelpListsTheFlags) {
  std::string usage = quembly::UsageText();
  for (const char* flag : {"--headless",      "--frames",
                           "--data-dir",      "--seed",
                           "--size",          "--screenshot",
                           "--at-frame",      "--offline",
                           "--memory-mb",     "--level-url",
                           "--promo-url",     "--config-url",
                           "--probe-url",     "--store-url",
                           "--ca-file",       "--ads",
                           "--ad-load-ms",    "--ad-length-s",
                           "--reminders",     "--show-due-reminders",
                           "--autoplay",      "--autoplay-no-steer",
                           "--level",         "--validate",
                           "--levels",        "--generated",
                           "--after-seconds", "--write-icon",
                           "--icon-size",     "--help",
                           "--version"})
    EXPECT_NE(usage.find(std::string("  ") + flag + " "), std::string::npos) << flag;
  // And every flag the help lists is one the command line takes.
  std::size_t at = 0;
  // Each match starts at a line break followed by two spaces, so at + 3 is the flag's first dash.
  // For a match at 10 on a line listing --size, start is 13 and end is 19, which cuts out exactly
  // the six characters of the flag. Moving on to end keeps the search from finding the same line
  // again.
  while ((at = usage.find("\n  --", at)) != std::string::npos) {
    std::size_t start = at + 3, end = usage.find_first_of(" \n", start);
    std::string flag = usage.substr(start, end - start);
    at = end;
    auto r = ParseCommandLine({flag});
    // The flag is passed without a value, so a complaint about the missing value is fine here;
    // only an unknown option is a failure.
    EXPECT_EQ(r.error.find("unknown option"), std::string::npos) << flag;
  }
}

TEST(CommandLine, AutopilotValidatorAndDesktopFlags) {
  auto r = ParseCommandLine({"--autoplay", "5", "--autoplay-no-steer", "--level", "12", "--validate", "--levels", "3-9",
                             "--generated", "2", "--screenshot", "w.png", "--after-seconds", "2.5", "--write-icon",
                             "icon.png", "--icon-size", "48"});
  ASSERT_EQ(r.error, "");
  const Options& o = r.options;
  EXPECT_EQ(o.autoplay, 5);
  EXPECT_FALSE(o.autoplaySteer);
  EXPECT_EQ(o.startLevel, 12);
  EXPECT_TRUE(o.validate);
  EXPECT_EQ(o.levelsFrom, 3);
  EXPECT_EQ(o.levelsTo, 9);
  EXPECT_EQ(o.generated, 2);
  EXPECT_DOUBLE_EQ(o.afterSeconds, 2.5);
  EXPECT_EQ(o.writeIcon, "icon.png");
  EXPECT_EQ(o.iconSize, 48);
  // One level is a range of one; left out, the validator plays every shipped level.
  auto one = ParseCommandLine({"--levels", "7"});
  ASSERT_EQ(one.error, "");
  EXPECT_EQ(one.options.levelsFrom, 7);
  EXPECT_EQ(one.options.levelsTo, 7);
  Options defaults = ParseCommandLine({}).options;
  EXPECT_EQ(defaults.autoplay, 0);
  EXPECT_TRUE(defaults.autoplaySteer);
  // A last level of -1 stands for no range given, and a negative time for no time given. The
  // command line refuses negative seconds, so a user cannot enter that marker by hand.
  EXPECT_EQ(defaults.levelsTo, -1);
  EXPECT_LT(defaults.afterSeconds, 0);

  struct Case {
    std::vector<std::string> args;
    const char* errorPart;
  };
  // Ranges must run upwards, begin at 1 or later and have both ends once a dash is written: 9-3,
  // 0-3 and 1- each break one of these rules.
  const Case cases[] = {
      {{"--autoplay", "0"}, "from 1"},          {{"--autoplay", "x"}, "whole number"},
      {{"--level", "-1"}, "whole number"},      {{"--levels", "9-3"}, "range of levels"},
      {{"--levels", "0-3"}, "range of levels"}, {{"--levels", "1-"}, "range of levels"},
      {{"--generated", "-2"}, "whole number"},  {{"--after-seconds", "-1"}, "seconds"},
      {{"--icon-size", "8"}, "from 16"},        {{"--write-icon", ""}, "needs a file"},
  };
  for (const Case& c : cases) {
    auto bad = ParseCommandLine(c.args);
    EXPECT_NE(bad.error.find(c.errorPart), std::string::npos) << c.args[0] << " " << c.args.back() << ": " << bad.error;
  }
}

TEST(CommandLine, DataFolderFollowsXdg) {
  Options o;
  // The last argument makes setenv replace a value already present. These changes hold for the
  // whole process and are not undone at the end of the test.
  setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
  EXPECT_EQ(quembly::ResolveDataDir(o), "/tmp/xdg-test/quembly");
  setenv("XDG_DATA_HOME", "relative/path", 1);  // not absolute: ignored, as XDG says
  setenv("HOME", "/tmp/home-test", 1);
  EXPECT_EQ(quembly::ResolveDataDir(o), "/tmp/home-test/.local/share/quembly");
  // Both variables are still set here, so this shows that a folder named in the options wins over
  // the environment.
  o.dataDir = "/tmp/explicit";
  EXPECT_EQ(quembly::ResolveDataDir(o), "/tmp/explicit");
}

TEST(CommandLine, OnlineServiceFlags) {
  auto r = ParseCommandLine(
      {"--promo-url", "http://127.0.0.1:8080", "--config-url", "http://127.0.0.1:8080/config.json", "--probe-url",
       "https://127.0.0.1:8443/", "--store-url", "https://127.0.0.1:8443/store/apps/details?id=com.quembly.game",
       "--ca-file", "/tmp/ca.pem", "--ads", "nofill", "--ad-load-ms", "0", "--ad-length-s", "2.5", "--reminders"});
  ASSERT_EQ(r.error, "");
  const Options& o = r.options;
  EXPECT_EQ(o.promoUrl, "http://127.0.0.1:8080");
  EXPECT_EQ(o.configUrl, "http://127.0.0.1:8080/config.json");
  EXPECT_EQ(o.probeUrl, "https://127.0.0.1:8443/");
  EXPECT_EQ(o.caFile, "/tmp/ca.pem");
  EXPECT_EQ(o.ads, "nofill");
  EXPECT_EQ(o.adLoadMs, 0);
  EXPECT_DOUBLE_EQ(o.adLengthSeconds, 2.5);
  EXPECT_TRUE(o.reminders);

  quembly::GameSettings settings;
  // No flag in this test touches the privacy address, so it is kept from before the call to show
  // that applying the services leaves it alone.
  const std::string builtInPrivacy = settings.privacyPolicyUrl;
  quembly::ApplyServiceSettings(o, settings);
  EXPECT_EQ(settings.promoBase, "http://127.0.0.1:8080");
  EXPECT_EQ(settings.configUrl, "http://127.0.0.1:8080/config.json");
  EXPECT_EQ(settings.probeUrl, "https://127.0.0.1:8443/");
  EXPECT_EQ(settings.storeUrl, "https://127.0.0.1:8443/store/apps/details?id=com.quembly.game");
  EXPECT_EQ(settings.privacyPolicyUrl, builtInPrivacy);

  // Left out, the build's values stay; an empty configuration address turns the service off.
  Options defaults = ParseCommandLine({}).options;
  EXPECT_EQ(defaults.ads, "fill");
  EXPECT_EQ(defaults.adLoadMs, 800);
  EXPECT_DOUBLE_EQ(defaults.adLengthSeconds, 5);
  EXPECT_FALSE(defaults.reminders);
  quembly::GameSettings untouched;
  quembly::ApplyServiceSettings(defaults, untouched);
  // Compared with a fresh GameSettings instead of a written address, so the built-in value can
  // change without breaking the test.
  EXPECT_EQ(untouched.configUrl, quembly::GameSettings().configUrl);
  // An empty value must stay distinct from a flag left out: the one clears the address, the other
  // keeps it. Of the address flags, --store-url refuses an empty value.
  auto off = ParseCommandLine({"--config-url", ""});
  ASSERT_EQ(off.error, "");
  quembly::ApplyServiceSettings(off.options, untouched);
  EXPECT_EQ(untouched.configUrl, "");
}

TEST(CommandLine, RefusesBadOnlineServiceValues) {
  struct Case {
    std::vector<std::string> args;
    const char* errorPart;
  };
  const Case cases[] = {
      {{"--promo-url", "promo.example"}, "http:// or https://"},
      {{"--probe-url", "file:///etc/passwd"}, "http:// or https://"},
      {{"--store-url", ""}, "http:// or https://"},
      {{"--store-url", "https://"}, "http:// or https://"},
      {{"--config-url", "ftp://x/c.json"}, "http:// or https://"},
      {{"--ads", "sometimes"}, "fill, nofill or offline"},
      {{"--ads"}, "needs a value"},
      {{"--ad-load-ms", "-1"}, "--ad-load-ms"},
      {{"--ad-load-ms", "600001"}, "--ad-load-ms"},
      {{"--ad-load-ms", "1.5"}, "--ad-load-ms"},
      {{"--ad-length-s", "nan"}, "--ad-length-s"},
      {{"--ad-length-s", "-2"}, "--ad-length-s"},
      {{"--ca-file", ""}, "needs a file"},
  };
  for (const Case& c : cases) {
    auto r = ParseCommandLine(c.args);
    EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << c.args[0] << ": " << r.error;
  }
  std::string usage = quembly::UsageText();
  for (const char* flag : {"--promo-url", "--config-url", "--probe-url", "--store-url", "--ca-file", "--ads",
                           "--ad-load-ms", "--ad-length-s", "--reminders"})
    EXPECT_NE(usage.find(flag), std::string::npos) << flag;
}
