#pragma once
// A reminder for the player, shown by the device's notification scheduler after a delay, even
// while the game is not running.
#include <chrono>
#include <string>

#include "platform/engine/Math.h"

namespace qb {

// What the game asks to be shown.
struct LocalNotification {
  double delaySeconds = 0;  // from the moment it is sent
  std::string title;
  std::string message;
  std::string ticker;  // the line a status bar runs; empty: the message
  Color smallIconColor = Color::white();
  int smallIcon = 0;               // the scheduler's stock small icon: 0 is a bell
  bool appIconAsLargeIcon = true;  // the application's own icon beside the text
  bool sound = true;
  bool vibrate = true;
  bool lights = true;
};

// A reminder the scheduler keeps until it is due.
struct ScheduledReminder {
  int id = 0;
  std::chrono::system_clock::time_point due;
  LocalNotification notification;  // as sent; delaySeconds is what was asked then
};

}  // namespace qb
