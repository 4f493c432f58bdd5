#pragma once
// The game's scenes, registered by name with the engine:
//   "LoaderScene"  opens first: picks the shadow quality, fetches and stores the level script
//   "StartScene"   a tap-to-play screen that goes straight to play
//   "PlayScene"    the track, the runner, the hole, the finish line and every panel
namespace quembly {

inline constexpr const char* kLoaderScene = "LoaderScene";
inline constexpr const char* kStartScene = "StartScene";
inline constexpr const char* kPlayScene = "PlayScene";

// Registers the three scenes (again is harmless) and the templates they use. The play scene comes
// with its preparation (qb::SceneManager::Prepare), PreparePlayScene.
void RegisterScenes();

// Makes, on any thread, the drawn content of the play scene that does not depend on the world:
// hole pictures, runner previews, sound clips, pictograms and panel shapes.
void PreparePlayScene();

// Paints, on any thread, the pictures of the play scene's opening frame that its preparation
// leaves to their first showing because the save chooses them: the rim of hole skin `holeSkin`
// (skin 0's when it names none, as the game controller falls back) and the glow around it.
void PaintOpeningPictures(int holeSkin);

// The scene builders, for RegisterScenes and for tools that build a scene in place.
void BuildLoaderScene();
void BuildStartScene();
void BuildPlayScene();

}  // namespace quembly
