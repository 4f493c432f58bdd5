#pragma once
// Scenes are registered by name with a builder. Loading one replaces every object except
// those kept across loads, at the start of the next frame.
//
// A scene may also name a preparation: the part of its build that makes content for the process
// (generated meshes, textures, sounds) and touches neither the world, GL nor the store, so it can
// run on a worker thread while another scene plays, and the build that follows finds it made.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qb {

struct Scene {
  std::string name;
  int buildIndex = -1;
};

// Progress of an asynchronous load; done once the new scene has been built.
struct AsyncOperation {
  bool isDone = false;
  float progress = 0;
};

class SceneManager {
 public:
  using Builder = std::function<void()>;
  using Preparation = std::function<void()>;
  static void Register(std::string name, Builder builder, Preparation prepare = {});
  static bool Has(std::string_view name);
  // Loads at the start of the next frame. An unknown name is logged and ignored.
  static void LoadScene(std::string_view name);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
  // Starts the named scene's preparation on a worker thread, once per process: a second call, a
  // scene with none or an unknown name does nothing. Loading that scene, and the engine's end,
  // wait for it to finish. Where there are no threads (the web build) nothing is started and
  // the build makes its content itself, as it does when no preparation was asked for.
  static void Prepare(std::string_view name);
  // Starts `work` on a worker thread at once, as more of the named scene's preparation (for what
  // can be chosen only once the game's services are up): loading that scene, and the engine's
  // end, wait for it too. Where there are no threads (the web build) nothing is started, and
  // what `work` would have made is made where it is first wanted. An unknown name does nothing.
  static void PrepareMore(std::string_view name, Preparation work);
  // The preparation of `name` was asked for and no part of it is running (tests and benchmarks).
  static bool Prepared(std::string_view name);
  static Scene GetActiveScene();
};

}  // namespace qb
