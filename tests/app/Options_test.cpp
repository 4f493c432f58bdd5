#include <gtest/gtest.h>

#include <cstdlib>

#include "app/GameApp.h"
#include "app/Options.h"

using quembly::Options;
using quembly::ParseCommandLine;

TEST(CommandLine, UnderstandsEveryFlag) {
  auto r = ParseCommandLine({"--headless", "--frames", "120", "--data-dir", "/tmp/q", "--seed", "42",
                             "--size", "720x1280", "--screenshot", "out.png", "--at-frame", "7",
                             "--offline"});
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
  const Case cases[] = {
      {{"--frames"}, "needs a value"},
      {{"--frames", "-3"}, "whole number"},
      {{"--frames", "12x"}, "whole number"},
      {{"--seed", "4294967296"}, "--seed"},
      {{"--seed", "abc"}, "--seed"},
      {{"--size", "540"}, "WIDTHxHEIGHT"},
      {{"--size", "10x10"}, "WIDTHxHEIGHT"},
      {{"--data-dir", ""}, "needs a folder"},
      {{"--fly"}, "unknown option"},
  };
  for (const Case& c : cases) {
    auto r = ParseCommandLine(c.args);
    EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << c.args[0] << ": " << r.error;
  }
}

TEST(CommandLine, HelpListsTheFlags) {
  std::string usage = quembly::UsageText();
  for (const char* flag : {"--headless", "--frames", "--data-dir", "--seed", "--help", "--version"})
    EXPECT_NE(usage.find(flag), std::string::npos) << flag;
}

TEST(CommandLine, DataFolderFollowsXdg) {
  Options o;
  setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
  EXPECT_EQ(quembly::ResolveDataDir(o), "/tmp/xdg-test/quembly");
  setenv("XDG_DATA_HOME", "relative/path", 1);  // not absolute: ignored, as XDG says
  setenv("HOME", "/tmp/home-test", 1);
  EXPECT_EQ(quembly::ResolveDataDir(o), "/tmp/home-test/.local/share/quembly");
  o.dataDir = "/tmp/explicit";
  EXPECT_EQ(quembly::ResolveDataDir(o), "/tmp/explicit");
}
