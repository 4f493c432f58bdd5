#pragma once
// The desktop's notification scheduler. Reminders are kept in a small SQLite table in the data
// folder (reminders.db), so they outlive the game; while the game runs, those that fall due are
// shown through the desktop's `notify-send` (started with an argument vector, never a shell) and
// dropped from the table. Without notify-send the reminder is logged instead, and dropped all the
// same. A table that cannot be opened is logged, and reminders are then kept in memory only.
//
// Given an engine it joins the frame and looks for due reminders about once a second.
#include <chrono>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/notify/NotificationScheduler.h"

struct sqlite3;

namespace qb {

struct StoredNotificationDef {
  std::filesystem::path folder;          // the data folder; the table lives in folder/reminders.db
  std::string notifier = "notify-send";  // found on PATH unless it holds '/'
  std::string appName = "Quembly";
  std::string iconPath;                        // the large icon handed to the notifier; empty: none
  std::chrono::milliseconds checkEvery{1000};  // default: 1 s between looks for due reminders
  // The wall clock; tests put their own.
  std::function<std::chrono::system_clock::time_point()> now;
};

class StoredNotificationScheduler final : public NotificationScheduler, public EngineSystem {
 public:
  explicit StoredNotificationScheduler(StoredNotificationDef def, Engine* engine = nullptr);
  // Joins `engine`'s frame, for a scheduler made without one (on another thread, say: opening
  // its file can take a while on a first start). Main thread; once, and only when made without.
  void Attach(Engine& engine);
  ~StoredNotificationScheduler() override;
  StoredNotificationScheduler(const StoredNotificationScheduler&) = delete;
  StoredNotificationScheduler& operator=(const StoredNotificationScheduler&) = delete;

  int SendNotification(const LocalNotification& notification) override;
  std::vector<ScheduledReminder> Pending() const override;

  // Shows every reminder due by now and drops it; returns how many fell due. With `shown`, each
  // one also gets a line there, as PrintPendingReminders writes it.
  int ShowDue(std::ostream* shown = nullptr);

  // Whether the reminders are kept on disk (false: the table could not be opened).
  bool persistent() const { return db_ != nullptr; }
  static std::filesystem::path StorePath(const std::filesystem::path& folder);

  void OnInput() override;

 private:
  std::chrono::system_clock::time_point Now() const;
  bool Taken(int id) const;
  void Show(const ScheduledReminder& r);
  void Drop(int id);

  StoredNotificationDef def_;
  Engine* engine_;
  sqlite3* db_ = nullptr;
  std::vector<ScheduledReminder> memory_;  // when the table is not there
  std::mt19937 random_;
  std::chrono::steady_clock::time_point nextCheck_{};
};

// Reads the reminders kept in `folder` (no game needs to run) and writes one line for each, the
// earliest first: "<due time>\t<title>\t<message>", control characters written as \xNN.
// A folder with no reminders writes nothing. Returns 0, or 1 (with a line on `err`) when the
// table is there but cannot be read.
int PrintPendingReminders(const std::filesystem::path& folder, std::ostream& out, std::ostream& err);

// For a run with the game closed, from a timer of the user's session: shows the reminders kept in
// `def.folder` that are due by now through the notifier, drops them so that no later run (nor the
// game) shows them again, and writes a line for each to `out`, as PrintPendingReminders does, so
// that they are seen even where no notifier can be started. Reminders not yet due stay. A folder
// with no reminders is left as it is (nothing is made in it) and writes nothing. Returns 0, or 1
// (with a line on `err`) when the table is there but cannot be opened.
int ShowDueReminders(StoredNotificationDef def, std::ostream& out, std::ostream& err);

}  // namespace qb
