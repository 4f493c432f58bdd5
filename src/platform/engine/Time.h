#pragma once
// Frame timing as game code reads it. Values are set by the engine's frame loop.
#include <cstdint>

namespace qb {

class Time {
 public:
  // Scaled frame time (fixedDeltaTime inside FixedUpdate and physics callbacks).
  static float deltaTime();
  static float unscaledDeltaTime();
  // A smoothed, scaled frame time (steadier than deltaTime on jittery frames).
  static float smoothDeltaTime();
  static float timeScale();
  // Negative values are clamped to 0; 0 stops scaled time, physics steps, timed waits and delayed calls.
  static void SetTimeScale(float scale);
  static float fixedDeltaTime();
  // Scaled seconds since the engine started.
  static double time();
  static double unscaledTime();
  static double realtimeSinceStartup();
  static std::uint64_t frameCount();
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
};

}  // namespace qb
