/*
 * Builds the smallest object tree a CustomAds component needs and wires its fields to it, for
 * tests that run without the game's scenes. The world owns the objects; the caller gets a plain
 * pointer to the component.
 */
#include "support/PromotionPanel.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/video/VideoPlayer.h"

namespace quembly::test {

CustomAds* MakeBarePromotionPanel() {
  qb::GameObject* root = qb::GameObject::Create("CustomAds");
  auto* ads = root->AddComponent<CustomAds>();
  qb::GameObject* panel = qb::GameObject::Create("Panel", root->transform());
  panel->AddComponent<qb::Image>();
  panel->AddComponent<qb::Button>();
  panel->SetActive(false);
  // Hangs from the root, not the panel, so hiding the panel does not hide this button.
  qb::GameObject* download = qb::GameObject::Create("Download", root->transform());
  download->AddComponent<qb::Image>();
  download->AddComponent<qb::Button>();
  qb::GameObject* picture = qb::GameObject::Create("Image", panel->transform());
  picture->AddComponent<qb::Image>();
  qb::GameObject* video = qb::GameObject::Create("Video", panel->transform());
  ads->video_player = video->AddComponent<qb::VideoPlayer>();
  ads->custom_ad = panel;
  ads->download_butn = download;
  ads->Image = picture;
  ads->Video = video;
  return ads;
}

}  // namespace quembly::test
