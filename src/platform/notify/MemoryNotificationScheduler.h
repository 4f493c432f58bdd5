#pragma once
// A scheduler that keeps its reminders in memory and never shows them: for tests and runs that
// must leave nothing behind.
#include <chrono>
#include <functional>
#include <random>
#include <vector>

#include "platform/notify/NotificationScheduler.h"

namespace qb {

class MemoryNotificationScheduler final : public NotificationScheduler {
 public:
  // `now` is the wall clock unless given.
  explicit MemoryNotificationScheduler(std::function<std::chrono::system_clock::time_point()> now = {});

  int SendNotification(const LocalNotification& notification) override;
  std::vector<ScheduledReminder> Pending() const override;

 private:
  std::function<std::chrono::system_clock::time_point()> now_;
  std::mt19937 random_;
  std::vector<ScheduledReminder> reminders_;
};

}  // namespace qb
