#pragma once
// The preferences store kept in SQLite: `prefs.db` in the data folder.
//
// Every value is read into memory when the store opens, so reads never touch the disk.
// Each Set/Delete is written through at once as its own autocommit in WAL mode with
// synchronous=NORMAL: once the call returns the change is in the WAL, and a crash or a
// kill of the process loses nothing (only a power cut may lose the last few writes).
//
// The store never stops the game:
// - a file that cannot be opened, is not a database, fails `PRAGMA quick_check` (or makes SQLite
//   run out of memory reading it), or names a file format SQLite opens only read-only is
//   renamed to `prefs.db.corrupt-<unix time>` (with its -wal and -shm), one error line is
//   logged, and a fresh store is started;
// - when nothing can be written (read-only folder or file, a locked database), one error
//   line is logged, whatever can still be read is loaded, and the store works from memory;
// - a write that fails at run time (disk full, database locked by another process) is
//   logged once, the value stays in memory, and it is written again after the next write
//   that succeeds.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/prefs/PreferenceStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace qb {

class SqlitePreferenceStore final : public PreferenceStore {
 public:
  static constexpr const char* kFileName = "prefs.db";

  // Opens (creating as needed) `dataDir` and `dataDir/prefs.db`. Never throws; see above
  // for what happens when the file is bad or cannot be written.
  explicit SqlitePreferenceStore(const std::string& dataDir);
  ~SqlitePreferenceStore() override;
  SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
  SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

  using PreferenceStore::GetInt;
  using PreferenceStore::GetString;

  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) const override;
  void SetInt(std::string_view key, std::int32_t value) override;
  std::string GetString(std::string_view key, std::string_view defaultValue) const override;
  void SetString(std::string_view key, std::string_view value) override;
  void DeleteKey(std::string_view key) override;
  bool HasKey(std::string_view key) const override;

  // Whether writes reach the file; false once the store works from memory only.
  bool IsPersistent() const { return db_ != nullptr; }
  // Whether some value set in this run has not reached the file yet (a failed write).
  bool HasUnsavedValues() const { return !unsaved_.empty(); }
  // `dataDir/prefs.db`.
  const std::string& FilePath() const { return path_; }

  // The rows of `PRAGMA integrity_check` joined by '\n': "ok" for a sound file.
  // When working from memory: "no database: working from memory".
  std::string IntegrityCheck() const;

 private:
  enum class OpenOutcome { Opened, BadFile, Unwritable };
  struct OpenResult {
    OpenOutcome outcome;
    std::string reason;
  };

  OpenResult Open();
  // Closes and forgets what was read; the outcome follows the SQLite code unless `fileIsBad`.
  OpenResult Fail(int rc, std::string what, bool fileIsBad = false);
  // Replaces the cache with the rows of `db`; an SQLite result code.
  int LoadRows(sqlite3* db);
  // Prepares the write statements on db_; an SQLite result code.
  int Prepare();
  std::size_t LoadReadOnly();
  bool MoveAside(std::string* movedTo, std::string* error);
  void Close();

  // Writes what the cache holds for `key` (a value, or its absence) to the file.
  void Persist(std::string_view key);
  bool WriteRow(std::string_view key, std::string* error);

  std::string path_;
  MemoryPreferenceStore cache_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  std::unordered_set<std::string> unsaved_;
};

}  // namespace qb
