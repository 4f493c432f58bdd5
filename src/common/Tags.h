#pragma once
// Object tags that tie the parts of the game together: the runner finds the hole, the finish
// line and what kills it by these names, and the scene content is tagged with them.

namespace quembly::tags {

inline constexpr const char* Obstacle = "Obstacle";
inline constexpr const char* Hole = "Hole";
inline constexpr const char* Ball = "Ball";
inline constexpr const char* FinishLine = "FinishLine";
inline constexpr const char* SpeedUp = "SpeedUp";
inline constexpr const char* MainCamera = "MainCamera";

}  // namespace quembly::tags
