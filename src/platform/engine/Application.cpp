/*
 * Forwards each static call to the running engine or to Time and keeps no state of its own. The
 * engine-backed calls need a live engine, and the data path is a reference into that engine's
 * definition.
 */
#include "platform/engine/Application.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"

namespace qb {

const std::string& Application::persistentDataPath() { return Engine::Current().def().dataDir; }
bool Application::isFocused() { return Engine::Current().focused(); }
void Application::Quit() { Engine::Current().RequestQuit(); }
bool Application::quitRequested() { return Engine::Current().quitRequested(); }
int Application::targetFrameRate() { return Time::targetFrameRate(); }
void Application::SetTargetFrameRate(int fps) { Time::SetTargetFrameRate(fps); }
int Screen::width() { return Engine::Current().def().screenWidth; }
int Screen::height() { return Engine::Current().def().screenHeight; }

}  // namespace qb
