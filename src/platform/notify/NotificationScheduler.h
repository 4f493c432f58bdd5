#pragma once
// The device's local notification scheduler: reminders sent with a delay are kept until they are
// due and then shown. The desktop one keeps them in the data folder and shows them through the
// desktop's notifications (StoredNotificationScheduler); MemoryNotificationScheduler keeps them
// in memory and shows nothing. Main thread only.
#include <vector>

#include "platform/engine/ServiceSlot.h"
#include "platform/notify/LocalNotification.h"

namespace qb {

class NotificationScheduler {
 public:
  // The scheduler of the running game: the current one of ServiceSlot<NotificationScheduler>,
  // offered by the app (and tests); null when none.
  static NotificationScheduler* Current();

  virtual ~NotificationScheduler() = default;

  // Schedules `notification` for its delay from now; returns its identifier, a random number in
  // [0, 2^31 - 1), never one already pending, so a new reminder never replaces another.
  virtual int SendNotification(const LocalNotification& notification) = 0;
  // Reminders not yet shown, the earliest first.
  virtual std::vector<ScheduledReminder> Pending() const = 0;
};

}  // namespace qb
