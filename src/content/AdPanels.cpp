#include "content/AdPanels.h"

#include <algorithm>

#include "content/PlayUi.h"
#include "content/UiKit.h"
#include "gameplay/GameManager.h"
#include "platform/engine/Ref.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RawImage.h"
#include "platform/video/VideoPlayer.h"
#include "services/AdmobNativeAds.h"
#include "services/CustomAds.h"

namespace quembly {

namespace {

using namespace uikit;
using qb::GameObject;
using qb::TextAnchor;
using qb::Vector2;

// The strip is as tall as the adaptive banner it stands in for on a phone (54 dp of 360 across
// 1080 units is 162), with a little more room for two lines of body text.
constexpr float kStripHeight = 170;
// The promotion's media box: the server's pictures are portrait (140 x 190 and the like).
constexpr Vector2 kMediaBox{230, 312};
// The card's per-frame fade step, as the game's panels fade.
constexpr float kFadeStep = 0.1f;

// Keeps the promotion's slot up only while the level waits for its start, fading it in and out;
// its close control takes it away for the rest of the scene load. The slot's children stay as
// CustomAds leaves them: this only shows and hides the slot around them.
class PromoSlot : public qb::Component {
 public:
  qb::Ref<GameObject> slot;

  void Close() { closed_ = true; }

  void Update() override {
    if (!slot) return;
    auto* group = slot->GetComponent<qb::CanvasGroup>();
    GameManager* gm = GameManager::Instance.get();
    const bool wanted = !closed_ && gm && !gm->GameStarted && !gm->GameEnded;
    if (wanted && !slot->activeSelf()) {
      slot->SetActive(true);
      if (group) group->alpha = 0;
    }
    if (!group) {
      if (!wanted && slot->activeSelf()) slot->SetActive(false);
      return;
    }
    // A card on its way out takes no more presses.
    group->interactable = wanted;
    group->blocksRaycasts = wanted;
    group->alpha = std::clamp(group->alpha + (wanted ? kFadeStep : -kFadeStep), 0.0f, 1.0f);
    if (!wanted && group->alpha <= 0 && slot->activeSelf()) slot->SetActive(false);
  }

 private:
  bool closed_ = false;
};

// Sizes the video surface to the video's own shape inside the media box, once the file is open.
class FitToVideo : public qb::Component {
 public:
  qb::Ref<qb::VideoPlayer> player;
  Vector2 box;

  void Update() override {
    if (!player || !player->isPrepared()) return;
    const qb::VideoInfo& info = player->info();
    if (info.width <= 0 || info.height <= 0) return;
    float aspect = static_cast<float>(info.width) / static_cast<float>(info.height);
    Vector2 size = box;
    if (aspect > box.x / box.y) {
      size.y = box.x / aspect;
    } else {
      size.x = box.y * aspect;
    }
    if (auto* rt = gameObject()->GetComponent<qb::RectTransform>()) rt->sizeDelta = size;
  }
};

qb::RawImage* RawSlot(GameObject* go, float cornerRadius) {
  auto* raw = go->AddComponent<qb::RawImage>();
  raw->cornerRadius = cornerRadius;
  raw->raycastTarget = false;
  return raw;
}

// A row across its parent's whole width, `height` tall, with its bottom edge at `bottom`.
GameObject* WideRow(GameObject* parent, const char* name, float bottom, float height) {
  GameObject* go = qb::GameObject::Create(name, parent->transform());
  auto* rt = go->AddComponent<qb::RectTransform>();
  rt->SetAnchors({0, 0}, {1, 0});
  rt->pivot = {0.5f, 0};
  rt->anchoredPosition = {0, bottom};
  rt->sizeDelta = {0, height};
  return go;
}

AdmobNativeAds* BuildNativeStrip(GameObject* canvas) {
  GameObject* root = WideRow(canvas, "NativeAd", 0, kStripHeight);
  auto* native = root->AddComponent<AdmobNativeAds>();
  // The small layout: icon, texts and the call to action; no main image.
  native->isSmallNative = true;

  GameObject* panel = FillNode(root, "Panel");
  native->nativObject = panel;
  // A soft edge over the strip, so it reads as a bar apart from the track.
  GameObject* edge = WideRow(panel, "Edge", kStripHeight, 8);
  Fill(edge, qb::Color(0.05f, 0.05f, 0.15f, 0.18f));
  Fill(FillNode(panel, "Back"), colors::Card);

  GameObject* icon = Node(panel, "Icon", {0, 0.5f}, {95, 0}, {130, 130});
  RawSlot(icon, 26);
  native->appIcon = icon;

  GameObject* badge = Node(panel, "AdBadge", anchor::TopLeft, {207, -40}, {58, 34});
  Fill(badge, colors::Amber, 8);
  Label(FillNode(badge, "Text"), "Ad", 24, colors::Ink, TextAnchor::MiddleCenter, true);

  GameObject* headline = Node(panel, "Headline", anchor::TopLeft, {505, -40}, {500, 56});
  qb::Text* headlineText = Label(headline, "", 40, colors::Ink, TextAnchor::MiddleLeft, true);
  headlineText->wrap = false;
  native->headlines = headline;

  GameObject* body = Node(panel, "Body", anchor::TopLeft, {470, -112}, {580, 84});
  Label(body, "", 30, colors::Muted, TextAnchor::MiddleLeft);
  native->bodyText = body;

  // The pill is the look; the label over all of it is what the ad registers as its call to
  // action, so a press anywhere on the pill counts.
  GameObject* action = Node(panel, "CallToAction", {1, 0.5f}, {-150, -4}, {236, 100});
  Fill(action, colors::Green, 50);
  GameObject* actionText = FillNode(action, "Label", 6);
  Label(actionText, "Open", 42, qb::Color::white(), TextAnchor::MiddleCenter, true);
  native->buttonText = actionText;

  GameObject* adChoices = Node(panel, "AdChoices", anchor::TopRight, {-24, -24}, {34, 34});
  RawSlot(adChoices, 4);
  native->adChoiceTexture = adChoices;

  // The main image has no place in the small layout: the slot is there for the panel's contract
  // and never shown.
  GameObject* image = Node(panel, "MainImage", anchor::Centre, {0, 0}, {323, 170});
  RawSlot(image, 0);
  image->SetActive(false);
  native->bigImage = image;

  panel->SetActive(false);  // until an ad has arrived
  return native;
}

CustomAds* BuildCrossPromotion(GameObject* canvas) {
  GameObject* root = FillNode(canvas, "CrossPromotion");
  auto* promo = root->AddComponent<CustomAds>();
  auto* visibility = root->AddComponent<PromoSlot>();

  GameObject* slot = FillNode(root, "Slot");
  slot->AddComponent<qb::CanvasGroup>()->alpha = 0;
  visibility->slot = slot;

  // The card: a holder with its shadow and face, the button on the holder so a press anywhere on
  // the card (the media included) opens the promoted game.
  const Vector2 cardSize{270, 470};
  GameObject* card = Node(slot, "custom_ad", {0, 0.5f}, {175, 160}, cardSize);
  GameObject* shadow = Node(card, "Shadow", anchor::Centre, {0, -12}, {cardSize.x + 8, cardSize.y + 8});
  Fill(shadow, qb::Color(0.05f, 0.05f, 0.15f, 0.28f), 40);
  GameObject* face = FillNode(card, "Face");
  qb::Image* faceImage = Fill(face, colors::Card, 36, true);
  auto* cardButton = card->AddComponent<qb::Button>();
  cardButton->targetGraphic = faceImage;
  promo->custom_ad = card;

  GameObject* title = Node(card, "Title", anchor::Top, {0, -36}, {240, 48});
  Label(title, "NEW GAME", 32, colors::Pink, TextAnchor::MiddleCenter, true);

  GameObject* media = Node(card, "Media", anchor::Top, {0, -64 - kMediaBox.y / 2}, kMediaBox);
  Fill(media, colors::Ink, 18);
  GameObject* picture = FillNode(media, "Image");
  qb::Image* pictureImage = Picture(picture, nullptr);
  pictureImage->raycastTarget = false;
  picture->SetActive(false);
  promo->Image = picture;

  GameObject* video = Node(media, "Video", anchor::Centre, {0, 0}, {kMediaBox.x, kMediaBox.x * 0.75f});
  auto* player = video->AddComponent<qb::VideoPlayer>();
  qb::RawImage* surface = RawSlot(video, 0);
  surface->texture = player->targetTexture;
  auto* fit = video->AddComponent<FitToVideo>();
  fit->player = player;
  fit->box = kMediaBox;
  video->SetActive(false);
  promo->Video = video;
  promo->video_player = player;

  promo->download_butn =
      PillButton(card, "download_butn", anchor::Bottom, {0, 52}, {210, 76}, colors::Green, "GET", nullptr);

  qb::Ref<PromoSlot> closer(visibility);
  RoundButton(card, "CloseButton", anchor::TopRight, {-6, -6}, 60, colors::Muted, content::Icon::Close, [closer] {
    if (closer) closer->Close();
  });

  card->SetActive(false);  // until its content has arrived
  return promo;
}

}  // namespace

AdPanels BuildAdPanels(const PlayUi& ui) {
  GameObject* canvas = ui.canvas;
  AdPanels panels;
  panels.native = BuildNativeStrip(canvas);
  panels.promotion = BuildCrossPromotion(canvas);
  // Just above the panels of play and its start, below everything that opens over them.
  int above = 0;
  for (GameObject* panel : {ui.PlayPanel, ui.StartPanel, ui.ContinuePanel})
    if (panel) above = std::max(above, panel->transform()->GetSiblingIndex());
  panels.native->transform()->SetSiblingIndex(above + 1);
  panels.promotion->transform()->SetSiblingIndex(above + 2);
  return panels;
}

}  // namespace quembly
