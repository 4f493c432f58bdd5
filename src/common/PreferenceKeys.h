#pragma once
// The preference keys the game stores, exactly as they are written to the store.
// Defaults are given where each key is read.

namespace quembly::keys {

inline constexpr const char* Current_Level = "Current_Level";
inline constexpr const char* Current_Ball = "Current_Ball";
inline constexpr const char* Current_Hole = "Current_Hole";
inline constexpr const char* Unlock_Hole_ = "Unlock_Hole_";  // + skin index in decimal
inline constexpr const char* Unlock_Ball_ = "Unlock_Ball_";  // + skin index in decimal
inline constexpr const char* BestScore = "BestScore";
inline constexpr const char* Sound = "Sound";
inline constexpr const char* Viberation = "Viberation";
inline constexpr const char* tutorial = "tutorial";
inline constexpr const char* fromStarting = "fromStarting";
inline constexpr const char* All_level_Txt = "All_level_Txt";
inline constexpr const char* incomplete_level = "incomplete_level";
inline constexpr const char* RateDone = "RateDone";

}  // namespace quembly::keys
