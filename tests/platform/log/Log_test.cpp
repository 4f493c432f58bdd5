// The log file in the data folder: never written through a link, and bounded across starts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/log/Log.h"
#include "support/TempFolder.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line ends as they are on disk. A file that can't be opened reads as an empty
// string.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Log is shared by the whole process, so each test has to detach it again. TearDown runs before
// the members are destroyed, so the log lets go while the folder object still exists.
class LogFile : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(folder.path().empty()); }
  void TearDown() override { Log::Configure("", true); }  // lets go of the file
  quembly::test::TempFolder folder{"quembly-log"};
  // Initialised from folder, so it must stay declared after it.
  const fs::path dir = folder.dir();
};

TEST_F(LogFile, ALinkInPlaceOfTheLogIsMovedAsideAndItsTargetIsNeverWritten) {
  const fs::path outside = dir / "outside.txt";
  // The unnamed stream closes at the end of the statement, so the text is on disk before the log
  // starts.
  std::ofstream(outside) << "keep me\n";
  fs::create_directory(dir / "data");
  const fs::path log = dir / "data" / Log::kFileName;
  fs::create_symlink(outside, log);

  Log::Configure((dir / "data").string(), false);
  Log::Info("a line for the log");

  EXPECT_EQ(ReadAll(outside), "keep me\n") << "the link's target is untouched";
  // symlink_status looks at the entry itself; a plain status would follow a link and take its
  // target for the regular file.
  ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(log))) << "a fresh plain file in its place";
  EXPECT_NE(ReadAll(log).find("a line for the log"), std::string::npos);
  int asideLinks = 0;
  for (const auto& entry : fs::directory_iterator(dir / "data")) {
    // rfind from position 0 matches at the start of the name or not at all, which makes it a
    // prefix test.
    if (entry.path().filename().string().rfind("quembly.log.aside-", 0) == 0 && fs::is_symlink(entry.symlink_status()))
      ++asideLinks;
  }
  EXPECT_EQ(asideLinks, 1) << "the link itself is kept aside, as it was";
}

TEST_F(LogFile, ManyStartsKeepTheLogWithinItsRotatedFiles) {
  // Five starts of one and a half files each come to seven and a half files' worth of text.
  const std::string line(1000, 'x');
  // Each start writes more than one file's worth; the files of all starts stay bounded.
  const std::size_t perStart = Log::kFileBytes + Log::kFileBytes / 2;
  for (int start = 0; start < 5; ++start) {
    Log::Configure(dir.string(), false);
    for (std::size_t written = 0; written < perStart; written += line.size()) Log::Info(line);
    Log::Info("start " + std::to_string(start) + " ends");
  }
  // Lets go of the log before its files are counted and measured.
  Log::Configure("", true);

  std::uintmax_t total = 0;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    ++files;
    total += fs::file_size(entry.path());
    EXPECT_LE(fs::file_size(entry.path()), Log::kFileBytes) << entry.path();
  }
  // The live file and the full number of old ones: an exact count, so rotation that drops too much
  // fails as well as one that keeps too much.
  EXPECT_EQ(files, static_cast<int>(Log::kOldFiles) + 1);
  EXPECT_LE(total, (Log::kOldFiles + 1) * Log::kFileBytes);
  EXPECT_NE(ReadAll(dir / Log::kFileName).find("start 4 ends"), std::string::npos) << "the newest lines are kept";
}

}  // namespace
}  // namespace qb
