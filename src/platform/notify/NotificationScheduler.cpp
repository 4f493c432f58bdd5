/*
 * Looks up the current scheduler through its service slot and implements the in-memory one:
 * sending draws an unused id, works out the due time and appends a copy, and reading returns a
 * sorted copy of that list.
 */
#include "platform/notify/NotificationScheduler.h"

#include <algorithm>
#include <climits>

#include "platform/notify/MemoryNotificationScheduler.h"
#include "platform/notify/internal/ReminderIds.h"

namespace qb {

NotificationScheduler* NotificationScheduler::Current() { return ServiceSlot<NotificationScheduler>::Current(); }

MemoryNotificationScheduler::MemoryNotificationScheduler(std::function<std::chrono::system_clock::time_point()> now)
    : now_(std::move(now)), random_(std::random_device{}()) {}

int MemoryNotificationScheduler::SendNotification(const LocalNotification& n) {
  auto now = now_ ? now_() : std::chrono::system_clock::now();
  int id = notify_detail::NewReminderId(random_, [this](int candidate) {
    return std::any_of(reminders_.begin(), reminders_.end(), [candidate](const auto& r) { return r.id == candidate; });
  });
  ScheduledReminder r;
  r.id = id;
  r.due = notify_detail::DueTime(now, n.delaySeconds);
  r.notification = n;
  reminders_.push_back(r);
  return id;
}

std::vector<ScheduledReminder> MemoryNotificationScheduler::Pending() const {
  std::vector<ScheduledReminder> out = reminders_;
  // Sorting the copy leaves the stored list in sending order, and a stable sort keeps that order
  // for reminders due at the same time.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.due < b.due; });
  return out;
}

}  // namespace qb
