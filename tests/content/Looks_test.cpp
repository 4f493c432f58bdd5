// The play scene as the player sees it, drawn by the GL renderer offscreen: the sky and track
// colours of the theme, the hole ahead of the runner as an opening blocks sink into, and the
// panels over the play. Set
// QUEMBLY_SHOT_DIR to keep the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/PreferenceKeys.h"
#include "common/Tags.h"
#include "content/Catalogue.h"
#include "gameplay/GameManager.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/Camera.h"
#include "platform/render/HoleCut.h"
#include "platform/render/MeshRenderer.h"
#include "support/GameHarness.h"

namespace quembly {
namespace {

using test::GameHarness;
using test::HarnessDef;

using test::Picture;

class Looks : public ::testing::Test {
 protected:
  void SetUp() override {
    HarnessDef def;
    def.render = true;
    game = std::make_unique<GameHarness>(def);
    if (!game->drawing()) GTEST_SKIP() << "no GL ES 3.0 context on this machine";
  }
  Picture Shot(const char* name) {
    Picture p = game->Shot(name);
    EXPECT_EQ(p.px.size(), static_cast<std::size_t>(p.width * p.height * 4));
    return p;
  }
  // Where a world point lands in the picture (rows from the top).
  std::pair<int, int> OnScreen(qb::Vector3 world) const {
    qb::Vector3 s = qb::Camera::main()->WorldToScreenPoint(world);
    return {static_cast<int>(s.x), game->engine().def().screenHeight - 1 - static_cast<int>(s.y)};
  }
  std::unique_ptr<GameHarness> game;
};

TEST_F(Looks, TheTrackTheHoleAndTheStartPanel) {
  qb::PlayerPrefs::SetInt(keys::tutorial, 3);
  game->OpenPlay(
      "title\n" + std::to_string(content::PieceIndex(1, 5)) + " " + std::to_string(content::PieceIndex(1, 8)), 2);
  game->Frames(20);
  Picture p = Shot("start");
  ASSERT_FALSE(p.px.empty());
  // The sky of theme 1 in the top corner beside the track.
  qb::Color sky = p.At(4, 4);
  qb::Color want = content::SkyColors()[1];
  EXPECT_NEAR(sky.r, want.r * 255, 12);
  EXPECT_NEAR(sky.g, want.g * 255, 12);
  EXPECT_NEAR(sky.b, want.b * 255, 12);
  // The hole is a dark well on a light track.
  auto [hx, hy] = OnScreen(qb::GameObject::FindWithTag(tags::Hole)->transform()->position());
  EXPECT_LT(Picture::Brightness(p.At(hx, hy, 4)), 60);
  auto [tx, ty] = OnScreen(qb::GameObject::FindWithTag(tags::Hole)->transform()->position() + qb::Vector3{2.6f, 0, 0});
  EXPECT_GT(Picture::Brightness(p.At(tx, ty, 2)), 150);

  // The menus over the start panel: a white card in the middle of a shaded screen.
  for (auto [button, name] : {std::pair{"Canvas/StartPanel/SettingsButton", "settings"},
                              std::pair{"Canvas/StartPanel/SkinsButton", "skins"}}) {
    ASSERT_TRUE(game->Click(button));
    game->Frames(12);
    Picture menu = Shot(name);
    EXPECT_GT(Picture::Brightness(menu.At(menu.width / 2, menu.height / 2 + 100)), 230) << name;
    EXPECT_LT(Picture::Brightness(menu.At(8, menu.height - 8)), Picture::Brightness(p.At(8, p.height - 8))) << name;
    GameManager* gm = GameManager::Instance.get();
    std::string panel = std::string(name) == "settings" ? "settingPanel" : "skinPanel";
    ASSERT_TRUE(game->Click("Canvas/" + panel + "/Card/Face/CloseButton"));
    game->Frames(12);
    EXPECT_FALSE(gm->settingPanel->activeSelf());
    EXPECT_FALSE(gm->skinPanel->activeSelf());
  }
}

// The hole is an opening in the track: the surface is cut away inside the trigger's radius, a
// rim lies over the cut's edge and, below, a well's wall shows what is falling into it.
TEST_F(Looks, TheHoleIsAnOpeningInTheTrackThatBlocksSinkInto) {
  qb::PlayerPrefs::SetInt(keys::tutorial, 3);
  game->OpenPlay("title\n" + std::to_string(content::PieceIndex(0, 2)), 1);  // two rows of blocks
  qb::GameObject* hole = qb::GameObject::FindWithTag(tags::Hole);
  ASSERT_NE(hole, nullptr);
  auto* cut = hole->GetComponent<qb::HoleCut>();
  ASSERT_NE(cut, nullptr);
  EXPECT_FLOAT_EQ(cut->worldRadius(), hole->GetComponent<qb::CapsuleCollider>()->radius());
  ASSERT_GE(hole->transform()->childCount(), 4);
  qb::GameObject* well = hole->transform()->GetChild(3)->gameObject();
  ASSERT_NE(well->GetComponent<qb::MeshRenderer>(), nullptr);
  EXPECT_LT(well->transform()->position().y, 0) << "the well hangs below the surface";
  EXPECT_FALSE(well->GetComponent<qb::MeshRenderer>()->sharedMaterial->cutByHole);

  game->Frames(10);
  Picture p = Shot("hole");
  ASSERT_FALSE(p.px.empty());
  const float r = cut->worldRadius();
  qb::Vector3 c = hole->transform()->position();
  auto [cx, cy] = OnScreen(c);
  EXPECT_LT(Picture::Brightness(p.At(cx, cy, 4)), 50) << "the centre is a dark way down";
  // Skin 0's rim is white; it lies across the cut's edge, on either side of the hole.
  for (float side : {-1.0f, 1.0f}) {
    auto [rx, ry] = OnScreen(c + qb::Vector3{side * r * 1.05f, 0, 0});
    EXPECT_GT(Picture::Brightness(p.At(rx, ry, 1)), 220) << side;
    auto [tx, ty] = OnScreen(c + qb::Vector3{side * r * 2.2f, 0, 0});
    EXPECT_GT(Picture::Brightness(p.At(tx, ty, 1)), 150) << "the track beyond " << side;
  }

  // Play until a block the hole took has its top below the surface where the eye meets it
  // through the opening: the camera looks down at 45 degrees from behind, so the line from the
  // top of the block crosses the surface as far back as the top is deep.
  ASSERT_TRUE(game->Click("Canvas/StartPanel/PlayButton"));
  auto seenThroughTheMouth = [&](qb::GameObject* o) {
    qb::Vector3 h = hole->transform()->position(), q = o->transform()->position();
    float top = q.y + o->transform()->lossyScale().y * 0.5f;
    float dx = q.x - h.x, dz = (q.z + top) - h.z;
    return top < -0.05f && top > -0.7f && dx * dx + dz * dz < 0.5f * 0.5f;
  };
  auto released = [] {
    for (qb::GameObject* o : qb::GameObject::FindGameObjectsWithTag(tags::Obstacle))
      if (!o->GetComponent<qb::Rigidbody>()->isKinematic()) return true;
    return false;
  };
  ASSERT_TRUE(game->RunUntil(released, 700));
  qb::GameObject* sinking = nullptr;
  Picture fall;
  for (int frame = 0; frame < 40 && !sinking; ++frame) {
    // The picture is of the frame just run: what stands where now is what it shows.
    fall = Shot("sinking");
    for (qb::GameObject* o : qb::GameObject::FindGameObjectsWithTag(tags::Obstacle))
      if (seenThroughTheMouth(o)) sinking = o;
  }
  ASSERT_NE(sinking, nullptr) << "no block was seen going down";
  // Inside the mouth on the screen, a patch of the block's own colour: saturated, with the same
  // strongest channel, bright against the dark of the well.
  qb::Color want = sinking->GetComponent<qb::MeshRenderer>()->sharedMaterial->color;
  auto strongest = [](qb::Color c) { return c.r >= c.g && c.r >= c.b ? 0 : (c.g >= c.b ? 1 : 2); };
  auto [mx, my] = OnScreen(hole->transform()->position());
  auto [ex, ey] = OnScreen(hole->transform()->position() + qb::Vector3{r * 0.75f, 0, 0});
  const int reach = ex - mx;
  int ofTheBlock = 0;
  for (int y = my - reach; y <= my + reach; ++y)
    for (int x = mx - reach; x <= mx + reach; ++x) {
      if ((x - mx) * (x - mx) + (y - my) * (y - my) > reach * reach) continue;
      qb::Color c = fall.At(x, y, 0);
      float spread = std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});  // the track is pale
      ofTheBlock += Picture::Brightness(c) > 60 && spread > 80 && strongest(c) == strongest(want);
    }
  EXPECT_GT(ofTheBlock, 150) << "the block is seen in the well, not hidden by the track";
}

// In play the hole reads as a pit: its mouth is darkest in the middle, where the eye meets the
// wall deepest, lighter toward the lip and white on the rim; a block the hole took tips over
// and goes down into the dark, and half-way to it (wholly below the surface, its middle between
// a quarter and a half of the pit's dark depth down, and over the mouth) it is still plainly
// seen through the mouth, in its own colour.
TEST_F(Looks, InPlayThePitDarkensInwardAndABlockHalfWayDownIsSeen) {
  qb::PlayerPrefs::SetInt(keys::tutorial, 3);
  game->OpenPlay("title\n" + std::to_string(content::PieceIndex(0, 2)), 1);  // two rows of blocks
  game->Frames(6);
  ASSERT_TRUE(game->Click("Canvas/StartPanel/PlayButton"));
  game->Frames(3);
  qb::GameObject* hole = qb::GameObject::FindWithTag(tags::Hole);
  auto* cut = hole->GetComponent<qb::HoleCut>();
  ASSERT_GT(cut->darkenDepth, 0);
  const float r = cut->worldRadius();
  Picture p = Shot("pit");
  ASSERT_FALSE(p.px.empty());
  qb::Vector3 c = hole->transform()->position();
  auto at = [&](const Picture& pic, qb::Vector3 w, int half) {
    auto [x, y] = OnScreen(w);
    return Picture::Brightness(pic.At(x, y, half));
  };
  float centre = at(p, c, 3);
  float nearLip = at(p, c + qb::Vector3{0, 0, r * 0.62f}, 1);  // the far wall, just under the lip
  float rim = std::min(at(p, c + qb::Vector3{-r * 1.05f, 0, 0}, 1), at(p, c + qb::Vector3{r * 1.05f, 0, 0}, 1));
  EXPECT_LT(centre, 55) << "the middle is a dark way down";
  EXPECT_LT(centre + 15, nearLip) << "the wall is lighter toward the lip";
  EXPECT_LT(nearLip + 60, rim) << "and the rim is lighter still";

  auto halfWayDown = [&](qb::GameObject* o) {
    qb::Vector3 h = hole->transform()->position(), q = o->transform()->position();
    float half = o->transform()->lossyScale().y * 0.5f;
    float dx = q.x - h.x, dz = q.z - h.z;
    return q.y + half < -0.02f && -q.y > cut->darkenDepth * 0.25f && -q.y < cut->darkenDepth * 0.5f &&
           dx * dx + dz * dz < (r + half) * (r + half);  // over the mouth, if not all of it
  };
  qb::GameObject* sinking = nullptr;
  Picture fall;
  // Drawing every frame is slow: run on until the first block is taken, then look frame by frame.
  auto released = [] {
    for (qb::GameObject* o : qb::GameObject::FindGameObjectsWithTag(tags::Obstacle))
      if (!o->GetComponent<qb::Rigidbody>()->isKinematic()) return true;
    return false;
  };
  ASSERT_TRUE(game->RunUntil(released, 700));
  for (int frame = 0; frame < 60 && !sinking; ++frame) {
    fall = Shot("half-way");
    for (qb::GameObject* o : qb::GameObject::FindGameObjectsWithTag(tags::Obstacle))
      if (halfWayDown(o)) sinking = o;
  }
  ASSERT_NE(sinking, nullptr) << "no block was seen half-way down";
  // It tumbles: no longer standing upright.
  qb::Vector3 up = sinking->transform()->up();
  EXPECT_LT(up.y, std::cos(15 * qb::kPi / 180)) << "it tipped over the lip";
  qb::Color want = sinking->GetComponent<qb::MeshRenderer>()->sharedMaterial->color;
  auto strongest = [](qb::Color k) { return k.r >= k.g && k.r >= k.b ? 0 : (k.g >= k.b ? 1 : 2); };
  const qb::Vector3 now = hole->transform()->position();
  auto [mx, my] = OnScreen(now);
  auto [ex, ey] = OnScreen(now + qb::Vector3{r * 0.8f, 0, 0});
  const int reach = ex - mx;
  int ofTheBlock = 0;
  for (int y = my - reach; y <= my + reach; ++y)
    for (int x = mx - reach; x <= mx + reach; ++x) {
      if ((x - mx) * (x - mx) + (y - my) * (y - my) > reach * reach) continue;
      qb::Color k = fall.At(x, y, 0);
      float spread = std::max({k.r, k.g, k.b}) - std::min({k.r, k.g, k.b});
      ofTheBlock += Picture::Brightness(k) > 30 && spread > 45 && strongest(k) == strongest(want);
    }
  EXPECT_GT(ofTheBlock, 120) << "the block is seen inside the pit";
}

// Every hole skin lies over the opening: its middle is clear all the way out to near the cut's
// edge, and its rim covers that edge all the way round, so the hard edge is never seen bare.
TEST(HoleSkins, AreRimsRoundAClearMiddle) {
  const float mouth = 0.85f / (content::kHoleDiameter * 0.5f);  // the cut's edge, in picture half sizes
  for (const auto& s : content::HoleSprites()) {
    SCOPED_TRACE(s->name);
    const auto& px = s->texture->pixels();
    const int w = s->texture->width();
    auto alpha = [&](float r, float a) {
      int x = std::clamp(static_cast<int>(w * 0.5f * (1 + r * std::cos(a))), 0, w - 1);
      int y = std::clamp(static_cast<int>(w * 0.5f * (1 + r * std::sin(a))), 0, w - 1);
      return px[static_cast<std::size_t>((y * w + x) * 4 + 3)];
    };
    int covered = 0;
    for (int k = 0; k < 64; ++k) {
      float a = k * (2.0f * qb::kPi) / 64;
      for (float r : {0.0f, 0.2f, 0.4f}) EXPECT_EQ(alpha(r, a), 0) << r;
      EXPECT_LT(alpha(mouth * 0.7f, a), 160) << "a soft shade at most, well inside the rim";
      covered += alpha(mouth, a) > 200;
    }
    EXPECT_GE(covered, 40) << "the rim lies over most of the cut's edge";
  }
}

TEST_F(Looks, TheTutorialHint) {
  game->OpenPlay("title\n" + std::to_string(content::PieceIndex(0, 2)), 1);
  ASSERT_TRUE(game->Click("Canvas/StartPanel/PlayButton"));
  game->Frames(110);
  Picture p = Shot("tutorial");
  ASSERT_FALSE(p.px.empty());
  EXPECT_TRUE(GameManager::Instance->TutorialPanel->activeSelf());
}

TEST_F(Looks, TheLoader) {
  game->OpenScene("LoaderScene");
  game->Frames(10);
  Picture p = Shot("loader");
  ASSERT_FALSE(p.px.empty());
  qb::Color bg = p.At(10, p.height / 2);
  EXPECT_GT(bg.b, bg.g + 40) << "the violet background";
}

TEST_F(Looks, TheDeathPanelDimsThePlay) {
  qb::PlayerPrefs::SetInt(keys::tutorial, 3);
  game->OpenPlay("title\n" + std::to_string(content::PieceIndex(0, 1)), 1);
  game->Frames(5);
  Picture before = Shot("play");
  GameManager::Instance->GamePlay();
  GameManager::Instance->Game_Over(false);
  game->Frames(70);
  Picture after = Shot("died");
  // Beside the card, low on the screen: the same track, under the backdrop's shade.
  int x = 20, y = before.height - 40;
  EXPECT_LT(Picture::Brightness(after.At(x, y)), Picture::Brightness(before.At(x, y)) * 0.6f);
}

TEST_F(Looks, TheWinPanel) {
  qb::PlayerPrefs::SetInt(keys::tutorial, 3);
  game->OpenPlay("title\n0", 1);
  GameManager::Instance->GamePlay();
  game->Frames(30);
  GameManager::Instance->Game_Over(true);
  game->RunUntil([] { return GameManager::Instance->Iswinpanelopen; }, 150);
  game->Frames(15);
  Picture p = Shot("won");
  ASSERT_FALSE(p.px.empty());
  // The card is white beside its stars, the next-level control pink below them.
  EXPECT_GT(Picture::Brightness(p.At(75, p.height / 2 - 150)), 235);
  int pink = 0;
  for (int x = p.width / 2 - 130; x <= p.width / 2 + 130; x += 2) {
    qb::Color c = p.At(x, p.height / 2 + 135, 0);
    pink += c.r > 200 && c.g < 120 && c.b > 90;
  }
  EXPECT_GT(pink, 40);
}

}  // namespace
}  // namespace quembly
