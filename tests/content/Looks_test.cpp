// The play scene as the player sees it, drawn by the GL renderer offscreen: the sky and track
// colours of the theme, the dark hole ahead of the runner, and the panels over the play. Set
// QUEMBLY_SHOT_DIR to keep the pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "content/Catalogue.h"
#include "gameplay/GameManager.h"
#include "gameplay/PreferenceKeys.h"
#include "gameplay/Tags.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/Camera.h"
#include "support/GameHarness.h"

namespace quembly {
namespace {

using test::GameHarness;
using test::HarnessDef;

struct Picture {
  std::vector<std::uint8_t> px;
  int width = 0, height = 0;
  // Mean colour (0..255) of a square around pixel (x, y), rows from the top.
  qb::Color At(int x, int y, int r = 3) const {
    double c[3] = {0, 0, 0};
    int n = 0;
    for (int j = y - r; j <= y + r; ++j)
      for (int i = x - r; i <= x + r; ++i) {
        if (i < 0 || j < 0 || i >= width || j >= height) continue;
        const std::uint8_t* p = &px[static_cast<std::size_t>((j * width + i) * 4)];
        for (int k = 0; k < 3; ++k) c[k] += p[k];
        ++n;
      }
    return {static_cast<float>(c[0] / n), static_cast<float>(c[1] / n), static_cast<float>(c[2] / n)};
  }
  static float Brightness(qb::Color c) { return (c.r + c.g + c.b) / 3; }
};

class Looks : public ::testing::Test {
 protected:
  void SetUp() override {
    HarnessDef def;
    def.render = true;
    game = std::make_unique<GameHarness>(def);
    if (!game->drawing()) GTEST_SKIP() << "no GL ES 3.0 context on this machine";
  }
  Picture Shot(const char* name) {
    std::string path;
    if (const char* dir = std::getenv("QUEMBLY_SHOT_DIR"); dir && *dir)
      path = (std::filesystem::path(dir) / (std::string(name) + ".png")).string();
    Picture p;
    p.px = game->Capture(path);
    p.width = game->engine().def().screenWidth;
    p.height = game->engine().def().screenHeight;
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
  game->OpenPlay("title\n" + std::to_string(content::PieceIndex(1, 5)) + " " +
                     std::to_string(content::PieceIndex(1, 8)), 2);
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
