#pragma once
// Schedules the game's daily reminders: ten notifications that invite the player back, one a day
// for the next ten days, each time its object starts. Reminders scheduled earlier stay: nothing
// cancels them, and each batch adds ten more.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace quembly {

class NotificationTest : public qb::Component {
 public:
  // Fields in the game's declaration order.
  static qb::Ref<NotificationTest> Instance;
  std::string Title;
  std::string Message;
  double Seconds = 0;

  void Start() override;

  // Schedules the ten reminders, 1 to 10 days from now.
  void SetDaily_Notification();
  // The public way in; only schedules.
  void Daily_Notification();
};

}  // namespace quembly
