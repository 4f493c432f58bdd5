#include "platform/prefs/SqlitePreferenceStore.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>
#include <vector>

#include "platform/log/Log.h"

namespace qb {
namespace fs = std::filesystem;
namespace {

// Long enough to ride out another connection's write, short enough not to stall a frame
// for long if one holds the file.
constexpr int kBusyTimeoutMs = 100;

// Texts are stored as blobs so that any bytes (embedded NUL, invalid UTF-8) come back
// exactly and never meet a column affinity; integers as integers. The storage class of a
// value tells the kind apart.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT NOT NULL PRIMARY KEY, value) WITHOUT ROWID";
constexpr const char* kSelectAll = "SELECT key, value FROM prefs";
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
    "ON CONFLICT (key) DO UPDATE SET value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";

// A zero-length text bound from a null pointer would be stored as NULL.
const char* NonNull(std::string_view s) { return s.data() ? s.data() : ""; }

// Whether a failure says the file itself is bad (move it aside), rather than that it
// cannot be written or reached right now (keep it, work from memory).
bool MeansBadFile(int rc) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
    case SQLITE_MISMATCH:
    case SQLITE_ERROR:  // e.g. a "prefs" table of another shape
      return true;
    default:  // CANTOPEN, READONLY, PERM, BUSY, LOCKED, FULL, IOERR, NOMEM, ...
      return false;
  }
}

// SQLite runs out of memory on some broken files (a record or a page that claims to be huge),
// every time it reads them. On a save this small that is the file's doing, not a passing
// shortage: kept, it would stop every later run from saving. (The file is moved aside, not
// deleted, should the memory really have run out.)
bool RunsOutOfMemoryOnIt(int rc, bool existed, const std::string& path) {
  constexpr std::uintmax_t kSmallFileBytes = 64u * 1024u * 1024u;
  if ((rc & 0xff) != SQLITE_NOMEM || !existed) return false;
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  return !ec && size <= kSmallFileBytes;
}

// Whether an open failed for want of something the process may have again later, which
// says nothing about the file.
bool IsPassingShortage(int error) {
  return error == EMFILE || error == ENFILE || error == ENOMEM || error == EINTR || error == EAGAIN || error == EBUSY ||
         error == EIO;
}

// Runs `sql` and collects the first column of its rows as text.
int QueryTexts(sqlite3* db, const char* sql, std::vector<std::string>* rows) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    const int size = sqlite3_column_bytes(st, 0);
    rows->emplace_back(text ? text : "", text ? static_cast<std::size_t>(size) : 0);
  }
  sqlite3_finalize(st);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string Joined(const std::vector<std::string>& rows) {
  std::string out;
  for (const auto& row : rows) {
    if (!out.empty()) out += '\n';
    out += row;
  }
  return out;
}

// `file:` URI for a path, every byte outside the unreserved set percent-encoded so that
// no character of the path can be read as a URI parameter.
std::string FileUri(const std::string& path) {
  std::error_code ec;
  const std::string absolute = fs::absolute(path, ec).string();
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : ec ? path : absolute) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0xf];
    }
  }
  return uri;
}

enum class Header { Sound, NotADatabase, NewerWriteFormat };

// What the start of the file says. An empty file is sound: SQLite takes it for an empty
// database, and so do we. A header whose write format is newer than SQLite knows (byte 18 above
// 2; a single flipped bit does it) makes SQLite open the file read-only without a word: such a
// file would keep every later run from saving, though folder and file may well be written.
Header ReadHeader(const std::string& path) {
  static constexpr char kMagic[] = "SQLite format 3";  // 16 bytes with its NUL
  std::ifstream in(path, std::ios::binary);
  if (!in) return Header::Sound;  // unreadable: let SQLite report why
  char head[20] = {};
  in.read(head, sizeof head);
  const std::streamsize got = in.gcount();
  if (got == 0) return Header::Sound;
  if (got < static_cast<std::streamsize>(sizeof kMagic) || std::memcmp(head, kMagic, sizeof kMagic) != 0)
    return Header::NotADatabase;
  if (got >= 19 && static_cast<unsigned char>(head[18]) > 2) return Header::NewerWriteFormat;
  return Header::Sound;
}

}  // namespace

SqlitePreferenceStore::SqlitePreferenceStore(const std::string& dataDir)
    : path_((fs::path(dataDir) / kFileName).string()) {
  std::error_code ec;
  if (!dataDir.empty()) fs::create_directories(dataDir, ec);
  if (ec) {
    Log::Warnf(
        "prefs: cannot create the data folder {} ({}): working from memory, nothing set "
        "in this run will be saved",
        dataDir, ec.message());
    return;
  }

  const OpenResult first = Open();
  if (first.outcome == OpenOutcome::Opened) return;
  if (first.outcome == OpenOutcome::Unwritable) {
    const std::size_t loaded = LoadReadOnly();
    Log::Warnf(
        "prefs: {} {}: working from memory with {} saved values, nothing set in this run "
        "will be saved",
        path_, first.reason, loaded);
    return;
  }

  std::string movedTo, moveError;
  if (!MoveAside(&movedTo, &moveError)) {
    Log::Errorf(
        "prefs: {} {}, and it cannot be moved aside ({}): working from memory, nothing "
        "set in this run will be saved",
        path_, first.reason, moveError);
    return;
  }
  const OpenResult fresh = Open();
  if (fresh.outcome == OpenOutcome::Opened) {
    Log::Errorf("prefs: {} {}: moved aside to {}, starting a fresh store", path_, first.reason, movedTo);
  } else {
    Log::Errorf(
        "prefs: {} {}: moved aside to {}, but the fresh store {}: working from memory, "
        "nothing set in this run will be saved",
        path_, first.reason, movedTo, fresh.reason);
  }
}

SqlitePreferenceStore::~SqlitePreferenceStore() {
  if (!unsaved_.empty()) {
    Log::Errorf("prefs: {}: {} values set in this run could not be written and are lost", path_, unsaved_.size());
  }
  Close();
}

SqlitePreferenceStore::OpenResult SqlitePreferenceStore::Fail(int rc, std::string what, bool fileIsBad) {
  std::string reason = std::move(what);
  reason += ": ";
  reason += db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
  Close();
  cache_.Clear();
  return {fileIsBad || MeansBadFile(rc) ? OpenOutcome::BadFile : OpenOutcome::Unwritable, std::move(reason)};
}

SqlitePreferenceStore::OpenResult SqlitePreferenceStore::Open() {
  cache_.Clear();
  std::error_code ec;
  const fs::file_status status = fs::status(path_, ec);
  const bool existed = fs::exists(status);
  if (existed && !fs::is_regular_file(status)) {
    return {OpenOutcome::BadFile, "is not a regular file"};
  }
  // Decided before SQLite sees the file: closing a file that is not a database, SQLite
  // deletes the -wal and -shm beside it, and those belong with the moved-aside copy.
  if (existed) {
    switch (ReadHeader(path_)) {
      case Header::NotADatabase:
        return {OpenOutcome::BadFile, "is not a database (no SQLite header)"};
      case Header::NewerWriteFormat:
        return {OpenOutcome::BadFile, "names a file format this SQLite cannot write (header byte 18)"};
      case Header::Sound:
        break;
    }
  }

  int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    const int error = db_ ? sqlite3_system_errno(db_) : 0;
    OpenResult result = Fail(rc, "cannot be opened");
    // An existing file we cannot open is no use to anyone, unless the process only ran out
    // of something for now; a missing one we cannot create means the folder is not writable.
    result.outcome = existed && !IsPassingShortage(error) ? OpenOutcome::BadFile : OpenOutcome::Unwritable;
    return result;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // The file is outside input: a trigger it carries would run inside our own writes.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);

  // quick_check reads every page, so random bytes, a truncated file or broken pages show
  // up here rather than as a failed write in the middle of play.
  std::vector<std::string> rows;
  rc = QueryTexts(db_, "PRAGMA quick_check", &rows);
  if (rc != SQLITE_OK) return Fail(rc, "cannot be checked", RunsOutOfMemoryOnIt(rc, existed, path_));
  if (rows.empty() || rows.front() != "ok") {
    Close();
    return {OpenOutcome::BadFile, "fails quick_check: " + (rows.empty() ? std::string("no result") : rows.front())};
  }
  if (sqlite3_db_readonly(db_, "main") == 1) {
    Close();
    return {OpenOutcome::Unwritable, "is read-only"};
  }

  // Read what is there before writing anything, so that a database that turns out not to
  // be ours is moved aside exactly as it was found. Names are case-insensitive to SQLite:
  // "PREFS" is the table our statements reach, and an index or a view named so would only
  // make the CREATE below fail once the file had changed.
  rows.clear();
  rc = QueryTexts(db_, "SELECT type FROM sqlite_master WHERE name = 'prefs' COLLATE NOCASE", &rows);
  if (rc != SQLITE_OK) return Fail(rc, "cannot be read");
  for (const std::string& type : rows) {
    if (type != "table") {
      Close();
      return {OpenOutcome::BadFile, "holds a " + type + " named prefs instead of the table"};
    }
  }
  if (!rows.empty()) {
    rc = LoadRows(db_);
    if (rc != SQLITE_OK) return Fail(rc, "cannot be read", RunsOutOfMemoryOnIt(rc, existed, path_));
    // Preparing checks the table's shape (columns, a unique key) without writing.
    rc = Prepare();
    if (rc != SQLITE_OK) return Fail(rc, "has a prefs table of another shape");
  }

  rows.clear();
  rc = QueryTexts(db_, "PRAGMA journal_mode=WAL", &rows);
  if (rc != SQLITE_OK) return Fail(rc, "cannot switch to WAL");
  if (rows.size() != 1 || rows.front() != "wal") {
    // Still durable against a kill, only slower per write; not worth dropping the file.
    Log::Errorf("prefs: {} stays in journal mode {} instead of WAL", path_, Joined(rows));
  }
  // synchronous belongs to the connection, not the file: set it on every open.
  rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return Fail(rc, "cannot set synchronous=NORMAL");
  rc = sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return Fail(rc, "cannot create the prefs table");

  if (!upsert_) {
    rc = Prepare();
    if (rc != SQLITE_OK) return Fail(rc, "cannot prepare its statements");
  }
  return {OpenOutcome::Opened, {}};
}

int SqlitePreferenceStore::Prepare() {
  int rc = sqlite3_prepare_v3(db_, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_prepare_v3(db_, kDelete, -1, SQLITE_PREPARE_PERSISTENT, &delete_, nullptr);
  }
  return rc;
}

int SqlitePreferenceStore::LoadRows(sqlite3* db) {
  cache_.Clear();
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, kSelectAll, -1, &st, nullptr);
  if (rc != SQLITE_OK) return rc;
  std::size_t skipped = 0;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    // Blob accessors hand back the bytes of a text as they are, NULs included.
    const auto* keyBytes = static_cast<const char*>(sqlite3_column_blob(st, 0));
    const std::string_view key(keyBytes ? keyBytes : "",
                               keyBytes ? static_cast<std::size_t>(sqlite3_column_bytes(st, 0)) : 0);
    switch (sqlite3_column_type(st, 1)) {
      case SQLITE_INTEGER: {
        const sqlite3_int64 value = sqlite3_column_int64(st, 1);
        if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
          ++skipped;
        } else {
          cache_.SetInt(key, static_cast<std::int32_t>(value));
        }
        break;
      }
      case SQLITE_BLOB:
      case SQLITE_TEXT: {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(st, 1));
        const int size = sqlite3_column_bytes(st, 1);
        cache_.SetString(key, std::string_view(bytes ? bytes : "", bytes ? size : 0));
        break;
      }
      default:  // NULL or a float: nothing this store ever writes
        ++skipped;
        break;
    }
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) {
    cache_.Clear();
    return rc;
  }
  if (skipped > 0) {
    Log::Infof("prefs: {}: skipped {} stored values that are neither a 32-bit integer nor a text", path_, skipped);
  }
  return SQLITE_OK;
}

std::size_t SqlitePreferenceStore::LoadReadOnly() {
  std::error_code ec;
  if (!fs::is_regular_file(path_, ec)) return 0;
  auto tryLoad = [this](const std::string& name, int flags) {
    sqlite3* db = nullptr;
    const bool ok = sqlite3_open_v2(name.c_str(), &db, flags, nullptr) == SQLITE_OK && LoadRows(db) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
  };
  if (tryLoad(path_, SQLITE_OPEN_READONLY)) return cache_.Size();
  // With no -wal beside it everything is in the main file, which can then be read as
  // immutable: that needs no -shm, which a read-only folder cannot hold.
  if (!fs::exists(path_ + "-wal", ec) &&
      tryLoad(FileUri(path_) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI)) {
    return cache_.Size();
  }
  cache_.Clear();
  return 0;
}

bool SqlitePreferenceStore::MoveAside(std::string* movedTo, std::string* error) {
  std::error_code ec;
  const std::string stamp = path_ + ".corrupt-" + std::to_string(std::time(nullptr));
  std::string target = stamp;
  for (int n = 2; fs::exists(fs::symlink_status(target, ec)); ++n) {
    target = stamp + "-" + std::to_string(n);
  }
  fs::rename(path_, target, ec);
  if (ec) {
    *error = ec.message();
    return false;
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string side = path_ + suffix;
    if (!fs::exists(fs::symlink_status(side, ec))) continue;
    fs::rename(side, target + suffix, ec);
    // A WAL left behind would be replayed into the fresh store: better lost than that.
    if (ec) fs::remove_all(side, ec);
  }
  *movedTo = target;
  return true;
}

void SqlitePreferenceStore::Close() {
  sqlite3_finalize(upsert_);
  sqlite3_finalize(delete_);
  upsert_ = nullptr;
  delete_ = nullptr;
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

std::int32_t SqlitePreferenceStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
  return cache_.GetInt(key, defaultValue);
}

std::string SqlitePreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  return cache_.GetString(key, defaultValue);
}

bool SqlitePreferenceStore::HasKey(std::string_view key) const { return cache_.HasKey(key); }

void SqlitePreferenceStore::SetInt(std::string_view key, std::int32_t value) {
  cache_.SetInt(key, value);
  Persist(key);
}

void SqlitePreferenceStore::SetString(std::string_view key, std::string_view value) {
  cache_.SetString(key, value);
  Persist(key);
}

void SqlitePreferenceStore::DeleteKey(std::string_view key) {
  cache_.DeleteKey(key);
  Persist(key);
}

void SqlitePreferenceStore::Persist(std::string_view key) {
  if (!db_) return;
  const bool hadUnsaved = !unsaved_.empty();
  std::string error;
  if (!WriteRow(key, &error)) {
    if (!hadUnsaved) {
      Log::Errorf(
          "prefs: cannot write \"{}\" to {} ({}): kept in memory, written again after "
          "the next write that succeeds",
          key, path_, error);
    }
    unsaved_.emplace(key);
    return;
  }
  if (!hadUnsaved) return;

  unsaved_.erase(std::string(key));
  std::size_t late = 0;
  while (!unsaved_.empty()) {
    auto it = unsaved_.begin();
    if (!WriteRow(*it, &error)) return;  // still failing: try again after the next write
    unsaved_.erase(it);
    ++late;
  }
  Log::Infof("prefs: writes to {} work again; {} earlier values written late", path_, late);
}

bool SqlitePreferenceStore::WriteRow(std::string_view key, std::string* error) {
  sqlite3_stmt* st = delete_;
  const std::int32_t* number = cache_.FindInt(key);
  const std::string* text = number ? nullptr : cache_.FindString(key);
  if (number || text) st = upsert_;

  int rc = sqlite3_bind_text64(st, 1, NonNull(key), key.size(), SQLITE_STATIC, SQLITE_UTF8);
  if (rc == SQLITE_OK && number) rc = sqlite3_bind_int(st, 2, *number);
  if (rc == SQLITE_OK && text) {
    rc = sqlite3_bind_blob64(st, 2, text->data(), text->size(), SQLITE_STATIC);
  }
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    if (rc != SQLITE_OK) *error = sqlite3_errmsg(db_);
  } else {
    *error = sqlite3_errstr(rc);
  }
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);  // the bound bytes belong to the caller and the cache
  return rc == SQLITE_OK;
}

std::string SqlitePreferenceStore::IntegrityCheck() const {
  if (!db_) return "no database: working from memory";
  std::vector<std::string> rows;
  const int rc = QueryTexts(db_, "PRAGMA integrity_check", &rows);
  if (rc != SQLITE_OK) return std::string("integrity_check failed: ") + sqlite3_errmsg(db_);
  return Joined(rows);
}

}  // namespace qb
