// The write report a killed game leaves behind: every write framed before and after, any bytes
// carried exactly, a torn end read as "died before that write", and a reader that went away
// ending the report and never the game.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/prefs/WriteReport.h"

namespace qb {
namespace {

using namespace std::string_literals;
using Kind = ReportedValue::Kind;

// Everything written to the pipe so far (the write end stays open).
std::string Drain(int fd) {
  std::string out;
  char buf[4096];
  const int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  fcntl(fd, F_SETFL, flags);
  return out;
}

class WriteReportTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe(fds_), 0); }
  void TearDown() override {
    for (int fd : fds_)
      if (fd >= 0) close(fd);
  }
  int fds_[2] = {-1, -1};
  MemoryPreferenceStore inner_;
};

TEST_F(WriteReportTest, EveryWriteIsFramedAndReadsBackExactly) {
  const std::string odd = "tab\there\nline\r\\back\x01\x7f\0nul\xc3\xa9"s;
  {
    WriteReportingStore store(inner_, fds_[1]);
    store.SetInt("Current_Level", 7);
    store.SetInt("BestScore", -2147483647 - 1);
    store.SetString("All_level_Txt", "title\n4 9\n2 2 5\n");
    store.SetString(odd, odd);
    store.SetString("empty", "");
    store.DeleteKey("Current_Level");
    EXPECT_TRUE(store.reporting());
    // Reads and writes reach the store behind, which keeps the values.
    EXPECT_EQ(store.GetInt("BestScore"), -2147483647 - 1);
    EXPECT_EQ(store.GetString(odd), odd);
    EXPECT_FALSE(store.HasKey("Current_Level"));
  }
  EXPECT_EQ(inner_.GetString("All_level_Txt"), "title\n4 9\n2 2 5\n");

  const std::string report = Drain(fds_[0]);
  std::string error;
  const auto writes = ParseWriteReport(report, &error);
  ASSERT_TRUE(writes) << error;
  ASSERT_EQ(writes->size(), 6u);
  const std::vector<std::pair<std::string, ReportedValue>> expected = {
      {"Current_Level", {Kind::Int, 7, ""}},
      {"BestScore", {Kind::Int, -2147483647 - 1, ""}},
      {"All_level_Txt", {Kind::Text, 0, "title\n4 9\n2 2 5\n"}},
      {odd, {Kind::Text, 0, odd}},
      {"empty", {Kind::Text, 0, ""}},
      {"Current_Level", {Kind::Absent, 0, ""}},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ((*writes)[i].key, expected[i].first);
    EXPECT_TRUE((*writes)[i].value == expected[i].second);
    EXPECT_TRUE((*writes)[i].returned);
  }
  // One line per record, whatever the bytes: a reader can split on line feeds.
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 12);
}

// A store that, at the moment each write reaches it, reads what the report has said so far.
class PeekingStore final : public PreferenceStore {
 public:
  explicit PeekingStore(int readFd) : readFd_(readFd) {}
  using PreferenceStore::GetInt;
  using PreferenceStore::GetString;
  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) const override {
    return values_.GetInt(key, defaultValue);
  }
  std::string GetString(std::string_view key, std::string_view defaultValue) const override {
    return values_.GetString(key, defaultValue);
  }
  bool HasKey(std::string_view key) const override { return values_.HasKey(key); }
  void SetInt(std::string_view key, std::int32_t value) override {
    Peek();
    values_.SetInt(key, value);
  }
  void SetString(std::string_view key, std::string_view value) override {
    Peek();
    values_.SetString(key, value);
  }
  void DeleteKey(std::string_view key) override {
    Peek();
    values_.DeleteKey(key);
  }
  std::vector<std::string> seenDuringWrites;

 private:
  void Peek() { seenDuringWrites.push_back(Drain(readFd_)); }
  int readFd_;
  MemoryPreferenceStore values_;
};

TEST_F(WriteReportTest, AWriteIsAnnouncedBeforeItBeginsAndAcknowledgedOnlyAfterItReturns) {
  PeekingStore peeking(fds_[0]);
  WriteReportingStore store(peeking, fds_[1]);
  store.SetInt("Current_Level", 7);
  store.SetString("All_level_Txt", "title\n1 2\n");
  store.DeleteKey("Current_Level");
  // While each write is under way, its record has gone out and its "." has not.
  EXPECT_EQ(peeking.seenDuringWrites,
            (std::vector<std::string>{"i\tCurrent_Level\t7\n", ".\ns\tAll_level_Txt\ttitle\\n1 2\\n\n",
                                      ".\nd\tCurrent_Level\n"}));
  EXPECT_EQ(Drain(fds_[0]), ".\n") << "the last write acknowledged once it returned";
}

TEST(WriteReportParseTest, AnEndCutShortSaysWhichWriteWasUnderWay) {
  struct Case {
    const char* name;
    std::string report;
    std::size_t writes;
    bool lastReturned;
  };
  const Case cases[] = {
      {"nothing yet", "", 0, true},
      {"all returned", "i\tA\t1\n.\ns\tB\tx\\ty\n.\n", 2, true},
      {"the last one under way", "i\tA\t1\n.\ns\tB\tlong text\n", 2, false},
      {"died writing a record", "i\tA\t1\n.\ns\tB\tlong te", 1, true},
      {"died writing the dot", "i\tA\t1\n.\nd\tB\n.", 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const auto writes = ParseWriteReport(c.report, &error);
    ASSERT_TRUE(writes) << error;
    ASSERT_EQ(writes->size(), c.writes);
    if (!writes->empty()) {
      EXPECT_EQ(writes->back().returned, c.lastReturned);
    }
  }
}

TEST(WriteReportParseTest, TextNoReportingStoreWritesIsRefused) {
  const char* bad[] = {
      ".\n",                    // a dot before any write
      "i\tA\t1\n.\n.\n",        // two dots for one write
      "i\tA\t1\ni\tB\t2\n.\n",  // a write begun before the last returned
      "x\tA\t1\n",              // unknown kind
      "i\tA\t1x\n",             // not an integer
      "i\tA\t99999999999\n",    // not a 32-bit integer
      "i\tA\n",                 // no value
      "d\tA\t1\n",              // a delete with a value
      "s\tA\\q\tv\n",           // unknown escape
      "s\tA\tv\\x4\n",          // short hex escape
      "s\tA\tv\\\n",            // escape at the end
      "s\tA\tv\tw\n",           // a bare tab in a value
      "iA1\n",                  // no tabs
  };
  for (const char* report : bad) EXPECT_FALSE(ParseWriteReport(report)) << report;
}

TEST(WriteReportEscapeTest, AnyBytesSurviveTheRoundTrip) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  const std::string escaped = EscapeForReport(all);
  EXPECT_EQ(escaped.find('\n'), std::string::npos);
  EXPECT_EQ(escaped.find('\t'), std::string::npos);
  EXPECT_EQ(UnescapeReport(escaped), all);
}

TEST_F(WriteReportTest, AReaderThatWentAwayEndsTheReportNotTheGame) {
  close(fds_[0]);
  fds_[0] = -1;
  LogCapture log;
  WriteReportingStore store(inner_, fds_[1]);
  store.SetInt("Current_Level", 2);  // would raise SIGPIPE and end the process if not handled
  store.SetString("incomplete_level", "1 2");
  store.DeleteKey("Current_Level");
  EXPECT_FALSE(store.reporting());
  EXPECT_EQ(inner_.GetString("incomplete_level"), "1 2");
  EXPECT_FALSE(inner_.HasKey("Current_Level"));
  EXPECT_EQ(log.Count("reporting stops"), 1);
}

}  // namespace
}  // namespace qb
