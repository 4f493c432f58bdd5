/*
 * Builds a batch of ten local notifications that share one title and text and hands them to the
 * scheduler with growing delays. Start and Daily_Notification both lead to the same method.
 */
#include "services/NotificationTest.h"

#include "platform/log/Log.h"
#include "platform/notify/NotificationScheduler.h"

namespace quembly {

qb::Ref<NotificationTest> NotificationTest::Instance;

void NotificationTest::Start() {
  if (!Instance) Instance = this;
  SetDaily_Notification();
}

void NotificationTest::SetDaily_Notification() {
  Title = "Quembly";
  Message = "Play Now! Unlock new holes & Enjoy Quembly";
  Seconds = 86400;
  qb::NotificationScheduler* scheduler = qb::NotificationScheduler::Current();
  if (!scheduler) qb::Log::Error("reminders: no notification scheduler; the daily reminders are not set");
  for (int i = 0; i < 10; ++i) {
    if (scheduler) {
      qb::LocalNotification n;
      n.delaySeconds = Seconds;
      n.title = Title;
      n.message = Message;
      n.ticker = Message;
      n.smallIconColor = qb::Color(0, 0.6f, 1, 1);
      n.smallIcon = 0;
      n.appIconAsLargeIcon = true;
      n.sound = n.vibrate = n.lights = true;
      scheduler->SendNotification(n);
    }
    // The delays run 86400, 172800 and so on to 864000 seconds. Seconds advances even without a
    // scheduler and ends at 950400.
    Seconds += 86400;
  }
}

void NotificationTest::Daily_Notification() { SetDaily_Notification(); }

}  // namespace quembly
