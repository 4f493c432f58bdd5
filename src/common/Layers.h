#pragma once
// Collision layers of the play scene. An obstacle let go of that has dropped wholly below
// `kSunkBelow` (half a unit under the track surface, under the hole, its throat and the boundary
// triggers) has nothing left to meet on its way down but the score volume: on its own layer it
// no longer pairs with the track it fell through nor with the other obstacles falling beside it.

namespace quembly::layers {

inline constexpr int Default = 0;
inline constexpr int Sunk = 8;
inline constexpr int ScoreVolume = 9;

inline constexpr float kSunkBelow = -0.5f;

}  // namespace quembly::layers
