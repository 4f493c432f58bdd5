/*
 * Reads the stored level, 1 when none is stored, and writes it back one higher, capped at the int
 * maximum.
 */
#include "gameplay/LevelProgress.h"

#include <limits>

#include "common/PreferenceKeys.h"
#include "platform/prefs/PlayerPrefs.h"

namespace quembly {

void AdvanceSavedLevel() {
  int level = qb::PlayerPrefs::GetInt(keys::Current_Level, 1);
  if (level < std::numeric_limits<int>::max()) ++level;
  qb::PlayerPrefs::SetInt(keys::Current_Level, level);
}

}  // namespace quembly
