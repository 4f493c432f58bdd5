// The loader scene: a coloured background, the title and a spinning ring of dots while the
// level script is fetched.
#include <cmath>

#include "common/Tags.h"
#include "content/LoadingSpinner.h"
#include "content/Scenes.h"
#include "content/UiKit.h"
#include "level/LoadingScreenController.h"
#include "level/StartingGuidManager.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Shapes.h"
#include "services/GoogleMobileAdsDemoScript.h"
#include "services/NotificationTest.h"

namespace quembly {

namespace {

using namespace uikit;

void Camera(qb::Color background) {
  qb::GameObject* cam = qb::GameObject::Create("Main Camera");
  cam->tag = tags::MainCamera;
  cam->AddComponent<qb::Camera>()->backgroundColor = background;
}

qb::GameObject* SplashCanvas(qb::Color top, qb::Color glow) {
  qb::GameObject* canvas = qb::GameObject::Create("Canvas");
  canvas->AddComponent<qb::Canvas>();
  canvas->AddComponent<qb::RectTransform>();
  Fill(FillNode(canvas, "Background"), top);
  // Two soft blobs of light behind the title.
  Picture(Node(canvas, "GlowA", anchor::Top, {-260, -520}, {900, 900}), qb::Shapes::Glow(256), glow);
  Picture(Node(canvas, "GlowB", anchor::Bottom, {300, 420}, {1000, 1000}), qb::Shapes::Glow(256), glow);
  qb::GameObject* title = Node(canvas, "Title", anchor::Centre, {0, 280}, {1000, 240});
  Label(title, "QUEMBLY", 170, qb::Color::white(), qb::TextAnchor::MiddleCenter, true, true);
  return canvas;
}

}  // namespace

void BuildLoaderScene() {
  const qb::Color violet = qb::Color::Hex(0x6c4df6);
  Camera(violet);
  qb::GameObject* canvas = SplashCanvas(violet, qb::Color(1, 0.55f, 0.85f, 0.35f));
  qb::GameObject* ring = Node(canvas, "LoadingRing", anchor::Centre, {0, -240}, {220, 220});
  auto* spinner = ring->AddComponent<LoadingSpinner>();
  const int dots = 10;
  for (int i = 0; i < dots; ++i) {
    float a = 0.5f * qb::kPi - static_cast<float>(i) / dots * (2.0f * qb::kPi);  // clockwise from the top
    qb::GameObject* dot = Node(ring, "Dot", anchor::Centre, {std::cos(a) * 90, std::sin(a) * 90}, {40, 40});
    spinner->dots.emplace_back(Picture(dot, qb::Shapes::Disc(64)));
  }
  qb::GameObject* caption = Node(canvas, "Caption", anchor::Centre, {0, -420}, {800, 80});
  Label(caption, "Loading...", 50, qb::Color(1, 1, 1, 0.9f), qb::TextAnchor::MiddleCenter, true);
  qb::GameObject::Create("LoadingScreenController")->AddComponent<LoadingScreenController>();

  // The ad manager is made once, here, before the play scene first starts; it keeps itself
  // across loads, and a copy made by a later run of the loader removes itself.
  qb::GameObject::Create("GoogleMobileAdsDemoScript")->AddComponent<GoogleMobileAdsDemoScript>();
  // A closed full-screen ad reaches the waiting action through the manager's own hand-over
  // (GoogleMobileAdsDemoScript::HandRewardToPendingAction).
  qb::GameObject::Create("Notifications")->AddComponent<NotificationTest>();
}

void BuildStartScene() {
  const qb::Color blue = qb::Color::Hex(0x3d7bff);
  Camera(blue);
  qb::GameObject* canvas = SplashCanvas(blue, qb::Color(0.6f, 1, 0.95f, 0.3f));
  qb::GameObject* manager = qb::GameObject::Create("StartingGuidManager");
  auto* start = manager->AddComponent<StartingGuidManager>();
  qb::Ref<StartingGuidManager> ref(start);
  PillButton(canvas, "TapToPlay", anchor::Bottom, {0, 520}, {640, 170}, colors::Pink, "TAP TO PLAY", [ref] {
    if (StartingGuidManager* s = ref.get()) s->TapToPlayBtnClick();
  });
  qb::GameObject::Create("EventSystem")->AddComponent<qb::EventSystem>();
}

}  // namespace quembly
