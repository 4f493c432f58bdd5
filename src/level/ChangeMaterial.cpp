/*
 * Looks up the saved level's theme once at start and writes that theme's colours to the ground
 * material and the main camera.
 */
#include "level/ChangeMaterial.h"

#include "common/PreferenceKeys.h"
#include "level/LevelScript.h"
#include "platform/log/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/Camera.h"

namespace quembly {

void ChangeMaterial::Start() {
  int level = qb::PlayerPrefs::GetInt(keys::Current_Level, 1);
  int theme = levelscript::ThemeOf(level);
  // Level 0 gives -1 % 4 = -1, which the cast below would turn into a huge index.
  if (theme < 0) {
    qb::Log::Errorf("theme colours: level {} has no theme; the colours stay as they are", level);
    return;
  }
  auto t = static_cast<std::size_t>(theme);
  if (Ground_Mat && t < Platform_Colors.size()) Ground_Mat->color = Platform_Colors[t];
  if (qb::Camera* cam = qb::Camera::main(); cam && t < Sky_Colors.size()) cam->backgroundColor = Sky_Colors[t];
}

}  // namespace quembly
