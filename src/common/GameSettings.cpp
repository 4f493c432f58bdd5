/*
 * Keeps the single settings object, created on the first Current call.
 */
#include "common/GameSettings.h"

namespace quembly {

GameSettings& GameSettings::Current() {
  static GameSettings settings;
  return settings;
}

}  // namespace quembly
