/*
 * Answers timing queries from the clock held by the current Engine, so nothing is stored here and
 * the setters write straight into that clock; realtimeSinceStartup alone goes around it and reads
 * the steady clock.
 */
#include "platform/engine/Time.h"

#include <algorithm>
#include <chrono>

#include "platform/engine/Engine.h"
#include "platform/engine/internal/EngineInternal.h"

namespace qb {

namespace {
Engine::Clock& C() { return Engine::Current().clock(); }
}  // namespace

float Time::deltaTime() { return C().inFixedStep ? C().fixedDeltaTime : C().deltaTime; }
float Time::unscaledDeltaTime() { return C().unscaledDeltaTime; }
float Time::smoothDeltaTime() { return C().smoothDeltaTime; }
float Time::timeScale() { return C().timeScale; }
void Time::SetTimeScale(float s) { C().timeScale = std::max(0.0f, s); }
float Time::fixedDeltaTime() { return C().fixedDeltaTime; }
double Time::time() { return C().time; }
double Time::unscaledTime() { return C().unscaledTime; }
// Measured afresh on each call, so two calls within one frame can differ, while the other getters
// repeat what the clock holds.
double Time::realtimeSinceStartup() {
  return std::chrono::duration<double>(engine_detail::SteadyClock::now() - engine_detail::kProcessStart).count();
}
std::uint64_t Time::frameCount() { return C().frameCount; }
int Time::targetFrameRate() { return C().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { C().targetFrameRate = fps; }

}  // namespace qb
