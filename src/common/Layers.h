#pragma once
// Collision layers of the play scene. An obstacle let go of whose collider has been made a
// trigger is falling: it passes through everything, and nothing that hears a falling obstacle is
// another falling one, so the falling ones do not meet each other. Once it has dropped wholly
// below `kSunkBelow` (half a unit under the track surface, under the hole, its throat and the
// boundary triggers) it has sunk: nothing is left to meet on its way down but the score volume,
// and the physics world moves it outside Bullet (free fall, PhysicsWorld.h), at the same cost
// however many go down at once.
// The track's floor is on a layer of its own that falling obstacles pass through unmet: nothing
// on either side listens to the pair, so it is left out of the pairing altogether (what rolls or
// is pushed along the track still stands on it).

namespace quembly::layers {

inline constexpr int Default = 0;
inline constexpr int Falling = 7;
inline constexpr int Sunk = 8;
inline constexpr int ScoreVolume = 9;
inline constexpr int Track = 10;

inline constexpr float kSunkBelow = -0.5f;

}  // namespace quembly::layers
