// The play camera's framing on the phones we aim at: the hole's whole band (10 to 27 units ahead
// of the camera, across the track to the clamp, with the mouth's radius round it) in the picture
// and below the HUD, the runner behind it and above the bottom edge.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/PreferenceKeys.h"
#include "common/Tags.h"
#include "content/CameraFraming.h"
#include "content/Catalogue.h"
#include "gameplay/GameManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "support/GameHarness.h"

namespace quembly {
namespace {

TEST(Framing, WiderThanNineBySixteenKeepsTheViewAndTallerWidensIt) {
  EXPECT_FLOAT_EQ(content::FieldOfViewFor(9.0f / 16.0f), content::kCameraFraming.fieldOfView);
  EXPECT_FLOAT_EQ(content::FieldOfViewFor(1.0f), content::kCameraFraming.fieldOfView);
  EXPECT_GT(content::FieldOfViewFor(1080.0f / 2340.0f), content::kCameraFraming.fieldOfView);
  EXPECT_FLOAT_EQ(content::FieldOfViewFor(0), content::kCameraFraming.fieldOfView) << "no screen yet";
}

TEST(Framing, TheBandSitsBetweenTheHudAndTheRunnerOnEveryPhone) {
  struct Case {
    int width, height;
  } cases[] = {{540, 960}, {720, 1280}, {1080, 2340}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    test::GameHarness game;
    qb::PlayerPrefs::SetInt(keys::tutorial, 3);
    game.OpenPlay("title\n" + std::to_string(content::PieceIndex(2, 5)), 3);
    game.engine().SetScreenSize(c.width, c.height);
    game.Frames(3);
    const qb::Camera* camera = qb::Camera::main();
    ASSERT_NE(camera, nullptr);
    const float w = static_cast<float>(c.width), h = static_cast<float>(c.height);

    // The HUD's lowest edge, in pixels from the bottom.
    GameManager* gm = GameManager::Instance.get();
    ASSERT_TRUE(gm && gm->PlayPanel);
    float hudBottom = h;
    for (qb::Transform* t : gm->PlayPanel->transform()->children())
      if (auto* rt = t->gameObject()->GetComponent<qb::RectTransform>())
        hudBottom = std::min(hudBottom, rt->GetWorldRect().y);
    EXPECT_GT(hudBottom, 0.8f * h) << "a thin strip at the top";

    const float camZ = camera->transform()->position().z, mouth = 0.85f, reach = 3.2f + mouth;
    float bandTop = 0, bandBottom = h;
    for (float ahead : {10.0f - mouth, 27.0f + mouth})
      for (float x : {-reach, reach}) {
        qb::Vector3 s = camera->WorldToScreenPoint({x, 0, camZ + ahead});
        EXPECT_GT(s.z, 0);
        EXPECT_GE(s.x, 0) << "ahead " << ahead << " x " << x;
        EXPECT_LE(s.x, w) << "ahead " << ahead << " x " << x;
        bandTop = std::max(bandTop, s.y);
        bandBottom = std::min(bandBottom, s.y);
      }
    EXPECT_LT(bandTop, hudBottom - 0.04f * h) << "the band's far edge clears the HUD";
    qb::GameObject* runner = qb::GameObject::FindWithTag(tags::Ball);
    ASSERT_NE(runner, nullptr);
    qb::Vector3 r = camera->WorldToScreenPoint(runner->transform()->position());
    EXPECT_LT(r.y, bandBottom) << "the runner is seen behind the band";
    EXPECT_GT(r.y, 0.1f * h) << "and well inside the picture";
  }
}

}  // namespace
}  // namespace quembly
