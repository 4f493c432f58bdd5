#include "content/Scenes.h"

#include <memory>
#include <vector>

#include "content/Catalogue.h"
#include "content/DeathAndSkinUi.h"
#include "content/Icons.h"
#include "content/Sounds.h"
#include "platform/engine/Scene.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/Shapes.h"

namespace quembly {

void PreparePlayScene() {
  // The pictures and sounds drawn in code that the play scene's build would otherwise make in
  // its opening frame: the clips, the pictograms and the panels' shapes are made here, on the
  // worker. The hole rims and the shop's runner previews are only set up: they are painted when
  // first shown, because most of them are never shown in a run and would be held for nothing.
  content::HoleSprites();
  RunnerPreviews();
  for (std::string_view name : kSoundNames) content::SoundClip(name);
  for (std::string_view name : kFeedbackSoundNames) content::SoundClip(name);
  std::vector<std::shared_ptr<qb::Sprite>> pictures;
  for (int i = 0; i <= static_cast<int>(content::Icon::Shirt); ++i)  // Shirt is the last of them
    pictures.push_back(content::IconSprite(static_cast<content::Icon>(i), 128));
  for (int size : {128, 256}) {
    pictures.push_back(qb::Shapes::Disc(size));
    pictures.push_back(qb::Shapes::Star(size));
  }
  pictures.push_back(qb::Shapes::Glow(256));
  pictures.push_back(qb::Shapes::Ring(256, 30));
  for (const auto& picture : pictures)
    if (picture && picture->texture) picture->texture->Paint();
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
