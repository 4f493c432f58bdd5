/*
 * Keeps reminders in a SQLite table, falls back to a vector when the table cannot be opened or an
 * insert fails, and hands due reminders to a notifier process. Sending fixes the due time, and
 * that time, not the delay, later decides when a reminder is shown. OnInput runs a throttled check
 * that walks the merged, sorted list, showing and then dropping what is due. Two free functions
 * serve runs without the game: one reads the table over its own read-only connection, the other
 * builds a scheduler with no engine and runs the same check once.
 */
#include "platform/notify/StoredNotificationScheduler.h"

#include <sqlite3.h>

#include <algorithm>
#include <cassert>
#include <ostream>
#include <system_error>

#include "platform/device/DeviceProbes.h"
#include "platform/log/Log.h"
#include "platform/notify/internal/ReminderIds.h"

namespace qb {
namespace {

// Another process may hold the table's lock, such as a timer run beside the game. SQLite retries
// for up to this long before the call fails as busy.
constexpr int kBusyTimeoutMs = 100;

// IF NOT EXISTS leaves an existing table as it is, so a column added here does not reach files
// made earlier.
constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS reminders ("
    " id INTEGER PRIMARY KEY, due_ms INTEGER NOT NULL, delay_s REAL NOT NULL,"
    " title TEXT NOT NULL, message TEXT NOT NULL, ticker TEXT NOT NULL,"
    " icon_r REAL NOT NULL, icon_g REAL NOT NULL, icon_b REAL NOT NULL, icon_a REAL NOT NULL,"
    " small_icon INTEGER NOT NULL, app_icon INTEGER NOT NULL,"
    " sound INTEGER NOT NULL, vibrate INTEGER NOT NULL, lights INTEGER NOT NULL)";
constexpr const char* kInsert =
    "INSERT INTO reminders (id, due_ms, delay_s, title, message, ticker, icon_r, icon_g, icon_b, icon_a,"
    " small_icon, app_icon, sound, vibrate, lights) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13,"
    " ?14, ?15)";
// ReadAll reads these columns by position, 0 to 14, so a change of order here must be matched
// there.
constexpr const char* kSelect =
    "SELECT id, due_ms, delay_s, title, message, ticker, icon_r, icon_g, icon_b, icon_a, small_icon, app_icon,"
    " sound, vibrate, lights FROM reminders ORDER BY due_ms, rowid";
constexpr const char* kExists = "SELECT 1 FROM reminders WHERE id = ?1";
constexpr const char* kDelete = "DELETE FROM reminders WHERE id = ?1";

// The cast drops fractions of a millisecond: 1500.9 ms is stored as 1500, so a reloaded due time
// can be slightly earlier than the one computed.
long long ToMs(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}
std::chrono::system_clock::time_point FromMs(long long ms) {
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::milliseconds(ms)));
}

std::string ColumnText(sqlite3_stmt* st, int i) {
  // The text is fetched before its byte count because fetching may convert the value. Using the
  // count keeps text with zero bytes inside whole, and a null column becomes an empty string.
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
  return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st, i))) : std::string();
}

// Every row of the table, the earliest first; false (with `error`) when it cannot be read.
bool ReadAll(sqlite3* db, std::vector<ScheduledReminder>& out, std::string& error) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(db);
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    ScheduledReminder r;
    r.id = sqlite3_column_int(st, 0);
    r.due = FromMs(sqlite3_column_int64(st, 1));
    LocalNotification& n = r.notification;
    n.delaySeconds = sqlite3_column_double(st, 2);
    n.title = ColumnText(st, 3);
    n.message = ColumnText(st, 4);
    n.ticker = ColumnText(st, 5);
    n.smallIconColor =
        Color(static_cast<float>(sqlite3_column_double(st, 6)), static_cast<float>(sqlite3_column_double(st, 7)),
              static_cast<float>(sqlite3_column_double(st, 8)), static_cast<float>(sqlite3_column_double(st, 9)));
    n.smallIcon = sqlite3_column_int(st, 10);
    n.appIconAsLargeIcon = sqlite3_column_int(st, 11) != 0;
    n.sound = sqlite3_column_int(st, 12) != 0;
    n.vibrate = sqlite3_column_int(st, 13) != 0;
    n.lights = sqlite3_column_int(st, 14) != 0;
    out.push_back(std::move(r));
  }
  // The loop stops on anything but a row, so only SQLITE_DONE means the whole table was read. Rows
  // read before a failure stay in `out`.
  if (rc != SQLITE_DONE) error = sqlite3_errmsg(db);
  sqlite3_finalize(st);
  return rc == SQLITE_DONE;
}

}  // namespace

std::filesystem::path StoredNotificationScheduler::StorePath(const std::filesystem::path& folder) {
  return folder / "reminders.db";
}

StoredNotificationScheduler::StoredNotificationScheduler(StoredNotificationDef def, Engine* engine)
    : def_(std::move(def)), engine_(engine), random_(std::random_device{}()) {
  std::filesystem::path path = StorePath(def_.folder);
  std::error_code ec;
  if (!def_.folder.empty()) std::filesystem::create_directories(def_.folder, ec);
  // An empty folder counts as a failed open, so no file is made in the working directory.
  int rc = def_.folder.empty()
               ? SQLITE_CANTOPEN
               : sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    char* err = nullptr;
    // WAL lets another process read the table while this one writes.
    rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, kCreate, nullptr, nullptr, nullptr);
  }
  // A failed open can still leave a handle, which supplies the error text and must then be closed.
  // The null db_ left afterwards is what the other methods test to choose memory.
  if (rc != SQLITE_OK) {
    Log::Errorf("reminders: cannot keep reminders in {} ({}); they last only while the game runs", path.string(),
                db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
  }
  // Joined even without a table, since reminders held in memory need the regular check too.
  if (engine_) engine_->AddSystem(this);
}

void StoredNotificationScheduler::Attach(Engine& engine) {
  // The destructor leaves only the engine held in engine_, so a scheduler can belong to one engine
  // at most.
  assert(!engine_ && "this scheduler already runs in an engine's frame");
  engine_ = &engine;
  engine_->AddSystem(this);
}

StoredNotificationScheduler::~StoredNotificationScheduler() {
  // Leaves the frame before the database closes. The engine is used here, so it must outlive the
  // scheduler.
  if (engine_) engine_->RemoveSystem(this);
  if (db_) sqlite3_close(db_);
}

std::chrono::system_clock::time_point StoredNotificationScheduler::Now() const {
  return def_.now ? def_.now() : std::chrono::system_clock::now();
}

bool StoredNotificationScheduler::Taken(int id) const {
  if (!db_) return std::any_of(memory_.begin(), memory_.end(), [id](const auto& r) { return r.id == id; });
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, kExists, -1, &st, nullptr) != SQLITE_OK) return false;
  sqlite3_bind_int(st, 1, id);
  bool taken = sqlite3_step(st) == SQLITE_ROW;
  sqlite3_finalize(st);
  return taken;
}

int StoredNotificationScheduler::SendNotification(const LocalNotification& n) {
  ScheduledReminder r;
  r.id = notify_detail::NewReminderId(random_, [this](int id) { return Taken(id); });
  r.due = notify_detail::DueTime(Now(), n.delaySeconds);
  r.notification = n;
  // Filled in before storing, so Pending gives back the message where the ticker was empty.
  if (r.notification.ticker.empty()) r.notification.ticker = n.message;
  if (!db_) {
    memory_.push_back(r);
    return r.id;
  }
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db_, kInsert, -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    const LocalNotification& m = r.notification;
    sqlite3_bind_int(st, 1, r.id);
    sqlite3_bind_int64(st, 2, ToMs(r.due));
    sqlite3_bind_double(st, 3, m.delaySeconds);
    // SQLITE_TRANSIENT makes SQLite take its own copy of the text. Parameters count from 1, while
    // the result columns in ReadAll count from 0.
    sqlite3_bind_text(st, 4, m.title.data(), static_cast<int>(m.title.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, m.message.data(), static_cast<int>(m.message.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 6, m.ticker.data(), static_cast<int>(m.ticker.size()), SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 7, m.smallIconColor.r);
    sqlite3_bind_double(st, 8, m.smallIconColor.g);
    sqlite3_bind_double(st, 9, m.smallIconColor.b);
    sqlite3_bind_double(st, 10, m.smallIconColor.a);
    sqlite3_bind_int(st, 11, m.smallIcon);
    sqlite3_bind_int(st, 12, m.appIconAsLargeIcon ? 1 : 0);
    sqlite3_bind_int(st, 13, m.sound ? 1 : 0);
    sqlite3_bind_int(st, 14, m.vibrate ? 1 : 0);
    sqlite3_bind_int(st, 15, m.lights ? 1 : 0);
    rc = sqlite3_step(st);
    sqlite3_finalize(st);
  }
  // rc holds the prepare error if that failed, otherwise the step's result, and a successful
  // insert ends in SQLITE_DONE, not SQLITE_OK. The id is returned either way, because the reminder
  // is then kept in memory_.
  if (rc != SQLITE_DONE) {
    Log::Errorf("reminders: cannot store the reminder '{}' ({}); it lasts only while the game runs",
                notify_detail::OneLine(n.title), sqlite3_errmsg(db_));
    memory_.push_back(r);
  }
  return r.id;
}

std::vector<ScheduledReminder> StoredNotificationScheduler::Pending() const {
  std::vector<ScheduledReminder> out;
  if (db_) {
    std::string error;
    if (!ReadAll(db_, out, error)) Log::Errorf("reminders: cannot read the stored reminders ({})", error);
  }
  // memory_ can hold reminders beside a working table, after failed inserts, so the two lists are
  // joined and sorted again.
  out.insert(out.end(), memory_.begin(), memory_.end());
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.due < b.due; });
  return out;
}

void StoredNotificationScheduler::Drop(int id) {
  std::erase_if(memory_, [id](const auto& r) { return r.id == id; });
  if (!db_) return;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, kDelete, -1, &st, nullptr) != SQLITE_OK) return;
  sqlite3_bind_int(st, 1, id);
  sqlite3_step(st);
  sqlite3_finalize(st);
}

void StoredNotificationScheduler::Show(const ScheduledReminder& r) {
  const LocalNotification& n = r.notification;
  std::vector<std::string> argv{def_.notifier, "--app-name=" + def_.appName};
  if (n.appIconAsLargeIcon && !def_.iconPath.empty()) argv.push_back("--icon=" + def_.iconPath);
  // After "--" a title that starts with '-' stays a title.
  argv.push_back("--");
  argv.push_back(n.title);
  argv.push_back(n.message);
  std::string error;
  // The caller drops the reminder whichever way this goes, so the failure line carries its title,
  // message and due time.
  if (SpawnDetached(argv, error)) {
    Log::Infof("reminders: showing '{}'", notify_detail::OneLine(n.title));
  } else {
    Log::Infof("reminders: '{}: {}' fell due at {}, but {} could not be started ({})", notify_detail::OneLine(n.title),
               notify_detail::OneLine(n.message), notify_detail::LocalTimeText(r.due), def_.notifier, error);
  }
}

namespace {
void WriteLine(std::ostream& out, const ScheduledReminder& r) {
  out << notify_detail::LocalTimeText(r.due) << '\t' << notify_detail::OneLine(r.notification.title) << '\t'
      << notify_detail::OneLine(r.notification.message) << '\n';
}
}  // namespace

int StoredNotificationScheduler::ShowDue(std::ostream* shownLines) {
  // Read once, so a reminder that falls due during the loop waits for the next check.
  auto now = Now();
  int shown = 0;
  // Pending returns a copy, so Drop may change memory_ and the table during the walk. The list is
  // sorted, so the first later entry ends it: at 10:00, reminders due 9:58, 10:00 and 10:01 give
  // two shown.
  for (const ScheduledReminder& r : Pending()) {
    if (r.due > now) break;
    Show(r);
    // Dropped after showing, so a run that stops between the two leaves a stored reminder to be
    // shown again rather than lost.
    Drop(r.id);
    if (shownLines) WriteLine(*shownLines, r);
    ++shown;
  }
  return shown;
}

void StoredNotificationScheduler::OnInput() {
  // The steady clock paces the checks, so setting the wall clock does not disturb them, while
  // ShowDue still judges due times by the wall clock. The next check counts from this call: with
  // 1000 ms, a check at 6.3 s puts the next at 7.3 s or later.
  auto t = std::chrono::steady_clock::now();
  if (t < nextCheck_) return;
  nextCheck_ = t + def_.checkEvery;
  ShowDue();
}

int PrintPendingReminders(const std::filesystem::path& folder, std::ostream& out, std::ostream& err) {
  std::filesystem::path path = StoredNotificationScheduler::StorePath(folder);
  std::error_code ec;
  // A missing file means no reminders, not an error. Opening it read-only would fail instead.
  if (!std::filesystem::exists(path, ec)) return 0;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  std::vector<ScheduledReminder> reminders;
  std::string error;
  bool ok = rc == SQLITE_OK;
  if (ok) {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    ok = ReadAll(db, reminders, error);
  } else {
    error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  }
  // Closed only after the error text has been copied, since that text belongs to the connection.
  if (db) sqlite3_close(db);
  if (!ok) {
    err << "quembly: cannot read the reminders in " << path.string() << ": " << error << "\n";
    return 1;
  }
  // Written only after the whole read succeeded, so a failure halfway leaves no partial list on
  // `out`.
  for (const ScheduledReminder& r : reminders) WriteLine(out, r);
  return 0;
}

int ShowDueReminders(StoredNotificationDef def, std::ostream& out, std::ostream& err) {
  std::error_code ec;
  // Taken before `def` is moved into the scheduler.
  const std::filesystem::path path = StoredNotificationScheduler::StorePath(def.folder);
  // Checked before the scheduler is built, because its constructor creates the folder and the
  // file.
  if (!std::filesystem::exists(path, ec)) return 0;
  StoredNotificationScheduler scheduler(std::move(def));
  // A failed open leaves a working scheduler with an empty memory. Without this test the run would
  // show nothing and still return 0.
  if (!scheduler.persistent()) {
    err << "quembly: cannot open the reminders in " << path.string() << "\n";
    return 1;
  }
  scheduler.ShowDue(&out);
  return 0;
}

}  // namespace qb
