// Puts arbitrary bytes where the store expects prefs.db (a disk error, a half-copied backup, a
// file edited by hand) and opens the store on it. It must never crash; in a writable folder it
// either keeps the file or moves it aside exactly as found and starts afresh, and either way what
// is set next reaches the file and is there after a reopen.
//
// The input is the file itself. When it holds the line "--prefs.db-wal--" between line feeds, the
// bytes after it are the write-ahead log left beside the file (a process killed mid-session).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

#include "FuzzSeeds.h"
#include "platform/log/Log.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "support/TempFolder.h"

using quembly::fuzz::Expect;
using quembly::fuzz::ReadFile;
using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kWalMarker = "\n--prefs.db-wal--\n";

void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Expect(static_cast<bool>(out), "cannot write into the scratch folder");
}

// The moved-aside copy, when there is one: prefs.db.corrupt-<time>[-n], not its -wal or -shm.
fs::path MovedAside(const fs::path& dir) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("prefs.db.corrupt-", 0) != 0) continue;
    if (name.ends_with("-wal") || name.ends_with("-shm")) continue;
    return entry.path();
  }
  return {};
}

// --- Seeds: files the store itself leaves, and SQLite files of shapes it must cope with. ---

std::string StoreFile(const std::function<void(qb::SqlitePreferenceStore&)>& fill, bool killed) {
  quembly::test::TempFolder dir("quembly-fuzz-prefs-seed");
  Expect(!dir.path().empty(), "cannot create a scratch folder");
  auto store = std::make_unique<qb::SqlitePreferenceStore>(dir.dir().string());
  fill(*store);
  const fs::path db = dir.dir() / qb::SqlitePreferenceStore::kFileName;
  if (killed) {
    // Copied while the connection is open: the changes are still in the WAL, as after a kill.
    return ReadFile(db) + std::string(kWalMarker) + ReadFile(db.string() + "-wal");
  }
  store.reset();
  return ReadFile(db);
}

std::string SqliteFile(const std::vector<std::string>& statements) {
  quembly::test::TempFolder dir("quembly-fuzz-prefs-seed");
  Expect(!dir.path().empty(), "cannot create a scratch folder");
  const std::string path = (dir.dir() / "seed.db").string();
  sqlite3* db = nullptr;
  Expect(sqlite3_open(path.c_str(), &db) == SQLITE_OK, "cannot create a seed database");
  for (const std::string& sql : statements) {
    Expect(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK, "a seed statement fails: " + sql);
  }
  sqlite3_close(db);
  return ReadFile(path);
}

std::vector<quembly::fuzz::Seed> MakeSeeds() {
  const auto progress = [](qb::SqlitePreferenceStore& s) {
    s.SetInt("Current_Level", 12);
    s.SetInt("Current_Ball", 3);
    s.SetInt("Unlock_Ball_3", 1);
    s.SetString("incomplete_level", "2 0 1");
    s.SetString("a\0b"s, "\0\xff"s);
    s.DeleteKey("Current_Ball");
  };
  const std::string saved = StoreFile(progress, false);
  // Our own table, written by hand with small pages, holding values of every storage class: the
  // store skips what it never writes (NULL, a float, an integer past 32 bits).
  const std::string smallPages = SqliteFile({
      "PRAGMA page_size=512",
      "CREATE TABLE prefs (key TEXT NOT NULL PRIMARY KEY, value) WITHOUT ROWID",
      "INSERT INTO prefs VALUES ('Current_Level', 7), ('Sound', 0), ('blob', x'00ff'), ('text', 'plain'),"
      " ('null', NULL), ('float', 1.5), ('big', 4294967296), ('', -1)",
  });
  // One bit off in the header's write format: SQLite opens such a file read-only, which must not
  // leave the game working from memory for good.
  std::string newerWriteFormat = saved;
  if (newerWriteFormat.size() > 18) newerWriteFormat[18] = 3;
  return {
      {"store_saved", saved},
      {"newer_write_format", newerWriteFormat},
      {"store_killed", StoreFile(progress, true)},
      {"store_empty", StoreFile([](qb::SqlitePreferenceStore&) {}, false)},
      {"small_pages", smallPages},
      {"rollback_journal", SqliteFile({"PRAGMA page_size=512", "PRAGMA journal_mode=DELETE",
                                       "CREATE TABLE prefs (key TEXT NOT NULL PRIMARY KEY, value) WITHOUT ROWID",
                                       "INSERT INTO prefs VALUES ('BestScore', 99)"})},
      {"other_shape",
       SqliteFile({"PRAGMA page_size=512", "CREATE TABLE prefs (a, b, c)", "INSERT INTO prefs VALUES (1, 2, 3)"})},
      {"prefs_is_view", SqliteFile({"PRAGMA page_size=512", "CREATE VIEW prefs AS SELECT 1 AS key, 2 AS value"})},
      {"upper_case_name",
       SqliteFile({"PRAGMA page_size=512", "CREATE TABLE PREFS (key TEXT NOT NULL PRIMARY KEY, value) WITHOUT ROWID",
                   "INSERT INTO PREFS VALUES ('Current_Level', 5)"})},
      {"index_named_prefs", SqliteFile({"PRAGMA page_size=512", "CREATE TABLE t (k)", "CREATE INDEX prefs ON t (k)"})},
      {"key_not_unique", SqliteFile({"PRAGMA page_size=512", "CREATE TABLE prefs (key TEXT, value)",
                                     "INSERT INTO prefs VALUES ('Sound', 1), ('Sound', 0)"})},
      // A file may carry SQL of its own; none of it may run when the store writes.
      {"trigger_eats_writes",
       SqliteFile(
           {"PRAGMA page_size=512", "CREATE TABLE prefs (key TEXT NOT NULL PRIMARY KEY, value) WITHOUT ROWID",
            "CREATE TRIGGER eat AFTER INSERT ON prefs BEGIN DELETE FROM prefs WHERE key = NEW.key; END",
            "CREATE TRIGGER eat_update AFTER UPDATE ON prefs BEGIN DELETE FROM prefs WHERE key = NEW.key; END"})},
      {"other_tables", SqliteFile({"PRAGMA page_size=512", "CREATE TABLE scores (n INTEGER)",
                                   "INSERT INTO scores VALUES (1)", "CREATE INDEX scores_n ON scores (n)"})},
      {"truncated", smallPages.substr(0, smallPages.size() / 2 + 7)},
      {"header_only", "SQLite format 3\0"s + std::string(84, '\0')},
      {"empty", ""},
      {"not_sqlite", "Current_Level=12\nSound=1\n"},
  };
}

// A folder of this process's own, emptied before each input, so no input meets a file another
// left behind.
std::unique_ptr<quembly::test::TempFolder> scratch;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  quembly::fuzz::WriteSeedsIfAsked(*argc, *argv, MakeSeeds);
  // A bad file is logged by design; the lines are checked per input, not printed.
  qb::Log::Configure("", false);
  scratch = std::make_unique<quembly::test::TempFolder>("quembly-fuzz-prefs-file");
  Expect(!scratch->path().empty(), "cannot create a scratch folder");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scratch->Empty();
  const fs::path dir = scratch->dir();
  const fs::path db = dir / qb::SqlitePreferenceStore::kFileName;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t marker = input.find(kWalMarker);
  const std::string_view file = input.substr(0, marker);
  WriteFile(db, file);
  if (marker != std::string_view::npos) WriteFile(db.string() + "-wal", input.substr(marker + kWalMarker.size()));

  auto store = std::make_unique<qb::SqlitePreferenceStore>(dir.string());
  Expect(store->IsPersistent(), "the store gave up on a file in a writable folder instead of moving it aside");
  const fs::path aside = MovedAside(dir);
  if (!aside.empty() && marker == std::string_view::npos) {
    Expect(ReadFile(aside) == file, "the moved-aside copy differs from the file that was found");
  }

  store->SetInt("fuzz.probe", 42);
  store->SetString("fuzz.text", "x\0y"s);
  if (store->HasUnsavedValues()) return 0;  // a file that takes no writes: logged, kept in memory
  store.reset();

  qb::LogCapture log;
  store = std::make_unique<qb::SqlitePreferenceStore>(dir.string());
  Expect(store->IsPersistent(), "the store's own file is not reopened");
  Expect(store->GetInt("fuzz.probe", 0) == 42, "an integer set after opening is lost on reopen");
  Expect(store->GetString("fuzz.text") == "x\0y"s, "a text set after opening is lost on reopen");
  for (const qb::LogLine& line : log.Lines()) {
    Expect(line.level != qb::LogLevel::Error, "reopening the store's own file logged an error: " + line.text);
  }
  store.reset();
  return 0;
}
