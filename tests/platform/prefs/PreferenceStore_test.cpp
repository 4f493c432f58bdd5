// The store operations and their defaults, checked the same way on every backend, and on
// the SQLite backend once more after closing and reopening it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/log/Log.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "support/TempFolder.h"

namespace qb {
namespace {

// Runs one table of write and delete sequences against the memory store, the SQLite store, and a
// SQLite store that is closed and reopened before it is read. Each case lists steps, which Apply
// plays in order, and the expected state of some keys, which CheckReads compares through every
// read call. A case therefore describes behaviour once, and all backends must agree on it.
constexpr std::int32_t kIntDefault = -7;
// Neither default is stored by any case, so a read that returns one shows that the store found no
// value of that type.
constexpr const char* kTextDefault = "<default>";

// One call to play on a store. SetInt uses only number, SetText uses only text, and Delete uses
// neither.
struct Step {
  enum Op { SetInt, SetText, Delete } op;
  std::string key;
  std::int32_t number = 0;
  std::string text;
};
Step SetI(std::string key, std::int32_t n) { return {Step::SetInt, std::move(key), n, {}}; }
Step SetS(std::string key, std::string s) { return {Step::SetText, std::move(key), 0, std::move(s)}; }
Step Del(std::string key) { return {Step::Delete, std::move(key), 0, {}}; }

// What every read of one key must give afterwards. No number and no text: absent.
struct Expect {
  std::string key;
  // The helpers below fill at most one of the two, since a key holds either a number or a text:
  // setting one type replaces the other.
  std::optional<std::int32_t> number;
  std::optional<std::string> text;
};
Expect Absent(std::string key) { return {std::move(key), std::nullopt, std::nullopt}; }
Expect Int(std::string key, std::int32_t n) { return {std::move(key), n, std::nullopt}; }
Expect Text(std::string key, std::string s) { return {std::move(key), std::nullopt, std::move(s)}; }

// The name becomes part of the test's name, so it must be unique in the table and made of letters,
// digits and underscores.
struct OperationCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<Expect> expects;
};

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Only the keys listed in a case's expectations are read afterwards. Where a step must leave other
// keys alone, those keys have to be listed as well.
const OperationCase kCases[] = {
    {"AbsentKey", {}, {Absent("Current_Level"), Absent("")}},
    {"IntSet", {SetI("Current_Level", 7)}, {Int("Current_Level", 7)}},
    {"TextSet", {SetS("incomplete_level", "3 1 4")}, {Text("incomplete_level", "3 1 4")}},
    {"IntOverwrite", {SetI("Current_Level", 1), SetI("Current_Level", 2)}, {Int("Current_Level", 2)}},
    {"TextOverwriteWithShorter",
     {SetS("All_level_Txt", "a much longer text than the next"), SetS("All_level_Txt", "x")},
     {Text("All_level_Txt", "x")}},
    {"ZeroIsAValueNotTheDefault", {SetI("BestScore", 0)}, {Int("BestScore", 0)}},
    {"EmptyTextIsAValueNotTheDefault", {SetS("incomplete_level", "")}, {Text("incomplete_level", "")}},
    {"IntExtremes",
     {SetI("min", kMin), SetI("max", kMax), SetI("minus_one", -1)},
     {Int("min", kMin), Int("max", kMax), Int("minus_one", -1)}},
    {"TextReplacesInt", {SetI("k", 5), SetS("k", "five")}, {Text("k", "five")}},
    {"IntReplacesText", {SetS("k", "five"), SetI("k", 5)}, {Int("k", 5)}},
    {"TextOfDigitsIsNoInt", {SetS("k", "42")}, {Text("k", "42")}},
    {"DeleteInt", {SetI("RateDone", 1), Del("RateDone")}, {Absent("RateDone")}},
    {"DeleteText", {SetS("incomplete_level", "1 2"), Del("incomplete_level")}, {Absent("incomplete_level")}},
    {"DeleteAbsentKeyLeavesOthers", {SetI("Sound", 0), Del("never_set")}, {Absent("never_set"), Int("Sound", 0)}},
    {"SetAfterDelete", {SetI("k", 1), Del("k"), SetI("k", 2)}, {Int("k", 2)}},
    {"DeleteTouchesOnlyItsKey",
     {SetI("Unlock_Hole_1", 1), SetI("Unlock_Hole_12", 1), SetI("Unlock_Hole_", 1), Del("Unlock_Hole_1")},
     {Absent("Unlock_Hole_1"), Int("Unlock_Hole_12", 1), Int("Unlock_Hole_", 1)}},
    {"KeysAreCaseSensitive", {SetI("Sound", 0)}, {Int("Sound", 0), Absent("sound"), Absent("SOUND")}},
    {"EmptyKeyIsAKey", {SetI("", 3)}, {Int("", 3), Absent(" ")}},
    {"KeysDoNotTrim", {SetI(" Sound", 1), SetI("Sound ", 2)}, {Int(" Sound", 1), Int("Sound ", 2), Absent("Sound")}},
};

enum class Backend { Memory, Sqlite, SqliteReopened };

std::string BackendName(Backend b) {
  switch (b) {
    case Backend::Memory:
      return "Memory";
    case Backend::Sqlite:
      return "Sqlite";
    case Backend::SqliteReopened:
      return "SqliteReopened";
  }
  return "?";
}

class StoreOperationsTest : public testing::TestWithParam<std::tuple<Backend, OperationCase>> {
 protected:
  // Both SQLite variants open the same folder, so a second call within one test finds the file
  // that the first store left.
  std::unique_ptr<PreferenceStore> Make() {
    if (std::get<0>(GetParam()) == Backend::Memory) return std::make_unique<MemoryPreferenceStore>();
    return std::make_unique<SqlitePreferenceStore>(dir_.Sub("data"));
  }

  quembly::test::TempFolder dir_;
};

void Apply(PreferenceStore& store, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    switch (s.op) {
      case Step::SetInt:
        store.SetInt(s.key, s.number);
        break;
      case Step::SetText:
        store.SetString(s.key, s.text);
        break;
      case Step::Delete:
        store.DeleteKey(s.key);
        break;
    }
  }
}

// Reads each type with and without a default. For Text("k", "42"), HasKey is true, GetInt gives -7
// and then 0 because a text never reads as a number, and GetString gives "42" both times.
void CheckReads(const PreferenceStore& store, const Expect& e) {
  SCOPED_TRACE("key \"" + e.key + "\"");
  EXPECT_EQ(store.HasKey(e.key), e.number.has_value() || e.text.has_value());
  EXPECT_EQ(store.GetInt(e.key, kIntDefault), e.number.value_or(kIntDefault));
  EXPECT_EQ(store.GetInt(e.key), e.number.value_or(0));
  EXPECT_EQ(store.GetString(e.key, kTextDefault), e.text.value_or(kTextDefault));
  EXPECT_EQ(store.GetString(e.key), e.text.value_or(""));
}

TEST_P(StoreOperationsTest, ReadsGiveTheValueOrTheDefault) {
  const auto& [backend, c] = GetParam();
  // Capturing starts before the store is opened, so errors logged while opening count too.
  LogCapture log;
  auto store = Make();
  Apply(*store, c.steps);
  if (backend == Backend::SqliteReopened) {
    // The old store must be gone before the new one opens, so that what is read next can come only
    // from the file.
    store.reset();
    store = Make();
  }
  for (const Expect& e : c.expects) CheckReads(*store, e);
  // The message is evaluated only on failure, when the log holds at least one line for front() to
  // return.
  EXPECT_FALSE(log.Contains(LogLevel::Error, "")) << log.Lines().front().text;
}

INSTANTIATE_TEST_SUITE_P(AllBackends, StoreOperationsTest,
                         testing::Combine(testing::Values(Backend::Memory, Backend::Sqlite, Backend::SqliteReopened),
                                          testing::ValuesIn(kCases)),
                         [](const testing::TestParamInfo<StoreOperationsTest::ParamType>& info) {
                           // Yields names such as SqliteReopened_IntSet.
                           return BackendName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace qb
