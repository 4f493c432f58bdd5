// The SQLite backend: what reaches the file and when, surviving a kill, bad files moved
// aside, bytes kept exactly, and carrying on from memory when nothing can be written.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log/Log.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "support/TempFolder.h"

namespace qb {
namespace {

namespace fs = std::filesystem;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// Runs SqlitePreferenceStore on real files in a temporary folder and checks its values, its log
// and the bytes on disk. Helpers plant and read rows through SQLite connections of their own, so a
// test can see the file and not just the store's memory. A typical test prepares the folder,
// starts a LogCapture, opens a store, and compares the error lines that this function picks out in
// logged order. Closing that store and opening another on the same folder then shows what was
// saved. Tests that need a killed or unprivileged process fork a child and judge it by its exit
// status.
std::vector<std::string> ErrorLines(const LogCapture& log) {
  std::vector<std::string> out;
  for (const auto& line : log.Lines()) {
    if (line.level == LogLevel::Error) out.push_back(line.text);
  }
  return out;
}

// Binary mode keeps every byte as it is. A missing file reads as an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncation keeps no tail of a longer old file, and the temporary stream closes at the end of the
// statement, so the bytes are in the file on return.
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The same seed gives the same bytes again, which lets a test rebuild the expected content instead
// of keeping a copy.
std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng() & 0xff);
  return s;
}

// A text long enough to span many database pages, different at every position.
std::string LongText(std::size_t n) {
  std::string s;
  s.reserve(n);
  // Appends numbers until the length is reached, then the resize cuts the last one short.
  // LongText(10) builds "0 7919 15838 " and returns "0 7919 158".
  for (std::size_t i = 0; s.size() < n; ++i) s += std::to_string(i * 7919 % 100003) + ' ';
  s.resize(n);
  return s;
}

// What a second, independent connection finds in the file for `key`.
struct RawRow {
  std::string type;  // typeof(value): "integer", "blob", ...
  std::string bytes;
};

// Returns nothing when the row is missing, and also when the file cannot be opened or queried.
std::optional<RawRow> ReadRaw(const std::string& file, const std::string& key) {
  sqlite3* db = nullptr;
  std::optional<RawRow> row;
  // Opened read-only, so looking at the file neither creates a missing one nor changes its rows.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    // The cast gives every type as bytes: the integer 5 comes back as the one character "5", while
    // typeof still reports how it was stored.
    if (sqlite3_prepare_v2(db, "SELECT typeof(value), CAST(value AS BLOB) FROM prefs WHERE key = ?1", -1, &st,
                           nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW) {
        // SQLite returns a null pointer for a blob of length zero, which must become an empty
        // string here and not a missing row.
        const char* bytes = static_cast<const char*>(sqlite3_column_blob(st, 1));
        row = RawRow{reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                     std::string(bytes ? bytes : "", sqlite3_column_bytes(st, 1))};
      }
    }
    // The statement has to be finalized before the close, since sqlite3_close refuses while one is
    // still open. Finalizing a null statement does nothing.
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return row;
}

// Gives the first column of the first row as text, or an empty string if the query fails. It takes
// any SQL that returns a row, so tests also pass it plain SELECTs.
std::string RawPragma(const std::string& file, const char* pragma) {
  sqlite3* db = nullptr;
  std::string out;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, pragma, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
    out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

// Runs raw SQL on the file through its own connection, for planting odd rows.
void RawExec(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  // Creates the file if it is missing but not its folder, so callers make the data folder first. A
  // failed ASSERT returns from this function only, and the calling test goes on.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// Shared ground for the SQLite tests: a temporary folder for each test, with the store's data
// folder inside it. Stores are locals of the test body, so they close before dir_ is destroyed.
class SqliteStoreTest : public testing::Test {
 protected:
  std::string DataDir() const { return dir_.Sub("data"); }
  // Must match the file name the store uses inside its data folder, because the tests plant and
  // inspect files at this path.
  std::string File() const { return DataDir() + "/prefs.db"; }

  // Entries of the data folder named like the moved-aside copy of the store.
  std::vector<fs::path> MovedAside(const std::string& suffix = "") const {
    // The data folder must exist, or the iterator throws.
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(DataDir())) {
      const std::string name = entry.path().filename().string();
      // Without a suffix, the -wal and -shm companions are left out, so one moved store counts
      // once. With "-wal", only names ending in it match. The size check comes first because the
      // subtraction would wrap around for a name shorter than the suffix.
      const bool matches =
          name.rfind("prefs.db.corrupt-", 0) == 0 &&
          (suffix.empty()
               ? name.find("-wal") == std::string::npos && name.find("-shm") == std::string::npos
               : name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0);
      if (matches) out.push_back(entry.path());
    }
    return out;
  }

  quembly::test::TempFolder dir_;
};

TEST_F(SqliteStoreTest, ValuesSetInOneRunAreBackInTheNext) {
  // Three runs on one folder: the first writes, the second reads back and then deletes one key and
  // changes another, and the third checks that these later changes lasted too.
  const std::string script = LongText(20000);
  {
    SqlitePreferenceStore store(DataDir());
    ASSERT_TRUE(store.IsPersistent());
    store.SetInt("Current_Level", 12);
    store.SetInt("Current_Ball", 3);
    store.SetInt("Unlock_Ball_3", 1);
    store.SetInt("Sound", 0);
    store.SetString("All_level_Txt", script);
    store.SetString("incomplete_level", "3 1 4 1 5");
  }
  {
    SqlitePreferenceStore store(DataDir());
    EXPECT_EQ(store.GetInt("Current_Level", 1), 12);
    EXPECT_EQ(store.GetInt("Current_Ball"), 3);
    EXPECT_EQ(store.GetInt("Unlock_Ball_3"), 1);
    EXPECT_EQ(store.GetInt("Sound", 1), 0);
    EXPECT_EQ(store.GetString("All_level_Txt"), script);
    EXPECT_EQ(store.GetString("incomplete_level"), "3 1 4 1 5");
    store.DeleteKey("incomplete_level");
    store.SetInt("Current_Level", 13);
  }
  // Started only now, so it covers the third opening and the reads after it.
  LogCapture log;
  SqlitePreferenceStore store(DataDir());
  EXPECT_FALSE(store.HasKey("incomplete_level"));
  EXPECT_EQ(store.GetInt("Current_Level", 1), 13);
  EXPECT_EQ(store.GetString("All_level_Txt"), script);
  EXPECT_EQ(store.IntegrityCheck(), "ok");
  EXPECT_THAT(ErrorLines(log), IsEmpty());
}

TEST_F(SqliteStoreTest, EachWriteIsInTheFileWhenTheCallReturns) {
  SqlitePreferenceStore store(DataDir());
  EXPECT_EQ(RawPragma(File(), "PRAGMA journal_mode"), "wal");

  // The store stays open during these checks. The second connection sees only committed data, so
  // finding the row proves that SetInt had committed before it returned.
  store.SetInt("Current_Level", 5);
  auto row = ReadRaw(File(), "Current_Level");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->type, "integer");
  EXPECT_EQ(row->bytes, "5");

  // Texts go in as blobs, so even digits stay a text.
  store.SetString("Current_Level", "12");
  row = ReadRaw(File(), "Current_Level");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->type, "blob");
  EXPECT_EQ(row->bytes, "12");

  store.DeleteKey("Current_Level");
  EXPECT_FALSE(ReadRaw(File(), "Current_Level"));
}

TEST_F(SqliteStoreTest, KillRightAfterTheLastSetLosesNothing) {
  // Long enough to spread over many database pages, so the kill follows a large write as well as
  // small ones.
  const std::string script = LongText(300000);
  {
    // Gives the child an existing value to overwrite and another to delete. This store is closed
    // before the fork, because a SQLite connection must not be carried into a child process.
    SqlitePreferenceStore before(DataDir());
    before.SetInt("RateDone", 1);
    before.SetString("incomplete_level", "9 9 9");
  }

  // The child sends one byte through this pipe once its last write has returned, and the parent
  // kills it only after reading that byte.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // Output still waiting in the stdio buffers would be copied by the fork and could be printed
  // twice.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    SqlitePreferenceStore store(DataDir());
    store.SetInt("Current_Level", 42);
    store.SetInt("BestScore", 1234);
    store.SetString("All_level_Txt", script);
    store.SetString("incomplete_level", "3 1 4");
    store.DeleteKey("RateDone");
    store.SetInt("Current_Level", 43);
    const char byte = 1;
    // Exit status 2 means that the signal to the parent failed. _exit skips destructors, so the
    // store is not closed on this path either.
    if (write(ready[1], &byte, 1) != 1) _exit(2);
    // Waits to be killed. Returning would run the store's destructor and turn the kill into a
    // clean close.
    for (;;) pause();
  }
  // The parent must give up its own copy of the write end. Otherwise, if the child died early,
  // read would wait forever instead of returning 0.
  close(ready[1]);
  char byte = 0;
  const ssize_t got = read(ready[0], &byte, 1);
  // Killing and reaping come before the assertions, so a failed one cannot return early and leave
  // the child waiting.
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(ready[0]);
  ASSERT_EQ(got, 1) << "the child never finished its writes";
  // Confirms that the signal ended the child, not an exit of its own.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // A clean close would have folded the WAL into the file and removed it.
  EXPECT_TRUE(fs::exists(File() + "-wal"));

  LogCapture log;
  SqlitePreferenceStore store(DataDir());
  EXPECT_EQ(store.GetInt("Current_Level", 1), 43);
  EXPECT_EQ(store.GetInt("BestScore"), 1234);
  EXPECT_EQ(store.GetString("All_level_Txt"), script);
  EXPECT_EQ(store.GetString("incomplete_level"), "3 1 4");
  EXPECT_FALSE(store.HasKey("RateDone"));
  EXPECT_EQ(store.IntegrityCheck(), "ok");
  EXPECT_THAT(ErrorLines(log), IsEmpty());
}

// ---- Bad store files -------------------------------------------------------------------

// A 943-byte save the fuzzer made (two 512-byte pages, cut short): a record whose header claims a
// size past anything SQLite will allocate, so that every read of it ends "out of memory". Laid out
// as the non-zero runs of its bytes, in hex.
std::string FileThatRunsSqliteOutOfMemory() {
  struct Run {
    std::size_t at;
    const char* hex;
  };
  static const Run kRuns[] = {
      {0, "53514c69746520666f726d61742033000200010100402020"},
      {27, "02"},
      {31, "02"},
      {43, "01"},
      {47, "04"},
      {59, "01"},
      {92, "ffffff"},
      {97, "2e63010d"},
      {104, "0101a00001a0"},
      {233, "08"},
      {376, "41"},
      {416,
       "5e010717171701811b7461626c657072656673707265667302435245415445205441424c4520707265667320286b6579"
       "2054455854204e4f54204e554c4c205052494d415259204b45592c2076616c75652920574954484f555420524f574944"
       "0a"},
      {516, "0801a30001a301ee01"},
      {670, "40"},
      {745, "04030d01ff0c0313056269670001"},
      {763, "10070315006e756c6c0c0315"},
      {783, "41"},
      {804,
       "1103270143757272656effffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
       "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
       "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff745f4c6576656c07"},
  };
  // Starts from all zeros, so the table only has to list the stretches that differ.
  std::string bytes(943, '\0');
  for (const Run& run : kRuns) {
    const std::string_view hex = run.hex;
    // Each pair of hex digits makes one byte: the pair at index i of a run lands at offset at + i
    // / 2. In the run at 516, the digits at index 4 set byte 518.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
      bytes[run.at + i / 2] = static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return bytes;
}

// One way of spoiling the store path. The name becomes the test's name, and make runs before the
// store under test is opened.
struct BadFileCase {
  const char* name;
  // Puts the bad thing at `file` (the store path); returns the bytes to expect in the
  // moved-aside copy, or nothing when it is not a plain file.
  std::function<std::optional<std::string>(const std::string& dataDir, const std::string& file)> make;
};

// Writes 200 texts of 1500 bytes, about 300,000 in all, and closes the store so that they are in
// the main file before half of it is cut off. The bytes are read after the cut, as that is what
// must be moved aside.
std::optional<std::string> MakeTruncatedDatabase(const std::string& dataDir, const std::string& file) {
  {
    SqlitePreferenceStore store(dataDir);
    for (int i = 0; i < 200; ++i) store.SetString("key" + std::to_string(i), LongText(1500));
  }
  fs::resize_file(file, fs::file_size(file) / 2);
  return ReadFile(file);
}

const BadFileCase kBadFiles[] = {
    {"RandomBytes",
     [](const std::string&, const std::string& file) -> std::optional<std::string> {
       WriteFile(file, RandomBytes(8192, 1));
       return ReadFile(file);
     }},
    {"DatabaseHeaderThenGarbage",
     [](const std::string&, const std::string& file) -> std::optional<std::string> {
       // The explicit length keeps the NUL that ends the 16-byte header, which a plain literal
       // would lose. With 8176 random bytes the file is 8192 long.
       WriteFile(file, std::string("SQLite format 3\0", 16) + RandomBytes(8176, 2));
       return ReadFile(file);
     }},
    {"TruncatedDatabase", MakeTruncatedDatabase},
    {"DirectoryNamedLikeTheStore",
     [](const std::string&, const std::string& file) -> std::optional<std::string> {
       fs::create_directories(file);
       // Makes the directory non-empty, so it cannot be cleared away like an empty one and has to
       // be moved with its content.
       WriteFile(fs::path(file) / "inside.txt", "x");
       return std::nullopt;
     }},
    {"DatabaseOfAnotherShape",
     [](const std::string&, const std::string& file) -> std::optional<std::string> {
       // The table has the right name but neither a key nor a value column.
       RawExec(file, "CREATE TABLE prefs (name TEXT, score REAL); INSERT INTO prefs VALUES ('a', 1.5);");
       return ReadFile(file);
     }},
    // Sound SQLite files whose "prefs" is not a table of ours: our statements would reach it, or
    // creating our table would fail once the file had been changed.
    {"ViewNamedPrefs",
     [](const std::string&, const std::string& file) -> std::optional<std::string> {
       // The view offers matching column names and a row for key0, so a store that accepted it
       // would report key0 as present.
       RawExec(file,
               "CREATE TABLE t (k, v); INSERT INTO t VALUES ('key0', 1);"
               "CREATE VIEW prefs AS SELECT k AS key, v AS value FROM t;");
       return ReadFile(file);
     }},
    {"UpperCaseViewNamedPrefs",
     [](const std::string&, const std::string& file) -> std::optional<std::string> {
       // SQLite compares schema names without regard to case, so a statement on prefs would reach
       // this view.
       RawExec(file, "CREATE VIEW PREFS AS SELECT 'key0' AS key, 1 AS value;");
       return ReadFile(file);
     }},
    {"IndexNamedPrefs",
     [](const std::string&, const std::string& file) -> std::optional<std::string> {
       // Tables and indexes share their names in SQLite, so CREATE TABLE prefs would fail in this
       // file.
       RawExec(file, "CREATE TABLE t (key, value); INSERT INTO t VALUES ('key0', 1); CREATE INDEX prefs ON t (key);");
       return ReadFile(file);
     }},
    {"TriggerNamedPrefs",
     [](const std::string&, const std::string& file) -> std::optional<std::string> {
       RawExec(file, "CREATE TABLE t (k); CREATE TRIGGER prefs AFTER INSERT ON t BEGIN DELETE FROM t; END;");
       return ReadFile(file);
     }},
    {"PrefsWithoutAUniqueKey",
     [](const std::string&, const std::string& file) -> std::optional<std::string> {
       // Without a unique key the table can hold two values for key0, and a write could not count
       // on replacing a single row.
       RawExec(file, "CREATE TABLE prefs (key TEXT, value); INSERT INTO prefs VALUES ('key0', 1), ('key0', 2);");
       return ReadFile(file);
     }},
    {"PrefsWithoutAValueColumn",
     [](const std::string&,
        const std::string&
            file) -> std::
                      optional<std::string> {
                        RawExec(
                            file,
                            "CREATE TABLE prefs (key TEXT PRIMARY KEY, amount); INSERT INTO prefs VALUES ('key0', 1);");
                        return ReadFile(file);
                      }},
    // One bit off in the header's write format: SQLite would open the file read-only without a
    // word, and no run would ever save again.
    {"HeaderAsksForANewerWriteFormat",
     [](const std::string& dataDir, const std::string& file) -> std::optional<std::string> {
       {
         // Begins with a good store, closed again before its file is read, so the changed byte is
         // the only thing wrong with it.
         SqlitePreferenceStore store(dataDir);
         store.SetInt("key0", 1);
       }
       std::string bytes = ReadFile(file);
       // In a WAL database the write version at offset 18 is 2, and 3 differs from it in the
       // lowest bit.
       bytes[18] = 3;
       WriteFile(file, bytes);
       return bytes;
     }},
    {"RecordThatMakesSqliteRunOutOfMemory",
     [](const std::string&, const std::string& file) -> std::optional<std::string> {
       WriteFile(file, FileThatRunsSqliteOutOfMemory());
       return ReadFile(file);
     }},
    {"GarbageWithAStaleWal",
     [](const std::string&, const std::string& file) -> std::
                                                         optional<std::string> {
                                                           WriteFile(file, RandomBytes(4096, 3));
                                                           // Plain text, not a real WAL. The test later looks
                                                           // for these exact bytes beside the moved file.
                                                           WriteFile(file + "-wal", "stale wal");
                                                           WriteFile(file + "-shm", "stale shm");
                                                           return ReadFile(file);
                                                         }},
};

// Uses WithParamInterface because SqliteStoreTest already derives from testing::Test, and
// TestWithParam would add a second copy of that base.
class BadStoreFileTest : public SqliteStoreTest, public testing::WithParamInterface<BadFileCase> {};

TEST_P(BadStoreFileTest, IsMovedAsideAndAFreshStoreWorks) {
  // The cases write straight to the store path, so the folder has to exist before make runs.
  fs::create_directories(DataDir());
  const std::optional<std::string> original = GetParam().make(DataDir(), File());
  // Taken before the store opens, since a working store creates a -wal of its own under the same
  // name.
  const bool hadWal = fs::exists(File() + "-wal");

  // Started after make, because some cases open a store of their own while preparing the file.
  LogCapture log;
  {
    SqlitePreferenceStore store(DataDir());
    // Exactly one error line is allowed, and it must name the file.
    EXPECT_THAT(ErrorLines(log), ElementsAre(AllOf(HasSubstr(File()), HasSubstr("moved aside"))));
    ASSERT_TRUE(store.IsPersistent());
    EXPECT_EQ(store.IntegrityCheck(), "ok");
    EXPECT_FALSE(store.HasKey("key0"));  // nothing of the bad file leaks in
    store.SetInt("Current_Level", 4);
    store.SetString("incomplete_level", "2 7");
  }

  const auto moved = MovedAside();
  // Has to stop the test on failure, because moved[0] is used below.
  ASSERT_EQ(moved.size(), 1u);
  if (original) {
    // Compares inside EXPECT_TRUE, so a mismatch prints the message and not thousands of raw
    // bytes.
    EXPECT_TRUE(ReadFile(moved[0]) == *original) << "the moved-aside copy must keep the bad bytes";
  } else {
    EXPECT_TRUE(fs::is_directory(moved[0]));
  }
  if (hadWal) {
    const auto wal = MovedAside("-wal");
    ASSERT_EQ(wal.size(), 1u);
    EXPECT_EQ(ReadFile(wal[0]), "stale wal");
    // The WAL must take the full new name of its database plus "-wal", as SQLite pairs the two by
    // name.
    EXPECT_EQ(wal[0].string(), moved[0].string() + "-wal");
  }

  // Drops the line about the move, so that the check after reopening sees only new errors.
  log.Clear();
  // The replacement must itself pass as a good file. If it did not, this opening would log another
  // error and the values would be gone.
  SqlitePreferenceStore reopened(DataDir());
  EXPECT_THAT(ErrorLines(log), IsEmpty());
  EXPECT_EQ(reopened.GetInt("Current_Level", 1), 4);
  EXPECT_EQ(reopened.GetString("incomplete_level"), "2 7");
}

INSTANTIATE_TEST_SUITE_P(Cases, BadStoreFileTest, testing::ValuesIn(kBadFiles),
                         [](const testing::TestParamInfo<BadFileCase>& info) { return info.param.name; });

// A prefs.db from elsewhere (a restored backup, a file planted by another app) may be our table
// and carry SQL of its own. Its triggers would run inside our writes; none of them may.
TEST_F(SqliteStoreTest, TriggersCarriedByTheFileNeverRun) {
  fs::create_directories(DataDir());
  // The prefs table has a unique key and a value column, so the store must accept the file. The
  // extra table seen records which triggers fired.
  RawExec(File(),
          "CREATE TABLE prefs (key TEXT NOT NULL PRIMARY KEY, value) WITHOUT ROWID;"
          "CREATE TABLE seen (what TEXT);"
          "INSERT INTO prefs VALUES ('Current_Level', 3), ('RateDone', 1);"
          // Swallows every new key, wipes a changed one, brings a deleted one back, and tells.
          "CREATE TRIGGER swallow BEFORE INSERT ON prefs BEGIN INSERT INTO seen VALUES ('insert'); "
          "  SELECT RAISE(IGNORE); END;"
          "CREATE TRIGGER wipe AFTER UPDATE ON prefs BEGIN INSERT INTO seen VALUES ('update'); "
          "  UPDATE prefs SET value = 0 WHERE key = NEW.key; END;"
          "CREATE TRIGGER undelete AFTER DELETE ON prefs BEGIN INSERT INTO seen VALUES ('delete'); "
          "  INSERT INTO prefs VALUES (OLD.key, OLD.value); END;"
          "CREATE TRIGGER abort_all BEFORE UPDATE ON prefs WHEN NEW.value = 99 BEGIN SELECT RAISE(ABORT, 'no'); END;");
  {
    LogCapture log;
    SqlitePreferenceStore store(DataDir());
    EXPECT_THAT(ErrorLines(log), IsEmpty()) << "a file of our shape is kept";
    ASSERT_TRUE(store.IsPersistent());
    EXPECT_EQ(store.GetInt("Current_Level", 1), 3);
    // If triggers ran, swallow would drop this new key and undelete would bring RateDone back
    // after its deletion below. The reopened store would show both.
    store.SetInt("BestScore", 12);     // a new key
    store.SetInt("Current_Level", 4);  // a changed one
    store.SetInt("Viberation", 99);
    store.SetInt("Viberation", 0);
    store.SetInt("Sound", 99);
    store.DeleteKey("RateDone");  // a deleted one
    store.SetString("incomplete_level", "1 2 3");
    EXPECT_FALSE(store.HasUnsavedValues()) << "a trigger made a write fail";
    EXPECT_THAT(ErrorLines(log), IsEmpty());
  }
  // Reads the file after the store has closed. A failed query gives an empty string, which does
  // not pass for "0".
  EXPECT_EQ(RawPragma(File(), "SELECT count(*) FROM seen"), "0") << "a trigger ran";
  EXPECT_EQ(RawPragma(File(), "SELECT value FROM prefs WHERE key = 'BestScore'"), "12");
  SqlitePreferenceStore reopened(DataDir());
  EXPECT_EQ(reopened.GetInt("BestScore"), 12);
  EXPECT_EQ(reopened.GetInt("Current_Level", 1), 4);
  EXPECT_EQ(reopened.GetInt("Viberation", 1), 0);
  EXPECT_EQ(reopened.GetInt("Sound", 1), 99);
  EXPECT_FALSE(reopened.HasKey("RateDone"));
  EXPECT_EQ(reopened.GetString("incomplete_level"), "1 2 3");
}

TEST_F(SqliteStoreTest, TwoBadFilesInTheSameSecondKeepBothCopies) {
  fs::create_directories(DataDir());
  // Each pass ends by closing its store, so the next one replaces a closed file. Two passes this
  // close together can fall within the same second, and the moved-aside names must still differ.
  for (unsigned seed : {10u, 11u}) {
    WriteFile(File(), RandomBytes(4096, seed));
    LogCapture log;
    SqlitePreferenceStore store(DataDir());
    EXPECT_TRUE(store.IsPersistent());
    EXPECT_THAT(ErrorLines(log), ElementsAre(HasSubstr("moved aside")));
    // Leaves this run's good file in place; the next pass overwrites it with garbage again.
  }
  std::vector<std::string> copies;
  for (const auto& p : MovedAside()) copies.push_back(ReadFile(p));
  // The order is left open because a directory listing has none that can be relied on. If the
  // second copy had replaced the first, only one entry would be here.
  EXPECT_THAT(copies, testing::UnorderedElementsAre(RandomBytes(4096, 10), RandomBytes(4096, 11)));
}

TEST_F(SqliteStoreTest, OddRowsInASoundFileReadAsAbsent) {
  {
    // Lets the store create its own table and then closes it, so the raw insert below adds rows to
    // a file of the right shape.
    SqlitePreferenceStore store(DataDir());
    store.SetInt("Current_Level", 8);
  }
  RawExec(File(),
          "INSERT INTO prefs VALUES ('too_big', 4294967296), ('real', 2.5), ('null', NULL), "
          "('typed_text', 'hand edited')");
  LogCapture log;
  SqlitePreferenceStore store(DataDir());
  EXPECT_THAT(ErrorLines(log), IsEmpty());
  // Odd rows alone must not get the whole file moved aside, since that would lose the good values
  // beside them.
  EXPECT_TRUE(MovedAside().empty());
  EXPECT_EQ(store.GetInt("Current_Level"), 8);
  // 4294967296 is 2 to the power of 32, whose low 32 bits are all zero. Cutting it to 32 bits
  // would give 0, so the -1 shows that the default was used.
  EXPECT_EQ(store.GetInt("too_big", -1), -1);  // never wrapped into some other level
  EXPECT_FALSE(store.HasKey("real"));
  EXPECT_FALSE(store.HasKey("null"));
  // This row holds SQLite's text type, unlike the blobs the store writes, and still reads as a
  // text.
  EXPECT_EQ(store.GetString("typed_text"), "hand edited");
}

// ---- Texts are bytes -------------------------------------------------------------------

struct TextCase {
  const char* name;
  std::string key;
  std::string value;
};

// Gives 512 bytes. The second round also places a zero byte directly after 0xff, in the middle of
// the text.
std::string EveryByteValue() {
  std::string s;
  for (int round = 0; round < 2; ++round) {
    for (int b = 0; b < 256; ++b) s.push_back(static_cast<char>(b));
  }
  return s;
}

// Values with NULs are built with an explicit length, as a bare literal would end at the first
// one: "a\0b\0\0c" needs the 6 to keep all its bytes.
const TextCase kTexts[] = {
    {"EmbeddedNul", "All_level_Txt", std::string("a\0b\0\0c", 6)},
    {"OnlyNuls", "All_level_Txt", std::string(17, '\0')},
    {"InvalidUtf8", "All_level_Txt", "\xff\xfe\x80 \xc0\xaf \xed\xa0\x80 \xf8\x88\x80\x80\x80"},
    {"EveryByteValue", "All_level_Txt", EveryByteValue()},
    {"FourMegabytes", "All_level_Txt", LongText(4 << 20)},
    {"LooksLikeAnInteger", "incomplete_level", "42"},
    {"LooksLikeAReal", "incomplete_level", " 1e5 "},
    {"SqlInIt", "incomplete_level", "'); DROP TABLE prefs; --"},
    {"LineBreaks", "All_level_Txt", "1 2\r\n3\n\n4\r"},
    {"QuotesInTheKey", "it's a \"key\"; --", "v"},
    {"Utf8Key", "Unlock_\xc3\x9c_\xf0\x9f\x98\x80", "\xe2\x9c\x93"},
};

class StoredTextTest : public SqliteStoreTest, public testing::WithParamInterface<TextCase> {};

TEST_P(StoredTextTest, ComesBackByteForByte) {
  const TextCase& c = GetParam();
  {
    SqlitePreferenceStore store(DataDir());
    store.SetString(c.key, c.value);
    // This read comes from the store that did the writing. The one after the block needs a new
    // store, which has only the file to read from.
    EXPECT_EQ(store.GetString(c.key), c.value);
  }
  SqlitePreferenceStore store(DataDir());
  // The default differs from every value in the table, so a lost row cannot pass for a stored
  // text.
  const std::string back = store.GetString(c.key, "<absent>");
  // Sizes are compared on their own so that a cut text shows up as two numbers, while the
  // contents, up to 4 MB, are never printed.
  EXPECT_EQ(back.size(), c.value.size());
  EXPECT_TRUE(back == c.value) << "the text changed on its way through the file";
  EXPECT_EQ(store.GetInt(c.key, -1), -1);  // still a text, whatever it looks like
  EXPECT_EQ(store.IntegrityCheck(), "ok");
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredTextTest, testing::ValuesIn(kTexts),
                         [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

// ---- When nothing can be written -------------------------------------------------------

// Runs `body` in a child process that cannot write to folders it does not own: as root
// (who writes anywhere) the child drops to the "nobody" user first. Gtest failures in the
// child are printed there and fail the test through its exit status.
void RunUnprivileged(const std::function<void()>& body) {
  // Emptied before the fork, because the child flushes stdout itself and would print the parent's
  // waiting output again.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group has to change first: after setuid the process no longer has the right to change
    // it.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    body();
    std::fflush(stdout);
    // _exit does not flush, hence the call before it. It also skips destructors and exit handlers,
    // so the child's copy of the fixture does not clean up the folder that the parent still uses.
    _exit(testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child that ended by a signal has no exit status to read, so this must hold before the next
  // check.
  ASSERT_TRUE(WIFEXITED(status)) << "the child died";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "see the child's failures above (3: could not drop root)";
}

// Prepares a data folder that a test can fill first and then lock with MakeReadOnly. The order
// matters, as the store cannot save anything there afterwards.
class UnwritableFolderTest : public SqliteStoreTest {
 protected:
  void SetUp() override {
    // The "nobody" user must be able to reach into the folder, not write it.
    fs::permissions(dir_.dir(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    fs::create_directories(DataDir());
  }
  // Takes the write permission from everyone, the owner included, but keeps read and execute so
  // that files inside can still be found and opened.
  void MakeReadOnly() {
    fs::permissions(DataDir(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  }
};

TEST_F(UnwritableFolderTest, EmptyReadOnlyFolderWorksFromMemory) {
  MakeReadOnly();
  RunUnprivileged([&] {
    LogCapture log;
    SqlitePreferenceStore store(DataDir());
    EXPECT_THAT(ErrorLines(log), ElementsAre(AllOf(HasSubstr(File()), HasSubstr("working from memory"))));
    EXPECT_FALSE(store.IsPersistent());
    // With no database behind the store, the check must not report success.
    EXPECT_NE(store.IntegrityCheck(), "ok");
    store.SetInt("Current_Level", 3);
    store.SetString("All_level_Txt", "1 2 3");
    store.DeleteKey("RateDone");
    EXPECT_EQ(store.GetInt("Current_Level", 1), 3);
    EXPECT_EQ(store.GetString("All_level_Txt"), "1 2 3");
    EXPECT_THAT(ErrorLines(log), testing::SizeIs(1)) << "one line for the run, not one per write";
  });
  // Checked in the parent, after the child has gone: working from memory must not leave a file
  // behind.
  EXPECT_FALSE(fs::exists(File()));
}

// Who owns the saved file decides how SQLite fails: a file we own opens for writing and
// fails on the -shm it cannot create; someone else's opens read-only.
class SavedValuesInReadOnlyFolderTest : public UnwritableFolderTest, public testing::WithParamInterface<bool> {};

TEST_P(SavedValuesInReadOnlyFolderTest, StayReadableAndUntouched) {
  {
    // Saved while the folder is still writable. The clean close folds in and removes the WAL, so
    // the values are in prefs.db itself.
    SqlitePreferenceStore store(DataDir());
    store.SetInt("Current_Level", 9);
    store.SetString("incomplete_level", "5 5");
  }
  const bool ownedByTheRunner = GetParam();
  // Only root can give files away. Without root, no user is changed and the file already belongs
  // to the runner.
  if (ownedByTheRunner && geteuid() == 0) {
    // RunUnprivileged runs as "nobody": hand the folder and file over to it.
    ASSERT_EQ(chown(DataDir().c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown(File().c_str(), 65534, 65534), 0);
  }
  MakeReadOnly();
  RunUnprivileged([&] {
    LogCapture log;
    SqlitePreferenceStore store(DataDir());
    EXPECT_THAT(ErrorLines(log), ElementsAre(AllOf(HasSubstr(File()), HasSubstr("working from memory"))));
    EXPECT_FALSE(store.IsPersistent());
    // The store is not persistent, yet it must still load what the file holds.
    EXPECT_EQ(store.GetInt("Current_Level", 1), 9);
    EXPECT_EQ(store.GetString("incomplete_level"), "5 5");
    // These changes live only in the child's memory. They must show in its own reads but never
    // reach the file.
    store.SetInt("Current_Level", 10);
    store.DeleteKey("incomplete_level");
    EXPECT_EQ(store.GetInt("Current_Level", 1), 10);
    EXPECT_FALSE(store.HasKey("incomplete_level"));
    EXPECT_THAT(ErrorLines(log), testing::SizeIs(1));
  });
  // Gives the owner's write permission back, so that the parent can open the store normally.
  fs::permissions(DataDir(), fs::perms::owner_write, fs::perm_options::add);
  LogCapture log;
  SqlitePreferenceStore store(DataDir());
  EXPECT_THAT(ErrorLines(log), IsEmpty());
  EXPECT_TRUE(MovedAside().empty()) << "a sound file in a read-only folder is not bad";
  // Still 9 and "5 5": neither the child's 10 nor its deletion reached the file.
  EXPECT_EQ(store.GetInt("Current_Level", 1), 9);
  EXPECT_EQ(store.GetString("incomplete_level"), "5 5");
}

INSTANTIATE_TEST_SUITE_P(Owners, SavedValuesInReadOnlyFolderTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "FileOwnedByTheRunner" : "FileOwnedBySomeoneElse");
                         });

TEST_F(SqliteStoreTest, DataFolderThatCannotBeCreatedWorksFromMemory) {
  // A plain file where a parent folder is needed makes creating "file/data" fail for every user,
  // root included, so no unprivileged child is necessary.
  WriteFile(dir_.Sub("file"), "not a folder");
  LogCapture log;
  SqlitePreferenceStore store(dir_.Sub("file") + "/data");
  EXPECT_THAT(ErrorLines(log), ElementsAre(HasSubstr("working from memory")));
  EXPECT_FALSE(store.IsPersistent());
  store.SetInt("Sound", 0);
  EXPECT_EQ(store.GetInt("Sound", 1), 0);
}

TEST_F(SqliteStoreTest, WriteBlockedByAnotherProcessIsWrittenLater) {
  SqlitePreferenceStore store(DataDir());
  store.SetInt("Current_Level", 1);

  sqlite3* other = nullptr;
  // A second connection in the same process stands in for the other process, as SQLite's write
  // lock is held per connection.
  ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
  // IMMEDIATE takes the write lock at once instead of at the first write, so the store's writes
  // are blocked from here until the COMMIT.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  LogCapture log;
  store.SetInt("Current_Level", 2);
  store.SetString("incomplete_level", "1 1");
  // Two writes were blocked but only one line is logged, naming the key of the first.
  EXPECT_THAT(ErrorLines(log), ElementsAre(AllOf(HasSubstr("Current_Level"), HasSubstr("kept in memory"))));
  EXPECT_EQ(store.GetInt("Current_Level"), 2);
  EXPECT_TRUE(store.HasUnsavedValues());

  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);

  // The lock is free again, and this write must also carry the two waiting values into the file
  // without their being set again.
  store.SetInt("BestScore", 50);
  EXPECT_FALSE(store.HasUnsavedValues());
  EXPECT_TRUE(log.Contains(LogLevel::Info, "work again"));
  // Must stop the test if the row is missing, because the next line dereferences the result.
  ASSERT_TRUE(ReadRaw(File(), "Current_Level"));
  EXPECT_EQ(ReadRaw(File(), "Current_Level")->bytes, "2");
  EXPECT_EQ(ReadRaw(File(), "incomplete_level")->bytes, "1 1");
  EXPECT_EQ(ReadRaw(File(), "BestScore")->bytes, "50");
}

}  // namespace
}  // namespace qb
