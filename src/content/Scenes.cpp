#include "content/Scenes.h"

#include "content/Catalogue.h"
#include "content/DeathAndSkinUi.h"
#include "platform/engine/Scene.h"

namespace quembly {

void RegisterScenes() {
  // Content is made before the first scene needs it, so no frame of play pays for it.
  content::PlatformTemplates();
  content::DigitTemplates();
  content::RunnerTemplates();
  content::HoleSprites();
  content::PrepareSoundClips();
  qb::SceneManager::Register(kLoaderScene, BuildLoaderScene);
  qb::SceneManager::Register(kStartScene, BuildStartScene);
  qb::SceneManager::Register(kPlayScene, BuildPlayScene);
}

}  // namespace quembly
