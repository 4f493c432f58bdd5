// `quembly --show-due-reminders`, as the session's timer runs it with the game closed: the due
// reminders are shown through the desktop's notify-send (here a stand-in on the PATH) and printed,
// once; those not yet due stay for a later run.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "RunProgram.h"
#include "platform/notify/StoredNotificationScheduler.h"

namespace quembly::test {
namespace {

using namespace std::chrono;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ShowDueReminders, TheTimersRunShowsEachDueReminderOnceAndKeepsTheRest) {
  TempFolder data, bin;
  // A notify-send that writes down what it was asked to show.
  const std::string shownFile = bin.path() + "/shown.txt";
  const std::string notifier = bin.path() + "/notify-send";
  std::ofstream(notifier) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" << shownFile << "'\n";
  chmod(notifier.c_str(), 0755);
  {
    // The game, played an hour ago and closed since, left a reminder due now and one for tomorrow.
    qb::StoredNotificationDef def;
    def.folder = data.path();
    def.now = [] { return system_clock::now() - hours(1); };
    qb::StoredNotificationScheduler game(def);
    qb::LocalNotification due, later;
    due.delaySeconds = 60;
    due.title = "Quembly";
    due.message = "Your hole is hungry!";
    later.delaySeconds = 2 * 86400;
    later.title = "Quembly";
    later.message = "Come back tomorrow";
    game.SendNotification(due);
    game.SendNotification(later);
  }
  const char* path = std::getenv("PATH");
  const std::vector<std::string> env = {"PATH=" + bin.path() + ":" + (path ? path : "/usr/bin:/bin")};
  const std::vector<std::string> args = {GameProgram(), "--show-due-reminders", "--data-dir", data.path()};

  ProgramRun first = RunProgram(args, seconds(60), env);
  ASSERT_TRUE(first.started);
  ASSERT_FALSE(first.timedOut);
  EXPECT_EQ(first.exitCode, 0) << first.output;
  EXPECT_NE(first.output.find("\tQuembly\tYour hole is hungry!\n"), std::string::npos) << first.output;
  EXPECT_EQ(first.output.find("Come back tomorrow"), std::string::npos) << "not due yet: " << first.output;
  // The notifier runs detached: give it time to write.
  std::string shown;
  for (int i = 0; i < 500 && shown.find("hungry") == std::string::npos; ++i) {
    std::this_thread::sleep_for(milliseconds(10));
    shown = ReadAll(shownFile);
  }
  EXPECT_NE(shown.find("--\nQuembly\nYour hole is hungry!\n"), std::string::npos) << shown;

  ProgramRun second = RunProgram(args, seconds(60), env);
  EXPECT_EQ(second.exitCode, 0) << second.output;
  EXPECT_EQ(second.output, "") << "shown once only";

  ProgramRun list = RunProgram({GameProgram(), "--reminders", "--data-dir", data.path()}, seconds(60));
  EXPECT_NE(list.output.find("Come back tomorrow"), std::string::npos) << "kept for later: " << list.output;
  EXPECT_EQ(list.output.find("hungry"), std::string::npos) << list.output;
}

}  // namespace
}  // namespace quembly::test
