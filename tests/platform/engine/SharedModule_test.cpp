/*
 * Loads real and broken shared libraries through SharedModule and checks what Find gives back. A
 * real library is located beside the program, then asked for a symbol from several threads, after
 * loads started ahead, and after a failed lookup. The failing paths cover a missing file, a file
 * that is not a library and bare names, and each must give a null address together with an error
 * text that says why.
 */
#include "platform/engine/SharedModule.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "support/TempFolder.h"

namespace qb {
namespace {

// A module of the game's own, copied beside every test program by the build.
constexpr const char* kRealModule = "libquembly_video.so";
constexpr const char* kRealSymbol = "quembly_open_video_decoder";

TEST(SharedModuleTest, AModuleBesideTheProgramIsFoundAndItsEntryPointTooFromAnyThread) {
  const std::string path = SharedModule::BesideProgram(kRealModule);
  ASSERT_FALSE(path.empty());
  EXPECT_TRUE(std::filesystem::path(path).is_absolute()) << path;
  ASSERT_TRUE(std::filesystem::exists(path)) << path;
  SharedModule module(path);
  // Sized before the threads start and not resized afterwards, so the reference each thread holds
  // to its own element stays valid and the threads need no lock between them.
  std::vector<void*> found(4, nullptr);
  std::vector<std::thread> threads;
  for (void*& slot : found) threads.emplace_back([&module, &slot] { slot = module.Find(kRealSymbol); });
  for (std::thread& t : threads) t.join();
  for (void* address : found) EXPECT_EQ(address, found[0]);
  EXPECT_NE(found[0], nullptr);

  std::string error;
  EXPECT_EQ(module.Find("no_such_entry_point", &error), nullptr);
  EXPECT_NE(error.find("no_such_entry_point"), std::string::npos) << error;
  EXPECT_EQ(module.Find(kRealSymbol), found[0]) << "a missing symbol does not close the module";
}

TEST(SharedModuleTest, ALoadStartedAheadIsTheOneFindUses) {
  SharedModule real(SharedModule::BesideProgram(kRealModule));
  real.LoadSoon();
  real.LoadSoon();
  EXPECT_NE(real.Find(kRealSymbol), nullptr);
  real.LoadSoon();  // after the load: nothing more to do
  EXPECT_NE(real.Find(kRealSymbol), nullptr);

  quembly::test::TempFolder dir{"quembly-module"};
  SharedModule missing((dir.dir() / "missing.so").string());
  // The failed load stays quiet here; its reason comes out of the Find that follows.
  missing.LoadSoon();
  std::string error;
  EXPECT_EQ(missing.Find(kRealSymbol, &error), nullptr);
  EXPECT_NE(error.find("missing.so"), std::string::npos) << error;

  SharedModule neverFound((dir.dir() / "late.so").string());
  neverFound.LoadSoon();  // destroyed without a Find: it waits for its load
}

TEST(SharedModuleTest, WhatIsNotAModuleOfOursAtAFullPathIsRefusedWithTheReason) {
  quembly::test::TempFolder dir{"quembly-module"};
  const std::string notElf = (dir.dir() / "text.so").string();
  // The stream is a temporary, so the text is flushed and the file closed at the end of this
  // statement, before a module is made for it.
  std::ofstream(notElf) << "not a shared library";
  struct Case {
    std::string path;
    const char* why;
  };
  const Case cases[] = {
      {(dir.dir() / "missing.so").string(), "missing.so"},
      {notElf, "text.so"},
      // The library search path (and LD_LIBRARY_PATH) would find these: not a place modules come from.
      {"libc.so.6", "not a full path"},
      {kRealModule, "not a full path"},
      {"", "not a full path"},
  };
  for (const Case& c : cases) {
    SharedModule module(c.path);
    std::string error;
    EXPECT_EQ(module.Find(kRealSymbol, &error), nullptr) << c.path;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.path << ": " << error;
    // Starts empty, so matching the first text proves that the second Find reported the reason as
    // well.
    std::string again;
    EXPECT_EQ(module.Find(kRealSymbol, &again), nullptr) << c.path;
    EXPECT_EQ(again, error) << "the same answer, without trying again";
  }
}

}  // namespace
}  // namespace qb
