#include "platform/engine/Scene.h"

#include <map>

#include "platform/engine/Engine.h"
#include "platform/engine/internal/EngineInternal.h"
#include "platform/log/Log.h"

namespace qb {

namespace engine_detail {
std::map<std::string, SceneManager::Builder, std::less<>>& SceneRegistry() {
  static auto* r = new std::map<std::string, SceneManager::Builder, std::less<>>();
  return *r;
}
}  // namespace engine_detail

void SceneManager::Register(std::string name, Builder builder) {
  engine_detail::SceneRegistry()[std::move(name)] = std::move(builder);
}

bool SceneManager::Has(std::string_view name) {
  return engine_detail::SceneRegistry().find(name) != engine_detail::SceneRegistry().end();
}

void SceneManager::LoadScene(std::string_view name) {
  if (!Has(name)) {
    Log::Errorf("LoadScene: no scene named '{}'", name);
    return;
  }
  Engine::Current().scenes().pending = std::string(name);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
  auto op = std::make_shared<AsyncOperation>();
  if (!Has(name)) {
    Log::Errorf("LoadSceneAsync: no scene named '{}'", name);
    op->isDone = true;
    return op;
  }
  auto& s = Engine::Current().scenes();
  s.pending = std::string(name);
  op->progress = 0.9f;
  s.waiting.push_back(op);
  return op;
}

Scene SceneManager::GetActiveScene() {
  Scene s;
  s.name = Engine::Current().scenes().active;
  return s;
}

}  // namespace qb
