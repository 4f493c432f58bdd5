/*
 * Checks that reminders sent with a delay are stored in a folder, fall due by a clock, and are
 * then shown through an outside program or the log. The clock is a fixture member that tests move
 * by hand, so no test waits out a delay. A scheduler closed in an inner scope and another opened
 * on the same folder play the game's exit and next start. A small script stands in for the
 * notifier, and its output file is polled for the arguments it was given.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include <sys/stat.h>

#include "platform/log/Log.h"
#include "platform/notify/MemoryNotificationScheduler.h"
#include "platform/notify/StoredNotificationScheduler.h"
#include "support/TempFolder.h"

using namespace qb;
using namespace std::chrono;

namespace {

// Leaves ticker and smallIcon unset, so a test can see what the scheduler fills in for them.
LocalNotification Reminder(double delay, std::string title = "Quembly", std::string message = "Play Now!") {
  LocalNotification n;
  n.delaySeconds = delay;
  n.title = std::move(title);
  n.message = std::move(message);
  n.smallIconColor = Color(0, 0.6f, 1, 1);
  return n;
}

// A stand-in for notify-send that appends its arguments, one a line, to `<script>.out`.
std::string FakeNotifier(const quembly::test::TempFolder& dir) {
  std::string path = dir.Sub("fake-notify");
  // The temporary stream closes at the end of this statement, so the script is complete before it
  // can be run. Quoting "$@" keeps an argument with spaces on one line.
  std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$0.out\"\n";
  // A file made by ofstream has no execute permission, and without it the script could not be
  // started.
  chmod(path.c_str(), 0755);
  return path;
}

// Polls for about 5 s (500 tries of 10 ms). A file that does not exist yet reads as empty and is
// tried again; on timeout the result is empty, so the caller's check fails instead of hanging.
std::string WaitForFile(const std::string& path) {
  for (int i = 0; i < 500; ++i) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    if (!s.str().empty()) {
      std::this_thread::sleep_for(milliseconds(20));  // let the writer finish
      std::ifstream again(path);
      std::stringstream all;
      all << again.rdbuf();
      return all.str();
    }
    std::this_thread::sleep_for(milliseconds(10));
  }
  return {};
}

class NotifyTest : public ::testing::Test {
 protected:
  StoredNotificationDef Def() {
    StoredNotificationDef def;
    def.folder = dir.dir();
    // Reads the member at each call, so `clock +=` also moves time for schedulers already built.
    // The definition holds `this` and must not be used after the fixture is gone.
    def.now = [this] { return clock; };
    return def;
  }
  system_clock::time_point clock = system_clock::from_time_t(1'700'000'000);
  quembly::test::TempFolder dir;
};

}  // namespace

TEST_F(NotifyTest, RemindersAreKeptInOrderWithFreshIdentifiersAndOutliveTheScheduler) {
  std::set<int> ids;
  {
    StoredNotificationScheduler scheduler(Def());
    ASSERT_TRUE(scheduler.persistent());
    // Sent with the latest first: day 3, then 2, then 1. The check below finds day 1 at index 0,
    // so the order cannot be that of sending.
    for (int day = 3; day >= 1; --day) ids.insert(scheduler.SendNotification(Reminder(day * 86400.0)));
  }
  EXPECT_EQ(ids.size(), 3u);
  for (int id : ids) {
    EXPECT_GE(id, 0);
    EXPECT_LT(id, INT_MAX);
  }
  StoredNotificationScheduler again(Def());  // the next start of the game
  auto pending = again.Pending();
  ASSERT_EQ(pending.size(), 3u);
  for (int day = 1; day <= 3; ++day) {
    const ScheduledReminder& r = pending[day - 1];
    EXPECT_EQ(r.due, clock + seconds(day * 86400)) << day;
    EXPECT_TRUE(ids.count(r.id));
    EXPECT_EQ(r.notification.title, "Quembly");
    EXPECT_EQ(r.notification.ticker, "Play Now!") << "the ticker defaults to the message";
    EXPECT_FLOAT_EQ(r.notification.smallIconColor.g, 0.6f);
    EXPECT_EQ(r.notification.smallIcon, 0);
  }
}

TEST_F(NotifyTest, DueRemindersAreShownThroughTheNotifierWithTheirTextAsData) {
  StoredNotificationDef def = Def();
  def.notifier = FakeNotifier(dir);
  StoredNotificationScheduler scheduler(def);
  // The title begins with a dash and both texts hold shell syntax: a notifier could take the first
  // for an option, and a shell would expand or split the rest.
  scheduler.SendNotification(Reminder(60, "-rf $(reboot)", "it's \"quoted\"; echo no"));
  scheduler.SendNotification(Reminder(3600));
  EXPECT_EQ(scheduler.ShowDue(), 0) << "nothing due yet";
  // 61 s is past the first reminder's 60 s and well short of the second's 3600 s.
  clock += seconds(61);
  EXPECT_EQ(scheduler.ShowDue(), 1);
  // Four arguments, one a line. The "--" ends the options, so "-rf $(reboot)" after it is read as
  // plain text.
  EXPECT_EQ(WaitForFile(def.notifier + ".out"), "--app-name=Quembly\n--\n-rf $(reboot)\nit's \"quoted\"; echo no\n");
  ASSERT_EQ(scheduler.Pending().size(), 1u) << "a shown reminder is gone";
  // The due time is fixed when the reminder is sent, so moving the clock by 61 s has not shifted
  // it.
  EXPECT_EQ(scheduler.Pending()[0].due, system_clock::from_time_t(1'700'000'000) + seconds(3600));
}

TEST_F(NotifyTest, WithoutANotifierADueReminderIsLoggedAndDropped) {
  StoredNotificationDef def = Def();
  def.notifier = dir.Sub("no-such-notify-send");
  StoredNotificationScheduler scheduler(def);
  scheduler.SendNotification(Reminder(1, "Quembly", "Play Now!"));
  clock += seconds(2);
  LogCapture log;
  // The reminder counts as shown although no notifier could be run, and it leaves the store all
  // the same.
  EXPECT_EQ(scheduler.ShowDue(), 1);
  EXPECT_TRUE(log.Contains("'Quembly: Play Now!' fell due at")) << "no line for the missing notifier";
  EXPECT_TRUE(scheduler.Pending().empty());
}

TEST_F(NotifyTest, WithTheGameClosedDueRemindersAreShownOnceAndTheRestKept) {
  StoredNotificationDef def = Def();
  def.notifier = FakeNotifier(dir);
  {
    StoredNotificationScheduler game(def);  // the game that set them, since closed
    game.SendNotification(Reminder(60, "First", "one"));
    game.SendNotification(Reminder(120, "Second", "two"));
    game.SendNotification(Reminder(86400, "Tomorrow", "later"));
  }
  // 3600 s is past the delays of 60 s and 120 s but not 86400 s, so two reminders are due and
  // "Tomorrow" is not.
  clock += seconds(3600);  // an hour on, the session's timer runs
  std::ostringstream out, err;
  EXPECT_EQ(ShowDueReminders(def, out, err), 0);
  std::istringstream lines(out.str());
  std::string first, second, extra;
  std::getline(lines, first);
  std::getline(lines, second);
  // A third read that fails proves that exactly two lines were printed.
  EXPECT_FALSE(std::getline(lines, extra)) << out.str();
  EXPECT_NE(first.find("\tFirst\tone"), std::string::npos) << first;
  EXPECT_NE(second.find("\tSecond\ttwo"), std::string::npos) << second;
  const std::string notified = WaitForFile(def.notifier + ".out");
  EXPECT_NE(notified.find("First\none\n"), std::string::npos) << notified;
  EXPECT_EQ(err.str(), "");

  // The next run finds them gone; the one not yet due is still kept.
  std::ostringstream again;
  EXPECT_EQ(ShowDueReminders(def, again, err), 0);
  EXPECT_EQ(again.str(), "");
  StoredNotificationScheduler next(def);
  ASSERT_EQ(next.Pending().size(), 1u);
  EXPECT_EQ(next.Pending()[0].notification.title, "Tomorrow");
}

TEST_F(NotifyTest, WithTheGameClosedAFolderWithNoRemindersIsLeftAlone) {
  StoredNotificationDef def = Def();
  def.folder = dir.dir() / "never-played";
  std::ostringstream out, err;
  // A missing folder counts as no reminders, not as an error: the result is 0 and nothing is
  // printed.
  EXPECT_EQ(ShowDueReminders(def, out, err), 0);
  EXPECT_EQ(out.str(), "");
  EXPECT_FALSE(std::filesystem::exists(def.folder)) << "nothing is made for a player who never played";
  // Plain text at the store's own path makes opening it fail, which gives 1 and a reason on `err`,
  // unlike the missing folder above.
  std::ofstream(StoredNotificationScheduler::StorePath(dir.dir())) << "not a database, just text";
  def.folder = dir.dir();
  EXPECT_EQ(ShowDueReminders(def, out, err), 1);
  EXPECT_NE(err.str().find("cannot open the reminders"), std::string::npos) << err.str();
}

TEST_F(NotifyTest, TheListShowsEachPendingReminderOnOneLine) {
  {
    StoredNotificationScheduler scheduler(Def());
    scheduler.SendNotification(Reminder(2 * 86400.0, "Second", "two"));
    // A raw tab or newline would break the line into false columns or rows, and the escape byte
    // could recolour a terminal. The list must print them as \x09, \x0a and \x1b.
    scheduler.SendNotification(Reminder(86400.0, "First\tline", "one\n\x1b[31mred"));
  }
  std::ostringstream out, err;
  EXPECT_EQ(PrintPendingReminders(dir.dir(), out, err), 0);
  std::istringstream lines(out.str());
  std::string first, second, extra;
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_FALSE(std::getline(lines, extra));
  EXPECT_NE(first.find("\tFirst\\x09line\tone\\x0a\\x1b[31mred"), std::string::npos) << first;
  EXPECT_NE(second.find("\tSecond\ttwo"), std::string::npos) << second;
  // The comparison is of text, so the first 19 characters of a line must sort in the same order as
  // the due times.
  EXPECT_LT(first.substr(0, 19), second.substr(0, 19)) << "earliest first";
  EXPECT_EQ(err.str(), "");
}

TEST_F(NotifyTest, TheListOfAnEmptyOrBadFolder) {
  std::ostringstream out, err;
  EXPECT_EQ(PrintPendingReminders(dir.dir() / "never-played", out, err), 0);
  EXPECT_EQ(out.str(), "");
  std::ofstream(StoredNotificationScheduler::StorePath(dir.dir())) << "not a database, just text";
  EXPECT_EQ(PrintPendingReminders(dir.dir(), out, err), 1);
  EXPECT_NE(err.str().find("cannot read the reminders"), std::string::npos) << err.str();
}

TEST_F(NotifyTest, AStoreThatCannotBeOpenedKeepsRemindersInMemory) {
  StoredNotificationDef def = Def();
  def.folder = dir.Sub("a-file");
  std::ofstream(def.folder) << "x";  // a file where the folder should be
  LogCapture log;
  StoredNotificationScheduler scheduler(def);
  EXPECT_FALSE(scheduler.persistent());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot keep reminders"));
  // The scheduler must stay usable after the failed open: the reminder is still listed, though it
  // would not outlast this object.
  scheduler.SendNotification(Reminder(10));
  EXPECT_EQ(scheduler.Pending().size(), 1u);
}

TEST(MemoryNotifications, KeepWhatIsSentAndShowNothing) {
  auto at = system_clock::from_time_t(1'700'000'000);
  MemoryNotificationScheduler scheduler([&] { return at; });
  scheduler.SendNotification(Reminder(20));
  scheduler.SendNotification(Reminder(10));
  auto pending = scheduler.Pending();
  ASSERT_EQ(pending.size(), 2u);
  // The 10 s reminder was sent second but comes first, so this scheduler also orders by due time.
  EXPECT_EQ(pending[0].due, at + seconds(10));
  EXPECT_NE(pending[0].id, pending[1].id);
}
