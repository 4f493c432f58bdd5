/*
 * Runs the NotificationTest component on the services fixture and checks what it leaves in the
 * stored scheduler. Each test calls Up() before Start(), which adds the component and runs one
 * frame, after which its reminders are expected to be pending. Due times are compared with the
 * fixture's wallClock, which moves only when a test moves it. The pending list is read by index,
 * so the checks also rely on it being in order of due time.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "ServicesFixture.h"
#include "services/NotificationTest.h"

using namespace quembly;
using namespace quembly::servicestest;
using namespace std::chrono;

namespace {

class RemindersTest : public ServicesTest {
 protected:
  NotificationTest* Start() {
    auto* n = qb::GameObject::Create("Notifications")->AddComponent<NotificationTest>();
    Frames(1);
    return n;
  }
};

}  // namespace

TEST_F(RemindersTest, OneStartSchedulesExactlyTenRemindersADayApart) {
  Up();
  NotificationTest* n = Start();
  auto pending = scheduler().Pending();
  ASSERT_EQ(pending.size(), 10u);
  for (int day = 1; day <= 10; ++day) {
    const qb::ScheduledReminder& r = pending[day - 1];
    EXPECT_EQ(r.due, wallClock + seconds(day * 86400)) << day;
    EXPECT_EQ(r.notification.title, "Quembly");
    EXPECT_EQ(r.notification.message, "Play Now! Unlock new holes & Enjoy Quembly");
    EXPECT_EQ(r.notification.ticker, r.notification.message);
    EXPECT_EQ(r.notification.smallIconColor, qb::Color(0, 0.6f, 1, 1));
    EXPECT_EQ(r.notification.smallIcon, 0);
    EXPECT_TRUE(r.notification.appIconAsLargeIcon);
    EXPECT_TRUE(r.notification.sound && r.notification.vibrate && r.notification.lights);
  }
  // The count ends one day past the last reminder: 950400 s, where day 10 is due at 864000 s.
  EXPECT_DOUBLE_EQ(n->Seconds, 11 * 86400.0);
  EXPECT_EQ(NotificationTest::Instance.get(), n);
}

TEST_F(RemindersTest, TwoStartsAnHourApartGiveTwentyTwoADay) {
  Up();
  NotificationTest* first = Start();
  wallClock += hours(1);
  Start();
  EXPECT_EQ(NotificationTest::Instance.get(), first) << "the first scheduler stays registered";
  auto pending = scheduler().Pending();
  ASSERT_EQ(pending.size(), 20u);
  // The two sets interleave: day 2 of the first start is at index 2 and day 2 of the second, an
  // hour later, at index 3.
  for (int day = 1; day <= 10; ++day) {
    EXPECT_EQ(pending[2 * (day - 1)].due, wallClock - hours(1) + seconds(day * 86400));
    EXPECT_EQ(pending[2 * (day - 1) + 1].due, wallClock + seconds(day * 86400));
  }
}

TEST_F(RemindersTest, EachCallStartsAgainFromOneDay) {
  Up();
  NotificationTest* n = Start();
  n->Seconds = 12345;
  // The clock has not moved since Start(), so these ten fall due at the same moments as the first
  // ten.
  n->Daily_Notification();
  auto pending = scheduler().Pending();
  ASSERT_EQ(pending.size(), 20u);
  EXPECT_EQ(pending[1].due, wallClock + seconds(86400)) << "not from 12345 s";
  std::set<int> ids;
  for (const auto& r : pending) ids.insert(r.id);
  EXPECT_EQ(ids.size(), 20u) << "no reminder replaces another";
}

TEST_F(RemindersTest, RemindersOutliveTheRun) {
  Up();
  Start();
  Down();  // the game ends; the next start reads the same data folder
  std::ostringstream out, err;
  EXPECT_EQ(qb::PrintPendingReminders(dataDir.dir(), out, err), 0);
  int lines = 0;
  // Each reminder prints as one line, so counting lines counts reminders.
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) {
    ++lines;
    EXPECT_NE(line.find("\tQuembly\tPlay Now! Unlock new holes & Enjoy Quembly"), std::string::npos) << line;
  }
  EXPECT_EQ(lines, 10);
}
