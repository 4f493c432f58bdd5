#pragma once
// Scenes are registered by name with a builder. Loading one replaces every object except
// those kept across loads, at the start of the next frame.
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
  static void Register(std::string name, Builder builder);
  static bool Has(std::string_view name);
  // Loads at the start of the next frame. An unknown name is logged and ignored.
  static void LoadScene(std::string_view name);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
  static Scene GetActiveScene();
};

}  // namespace qb
