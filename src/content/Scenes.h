#pragma once
// The game's scenes, registered by name with the engine:
//   "LoaderScene"  opens first: picks the shadow quality, fetches and stores the level script
//   "StartScene"   a tap-to-play screen that goes straight to play
//   "PlayScene"    the track, the runner, the hole, the finish line and every panel
namespace quembly {

inline constexpr const char* kLoaderScene = "LoaderScene";
inline constexpr const char* kStartScene = "StartScene";
inline constexpr const char* kPlayScene = "PlayScene";

// Registers the three scenes (again is harmless) and makes the content they use.
void RegisterScenes();

// The scene builders, for RegisterScenes and for tools that build a scene in place.
void BuildLoaderScene();
void BuildStartScene();
void BuildPlayScene();

}  // namespace quembly
