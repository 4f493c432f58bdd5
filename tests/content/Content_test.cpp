// The content the game's code leans on: piece layout and names, digits, runners, hole pictures,
// the shipped level script, and the play scene's references.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "audio/SoundManager.h"
#include "common/Resources.h"
#include "common/Tags.h"
#include "content/Catalogue.h"
#include "content/Scenes.h"
#include "gameplay/BallController.h"
#include "gameplay/GameManager.h"
#include "gameplay/ObstacleController.h"
#include "gameplay/TemplatePose.h"
#include "level/LevelScript.h"
#include "level/PrefabSpawner.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "support/GameHarness.h"

namespace quembly {
namespace {

using qb::GameObject;
using test::GameHarness;

// Every object of a tree, root first.
template <typename F>
void Walk(GameObject* go, F&& f) {
  // The same callable is handed down the whole tree, so a lambda can add up over it. It must not
  // add, remove or destroy children, because the child list is being iterated while it runs.
  f(go);
  for (qb::Transform* c : go->transform()->children()) Walk(c->gameObject(), f);
}

class Content : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so each one starts with its own harness.
  GameHarness game;
};

TEST_F(Content, EveryPieceIsAStraightWithItsEndAndTheGroundMaterial) {
  const auto& pieces = content::Pieces();
  ASSERT_EQ(pieces.size(), static_cast<std::size_t>(content::kThemeCount * content::kPiecesPerTheme));
  for (const content::PieceInfo& info : pieces) {
    SCOPED_TRACE(info.piece->name());
    GameObject* go = qb::Instantiate(info.piece, {0, 0.5f, 100});
    qb::Transform* end = go->transform()->Find("end");
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->parent(), go->transform());
    // The piece is placed at z = 100, so the distance from there to its "end" marker has to be the
    // length the catalogue gives; a piece listed as 20 long needs its marker at z = 120.
    EXPECT_FLOAT_EQ(end->position().z - 100, info.length);
    // Compares the material pointer, so an equal copy of the ground material would fail.
    EXPECT_EQ(go->transform()->Find("Floor")->gameObject()->GetComponent<qb::MeshRenderer>()->sharedMaterial,
              content::SharedMaterials().ground);
    int obstacles = 0;
    Walk(go, [&](GameObject* o) {
      if (!o->CompareTag(tags::Obstacle)) return;
      ++obstacles;
      EXPECT_NE(o->GetComponent<qb::Rigidbody>(), nullptr);
      EXPECT_TRUE(o->GetComponent<qb::Rigidbody>()->isKinematic());
      EXPECT_NE(o->GetComponent<qb::Collider>(), nullptr);
      EXPECT_NE(o->GetComponent<qb::MeshRenderer>(), nullptr);
      EXPECT_NE(o->GetComponent<ObstacleController>(), nullptr);
      // This is the obstacle's centre; its width is not taken into account.
      qb::Vector3 p = o->transform()->position();
      EXPECT_LT(std::fabs(p.x), content::kTrackHalfWidth) << "on the track";
    });
    // Compares two truth values, so it checks both ways: the runway slot must have no obstacle,
    // and any other slot must have at least one.
    EXPECT_EQ(obstacles == 0, info.slot == content::kRunwaySlot);
    qb::Destroy(go);
    game.Frame();
  }
}

// What stands on a piece is either an obstacle in its theme's colours, which the hole can take,
// or the rails; everything else lies flat on the track, so nothing bare is left standing once the
// obstacles around it are gone (a windmill's mast, a spinner's hub).
TEST_F(Content, OnlyObstaclesInTheThemesColoursAndTheRailsStandOnAPiece) {
  for (const content::PieceInfo& info : content::Pieces()) {
    SCOPED_TRACE(info.piece->name());
    // Holds material pointers for this piece's theme alone, so an obstacle painted with another
    // theme's material is caught even where the colours look alike.
    std::set<const qb::Material*> palette;
    for (int k = 0; k < content::Materials::kPaletteSize; ++k)
      palette.insert(content::SharedMaterials().Obstacle(info.theme, k).get());
    GameObject* go = qb::Instantiate(info.piece, {0, 0.5f, 100});
    Walk(go, [&](GameObject* o) {
      auto* mr = o->GetComponent<qb::MeshRenderer>();
      if (!mr) return;
      if (o->CompareTag(tags::Obstacle)) {
        EXPECT_TRUE(palette.count(mr->sharedMaterial.get())) << o->name << " is off the theme's palette";
        return;
      }
      // The floor and rails are known by name, so renaming them in the content would send them
      // into the height check below.
      if (o->name == "Floor" || o->name == "RailL" || o->name == "RailR") return;
      // Top of the part, taken as its centre plus half its vertical scale, which fits an upright
      // mesh one unit tall. A part centred at y = 0 passes with a scale of 0.1 (top 0.05) and
      // fails with 0.14 (top 0.07). fabs covers a mirrored scale.
      float top = o->transform()->position().y + 0.5f * std::fabs(o->transform()->lossyScale().y);
      EXPECT_LT(top, 0.06f) << o->name << " stands " << top << " above the track";
    });
    qb::Destroy(go);
    game.Frame();
  }
}

// Whether a dropping block comes down in time depends on when play starts, so the pieces that
// carry one are only where the script puts them, below the slots generated levels draw.
TEST_F(Content, DroppingBlocksStayOutOfGeneratedLevels) {
  // Counts the pieces found, so that the test fails if no object is called "Dropper" any more,
  // when the loop alone would pass with nothing checked.
  int carrying = 0;
  for (const content::PieceInfo& info : content::Pieces()) {
    GameObject* go = qb::Instantiate(info.piece, {0, 0.5f, 100});
    bool dropper = false;
    Walk(go, [&](GameObject* o) { dropper |= o->name == "Dropper"; });
    if (dropper) {
      ++carrying;
      // The bound of 5 is the same one the test of generated slots uses from the other side; the
      // two have to change together.
      EXPECT_LT(info.slot, 5) << info.piece->name();
    }
    qb::Destroy(go);
    game.Frame();
  }
  EXPECT_GT(carrying, 0);
}

// Each piece name is tried against each theme, and the result has to be true for its own theme and
// false for the others.
TEST_F(Content, PieceNamesMatchTheirOwnThemeOnly) {
  for (const content::PieceInfo& info : content::Pieces())
    for (int t = 0; t < content::kThemeCount; ++t)
      EXPECT_EQ(levelscript::NameInTheme(info.piece->name(), t), t == info.theme) << info.piece->name();
}

TEST_F(Content, GeneratedSlotsOfEveryThemeCarryDifferentPatterns) {
  for (int t = 0; t < content::kThemeCount; ++t) {
    // A set drops repeats, so this counts distinct kinds and not pieces: eight slots sharing five
    // kinds would give 5 and fail.
    std::set<content::PieceKind> kinds;
    for (const content::PieceInfo& info : content::Pieces())
      if (info.theme == t && info.slot >= 5) kinds.insert(info.kind);
    EXPECT_GE(kinds.size(), 6u);
  }
}

TEST_F(Content, EveryThemeHasMovingSpinningAndSpeedUpPieces) {
  for (int t = 0; t < content::kThemeCount; ++t) {
    bool speedUp = false;
    int moving = 0;
    for (const content::PieceInfo& info : content::Pieces()) {
      if (info.theme != t) continue;
      GameObject* go = qb::Instantiate(info.piece, {0, 0.5f, 0});
      Walk(go, [&](GameObject* o) {
        // A speed-up needs both the tag and a trigger collider; a solid collider under the same
        // tag does not count. The flag gathers over the theme's pieces, so one such object is
        // enough.
        speedUp |= o->CompareTag(tags::SpeedUp) && o->GetComponent<qb::Collider>() &&
                   o->GetComponent<qb::Collider>()->isTrigger();
      });
      qb::Destroy(go);
      // Adds 1 for a piece of one of these four kinds and 0 otherwise. The kind is taken from the
      // catalogue entry, not from watching the piece move.
      moving += info.kind == content::PieceKind::Sliders || info.kind == content::PieceKind::Spinner ||
                info.kind == content::PieceKind::Bobbers || info.kind == content::PieceKind::Windmill;
    }
    game.Frame();
    EXPECT_TRUE(speedUp) << t;
    EXPECT_GE(moving, 4) << t;
  }
}

// The level's number is paint on the track, not a sign in the lane: each figure lies flat on the
// surface (y = 0) when the builder puts its root at y = 0.5, fits its 1.4 slot across, and reads
// along the track from the camera.
TEST_F(Content, DigitsAreTenFiguresLyingFlatOnTheTrack) {
  const auto& digits = content::DigitTemplates();
  ASSERT_EQ(digits.size(), 10u);
  // Parts per figure, as on a seven-segment display: 8 uses all seven, 1 only two.
  const int segments[10] = {6, 2, 5, 5, 4, 5, 6, 3, 7, 6};
  for (int d = 0; d < 10; ++d) {
    SCOPED_TRACE(d);
    GameObject* go = qb::Instantiate(digits[d], {0, 0.5f, 16});
    EXPECT_EQ(go->name, "Digit_" + std::to_string(d));
    EXPECT_EQ(go->transform()->childCount(), segments[d]);
    // Each bound starts far beyond the wrong side, so the first segment replaces it; after the
    // loop the six values form the box around the figure.
    float top = -1e9f, bottom = 1e9f, left = 1e9f, right = -1e9f, near = 1e9f, far = -1e9f;
    for (qb::Transform* s : go->transform()->children()) {
      // Half the local scale is the true half size only while the segments are unrotated and their
      // root is unscaled.
      qb::Vector3 p = s->position(), half = s->localScale() * 0.5f;
      top = std::max(top, p.y + half.y);
      bottom = std::min(bottom, p.y - half.y);
      left = std::min(left, p.x - half.x);
      right = std::max(right, p.x + half.x);
      near = std::min(near, p.z - half.z);
      far = std::max(far, p.z + half.z);
      EXPECT_EQ(s->gameObject()->GetComponent<qb::Collider>(), nullptr) << "nothing to bump into";
    }
    EXPECT_GE(bottom, 0.0f) << "above the surface";
    EXPECT_LE(top, 0.02f) << "flat on it";
    EXPECT_LE(right - left, 1.3f) << "inside its slot";
    // In a seven-segment figure 1 and 4 have no bar at either end and 7 has one only at the far or
    // near end, so their length and centre differ. The others have to run from about z = 14.85 to
    // 17.15 around the root at 16.
    if (d != 1 && d != 7 && d != 4) {
      EXPECT_NEAR(far - near, 2.3f, 0.01f) << "long along the track, so it reads foreshortened";
      EXPECT_NEAR((far + near) * 0.5f, 16.0f, 0.01f) << "centred on its root";
    }
    qb::Destroy(go);
  }
}

TEST_F(Content, RunnersKeepTheLayoutTheRunnerNeeds) {
  const auto& runners = content::RunnerTemplates();
  ASSERT_EQ(runners.size(), static_cast<std::size_t>(content::kRunnerCount));
  int balls = 0, clips = 0, animators = 0;
  for (const qb::Template* t : runners) {
    SCOPED_TRACE(t->name());
    // Placed by the template's own pose and not by one given here, because the start position is
    // itself part of what is checked.
    GameObject* go = InstantiateAtOwnPose(t);
    EXPECT_EQ(go->tag, tags::Ball);
    EXPECT_EQ(go->transform()->position(), content::kRunnerStart);
    auto* runner = go->GetComponent<BallController>();
    ASSERT_NE(runner, nullptr);
    ASSERT_NE(go->GetComponent<qb::Collider>(), nullptr);
    EXPECT_TRUE(go->GetComponent<qb::Collider>()->isTrigger());
    ASSERT_NE(go->GetComponent<qb::Rigidbody>(), nullptr);
    EXPECT_TRUE(go->GetComponent<qb::Rigidbody>()->isKinematic());
    EXPECT_GE(go->transform()->childCount(), 1);
    EXPECT_TRUE(runner->render);
    EXPECT_TRUE(runner->Protect);
    // Sorts each runner into one of three groups: clip player first, then state machine, and a
    // plain ball when it has neither. One with both would count as a clip player. The minimums at
    // the end need at least seven runners.
    if (runner->animation) {
      ++clips;
      EXPECT_NE(runner->animation->GetClip("Run"), nullptr);
    } else if (runner->animator) {
      ++animators;
      EXPECT_TRUE(runner->animator->HasParameter("run"));
    } else {
      ++balls;
    }
    qb::Destroy(go);
  }
  EXPECT_GE(balls, 3);
  EXPECT_GE(clips, 2);
  EXPECT_GE(animators, 2);
}

TEST_F(Content, HolePicturesAreClearInTheMiddleAndDifferAtTheRim) {
  const auto& holes = content::HoleSprites();
  ASSERT_EQ(holes.size(), static_cast<std::size_t>(content::kHoleCount));
  std::set<std::vector<std::uint8_t>> rims;
  for (const auto& s : holes) {
    const auto& px = s->texture->pixels();
    int w = s->texture->width();
    // Four bytes per pixel, row after row, with alpha last: in a picture 256 wide, pixel (1, 2)
    // starts at byte (2 * 256 + 1) * 4 = 2052. The width also serves as the height below, so the
    // pictures have to be square.
    auto at = [&](int x, int y) { return &px[static_cast<std::size_t>((y * w + x) * 4)]; };
    const std::uint8_t* centre = at(w / 2, w / 2);
    // The well under the cut shows through the middle: only the rim is painted.
    EXPECT_EQ(centre[3], 0);
    EXPECT_EQ(at(0, 0)[3], 0) << "the corners are clear";
    // A ring of samples through the rim.
    std::vector<std::uint8_t> rim;
    // 32 points, 11.25 degrees apart, on a circle of 0.43 times the width. They reach at most 0.93
    // of the way across, inside the picture, and give 128 bytes to compare.
    for (int k = 0; k < 32; ++k) {
      float a = k * (2.0f * qb::kPi) / 32;
      const std::uint8_t* p =
          at(static_cast<int>(w / 2 + std::cos(a) * w * 0.43f), static_cast<int>(w / 2 + std::sin(a) * w * 0.43f));
      rim.insert(rim.end(), p, p + 4);
    }
    rims.insert(rim);
    // Pixels divided by pixels per unit give the width in the world, which has to match the hole's
    // diameter whatever the picture's resolution.
    EXPECT_NEAR(s->rect.width / s->pixelsPerUnit, content::kHoleDiameter, 1e-4f);
  }
  // Two holes with the same sampled rim would fall together in the set and make it smaller.
  EXPECT_EQ(rims.size(), holes.size());
}

TEST_F(Content, ThePackagedScriptsLevelsUseValidPiecesOfTheirOwnTheme) {
  std::string script = *LoadTextResource("Levels");
  auto lines = levelscript::SplitLines(script);
  ASSERT_GE(lines.size(), 61u);
  std::vector<int> slotsBefore;
  for (std::size_t level = 1; level < lines.size(); ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    auto entries = *levelscript::ScriptedEntries(script, static_cast<int>(level));
    int theme = levelscript::ThemeOf(static_cast<int>(level));
    std::vector<int> slots;
    for (std::string_view e : entries) {
      std::optional<int> index = levelscript::ParseEntry(e);
      ASSERT_TRUE(index.has_value()) << "'" << e << "'";
      // These have to be ASSERTs: the index is used on the piece list right after, and a value out
      // of range must stop the test first.
      ASSERT_GE(*index, 0);
      ASSERT_LT(*index, static_cast<int>(content::PlatformTemplates().size()));
      EXPECT_EQ(content::Pieces()[static_cast<std::size_t>(*index)].theme, theme);
      // Slots are recorded and not indexes, because the same layout in another theme has other
      // indexes but equal slots.
      slots.push_back(content::Pieces()[static_cast<std::size_t>(*index)].slot);
    }
    // The next level is never the last one again in other colours.
    EXPECT_NE(slots, slotsBefore) << "the same layout as the level before";
    slotsBefore = slots;
  }
}

TEST_F(Content, ThePlaySceneSetsEveryReferenceOfTheController) {
  // A minimal script: a first line that is no level, then level 1 with the single entry "1".
  game.OpenPlay("title\n1", 1);
  GameManager* gm = GameManager::Instance.get();
  ASSERT_NE(gm, nullptr);
  EXPECT_EQ(gm->All_Players.size(), static_cast<std::size_t>(content::kRunnerCount));
  EXPECT_EQ(gm->All_Hole_Sprites.size(), static_cast<std::size_t>(content::kHoleCount));
  // The references are joined into one condition, so a failure says that one is missing but not
  // which.
  EXPECT_TRUE(gm->Finishline && gm->HoleSpriteRender && gm->Trail && gm->StartPanel && gm->ContinuePanel &&
              gm->PlayPanel && gm->TutorialPanel && gm->TutorialPanel1 && gm->skipbtn && gm->skipbtn1 && gm->winPanel &&
              gm->settingPanel && gm->skinPanel && gm->diePanel && gm->NoThanksButton && gm->NoInetenet &&
              gm->RatePanel && gm->scoreCheck && gm->DistenceTipFill && gm->RoundFillImage && gm->To && gm->From &&
              gm->TimeGoBackNumber && gm->UI_text && gm->UI_text2 && gm->player);
  EXPECT_EQ(gm->DistenceTipFill->type, qb::Image::Type::Filled);
  EXPECT_EQ(gm->DistenceTipFill->fillMethod, qb::Image::FillMethod::Horizontal);
  EXPECT_EQ(gm->RoundFillImage->fillMethod, qb::Image::FillMethod::Radial360);
  EXPECT_NE(gm->winPanel->transform()->Find("Tip/BestTip"), nullptr);
  EXPECT_NE(gm->winPanel->transform()->Find("Tip/ScoreTip"), nullptr);
  EXPECT_NE(gm->RatePanel->transform()->Find("starfill")->GetChild(0)->gameObject()->GetComponent<qb::Image>(),
            nullptr);
  EXPECT_GE(gm->diePanel->transform()->childCount(), 4);
  EXPECT_GE(gm->Finishline->childCount(), 4);
  // Children 2 and 3 of the finish line have to start switched off. They are reached by position,
  // so the order of the children matters.
  EXPECT_FALSE(gm->Finishline->GetChild(2)->gameObject()->activeSelf());
  EXPECT_FALSE(gm->Finishline->GetChild(3)->gameObject()->activeSelf());
  // The start platform reaches z = 20, where the first piece goes.
  EXPECT_FLOAT_EQ(GameHarness::FindAny("StartPlatform/end")->transform()->position().z, 20);
  // The hole sits on the track ahead of the runner, inside its band ahead of the camera.
  qb::Vector3 hole = qb::GameObject::FindWithTag(tags::Hole)->transform()->position();
  // The band is measured from the camera along z: with the camera at z = -10, the hole would have
  // to lie between 0 and 17.
  float cam = qb::Camera::main()->transform()->position().z;
  EXPECT_GT(hole.z, content::kRunnerStart.z);
  EXPECT_GE(hole.z, cam + 10);
  EXPECT_LE(hole.z, cam + 27);
  EXPECT_TRUE(qb::GameObject::FindWithTag(tags::Hole)->GetComponent<qb::Collider>()->isTrigger());
  // The sound player has its two sources and five clips.
  SoundManager* sound = SoundManager::Instance.get();
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->Audio_Sources.size(), 2u);
  EXPECT_TRUE(sound->Btn_Click && sound->Obj_Get && sound->Win && sound->Loose1 && sound->Rate);
  EXPECT_FALSE(sound->Obj_Get->Empty());
  // The builder has every piece and digit.
  EXPECT_EQ(PrefabSpawner::Instance->Platform_Prefabs, content::PlatformTemplates());
  EXPECT_EQ(PrefabSpawner::Instance->Level_No_Prefabs, content::DigitTemplates());
}

TEST_F(Content, EveryControlOfThePlaySceneCanBeReachedByThePointer) {
  game.OpenPlay("title\n1", 1);
  for (const char* path :
       {"Canvas/StartPanel/PlayButton", "Canvas/StartPanel/SettingsButton", "Canvas/StartPanel/SkinsButton"}) {
    auto centre = game.ScreenCentre(path);
    ASSERT_TRUE(centre.has_value()) << path;
    // Casts at the middle of the button, as a pointer would, and takes the graphic that answers.
    // That may be the button or something inside it, such as a label, so both are accepted; a
    // panel lying over the button fails.
    qb::Graphic* hit = game.ui().Raycast(*centre);
    ASSERT_NE(hit, nullptr) << path;
    EXPECT_TRUE(hit->gameObject()->transform()->IsChildOf(qb::GameObject::Find(path)->transform()) ||
                hit->gameObject() == qb::GameObject::Find(path))
        << path;
  }
  ASSERT_TRUE(game.Click("Canvas/StartPanel/SettingsButton"));
  // The flag is read straight after the click, before another frame, while the frames that follow
  // give the panel time before its close button is pressed.
  EXPECT_TRUE(GameManager::Instance->Issettingpanelopen);
  game.Frames(12);
  ASSERT_TRUE(game.Click("Canvas/settingPanel/Card/Face/CloseButton"));
  // The panel's switch-off is checked only after twelve more frames, so closing may take a few
  // frames and need not happen on the click itself.
  game.Frames(12);
  EXPECT_FALSE(GameManager::Instance->settingPanel->activeSelf());
}

}  // namespace
}  // namespace quembly
