#include "content/Scenes.h"

#include "content/Catalogue.h"
#include "content/DeathAndSkinUi.h"
#include "content/Icons.h"
#include "content/Sounds.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Shapes.h"

namespace quembly {

void PreparePlayScene() {
  // The pictures and sounds drawn in code that the play scene's build would otherwise make in
  // its opening frame: the hole rims, the shop's runner previews, the clips, the pictograms and
  // the large shapes of the panels.
  content::HoleSprites();
  RunnerPreviews();
  for (std::string_view name : kSoundNames) content::SoundClip(name);
  for (std::string_view name : kFeedbackSoundNames) content::SoundClip(name);
  for (int i = 0; i <= static_cast<int>(content::Icon::Shirt); ++i)  // Shirt is the last of them
    content::IconSprite(static_cast<content::Icon>(i), 128);
  for (int size : {128, 256}) {
    qb::Shapes::Disc(size);
    qb::Shapes::Star(size);
  }
  qb::Shapes::Glow(256);
  qb::Shapes::Ring(256, 30);
}

void RegisterScenes() {
  // The templates are registered up front (their builders run when a copy is made); the play
  // scene's drawn content comes from its preparation, which the game starts at once.
  content::PlatformTemplates();
  content::DigitTemplates();
  content::RunnerTemplates();
  qb::SceneManager::Register(kLoaderScene, BuildLoaderScene);
  qb::SceneManager::Register(kStartScene, BuildStartScene);
  qb::SceneManager::Register(kPlayScene, BuildPlayScene, PreparePlayScene);
}

}  // namespace quembly
