// The answers to a swallow, a hit and a win, played on the real play scene: the "+N" over the
// hole, the combo words and the pick-up climbing a scale along a quick run, the shake and the
// burst of a hit (the camera's transform never moves for it), the fireworks of a win. None of it
// touches the score.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "common/PreferenceKeys.h"
#include "common/Tags.h"
#include "content/CameraShake.h"
#include "content/Catalogue.h"
#include "content/FloatingText.h"
#include "content/RunEndFeedback.h"
#include "content/SwallowFeedback.h"
#include "gameplay/BallController.h"
#include "gameplay/GameManager.h"
#include "gameplay/ScoreCheck.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/GameHarness.h"

namespace quembly {
namespace {

using test::GameHarness;

class Feedback : public ::testing::Test {
 protected:
  void Open(const std::string& line = "0") {
    qb::PlayerPrefs::SetInt(keys::tutorial, 3);
    game.OpenPlay("title\n" + line, 1);
    game.Frames(4);
    gm = GameManager::Instance.get();
    swallows = qb::GameObject::Find("Feedback")->GetComponent<SwallowFeedback>();
    ends = qb::GameObject::Find("Feedback")->GetComponent<RunEndFeedback>();
  }
  // An obstacle arriving in the score volume, as a swallowed one does.
  void Swallow() {
    qb::GameObject* go = qb::GameObject::Create("Falling");
    go->tag = tags::Obstacle;
    go->AddComponent<qb::Rigidbody>()->SetKinematic(true);
    go->AddComponent<qb::BoxCollider>()->SetTrigger(true);
    go->transform()->SetPosition(gm->scoreCheck->transform()->position());
  }
  // The labels on the feedback canvas named `name`, with their texts.
  std::vector<qb::Text*> Labels(const char* name) const {
    std::vector<qb::Text*> out;
    qb::Transform* layer = qb::GameObject::Find("FeedbackCanvas")->transform();
    for (int i = 0; i < layer->childCount(); ++i) {
      qb::GameObject* go = layer->GetChild(i)->gameObject();
      if (go->name == name && !go->destroyed()) out.push_back(go->GetComponent<qb::Text>());
    }
    return out;
  }
  // The pitch of every pick-up heard, in order.
  std::vector<int> PickupPitches() {
    std::vector<int> out;
    for (const qb::AudioEvent& e : game.audio().Events())
      if (e.kind == qb::AudioEventKind::Play && e.clip == "Obj_Get") out.push_back(e.semitones);
    return out;
  }

  GameHarness game;
  GameManager* gm = nullptr;
  SwallowFeedback* swallows = nullptr;
  RunEndFeedback* ends = nullptr;
};

TEST_F(Feedback, ASwallowRaisesAPlusOneFromTheHoleThatFloatsUpAndGoes) {
  Open();
  Swallow();
  game.Frames(2);
  std::vector<qb::Text*> plus = Labels("Plus");
  ASSERT_EQ(plus.size(), 1u);
  EXPECT_EQ(plus[0]->text, "+1");
  EXPECT_EQ(ScoreCheck::Score, 1) << "the label is an answer, not a point";
  // It starts over the hole, on the screen.
  qb::Vector3 hole =
      qb::Camera::main()->WorldToScreenPoint(qb::GameObject::FindWithTag(tags::Hole)->transform()->position());
  auto* rt = plus[0]->GetComponent<qb::RectTransform>();
  auto* floating = plus[0]->GetComponent<FloatingText>();
  float scale = qb::GameObject::Find("FeedbackCanvas")->GetComponent<qb::Canvas>()->scaleFactor();
  EXPECT_NEAR(floating->start().x * scale, hole.x, 2);
  EXPECT_GT(floating->start().y * scale, hole.y);
  EXPECT_LT(floating->start().y * scale, hole.y + 60 * scale + 2);
  float y0 = rt->anchoredPosition.y;
  game.Frames(10);
  EXPECT_GT(rt->anchoredPosition.y, y0 + 40) << "it rises";
  EXPECT_LT(plus[0]->color.a, 1.01f);
  game.Frames(40);
  EXPECT_TRUE(Labels("Plus").empty()) << "and is gone within a second";
}

TEST_F(Feedback, SwallowsCloseTogetherAddUpOnOneLabel) {
  Open();
  Swallow();
  Swallow();
  Swallow();
  game.Frames(2);
  Swallow();
  game.Frames(2);
  std::vector<qb::Text*> plus = Labels("Plus");
  ASSERT_EQ(plus.size(), 1u);
  EXPECT_EQ(plus[0]->text, "+4");
  game.Frames(30);  // past the merge window: a new label
  Swallow();
  game.Frames(2);
  bool fresh = false;
  for (qb::Text* t : Labels("Plus")) fresh |= t->text == "+1";
  EXPECT_TRUE(fresh);
}

TEST_F(Feedback, AQuickRunShowsComboWordsAndThePickUpClimbs) {
  Open();
  std::vector<std::string> words;
  for (int i = 0; i < 14; ++i) {
    Swallow();
    game.Frames(4);  // 0.08 s apart: each pick-up is heard
    if (!swallows->lastWord().empty() && (words.empty() || words.back() != swallows->lastWord()))
      words.push_back(swallows->lastWord());
  }
  EXPECT_EQ(swallows->combo(), 14);
  EXPECT_EQ(words, (std::vector<std::string>{"Nice!", "Great!"}));
  std::vector<qb::Text*> shown = Labels("ComboWord");
  ASSERT_EQ(shown.size(), 1u) << "one word at a time";
  EXPECT_EQ(shown[0]->text, "Great!");
  EXPECT_EQ(game.audio().PlayCount("Combo"), 2) << "each word with its glitter";

  // Up the major scale one step per pick-up, then held at the octave.
  const std::vector<int> climb{0, 2, 4, 5, 7, 9, 11, 12, 12, 12, 12, 12, 12, 12};
  EXPECT_EQ(PickupPitches(), climb);

  // A pause longer than the run's gap ends it: the next pick-up is at the root again, and the
  // win and loss sounds on the same source were never pitched.
  game.Frames(45);
  EXPECT_EQ(swallows->combo(), 0);
  Swallow();
  game.Frames(2);
  EXPECT_EQ(PickupPitches().back(), 0);
  EXPECT_EQ(swallows->combo(), 1);
  SoundManager* sound = SoundManager::Instance.get();
  for (int i = 0; i < 5; ++i) Swallow();
  game.Frames(4);
  sound->Play_Sound(1, sound->Loose1);
  EXPECT_EQ(game.audio().Events().back().clip, "Loose1");
  EXPECT_EQ(game.audio().Events().back().semitones, 0);
  EXPECT_EQ(ScoreCheck::Score, 20) << "every swallow scored its one point and no more";
}

TEST_F(Feedback, AHitShakesTheViewAndBurstsThenTheCameraIsExactlyWhereItWas) {
  Open(std::to_string(content::PieceIndex(0, 1)));  // a row of blocks across the lane
  gm->GamePlay();
  GameHarness::MoveHoleAcross(3.2f);
  ASSERT_TRUE(game.RunUntil([&] { return gm->GameEnded; }, 1500));
  ASSERT_TRUE(gm->Isdiepanelopen);
  qb::Camera* camera = qb::Camera::main();
  auto* shake = camera->GetComponent<CameraShake>();
  const qb::Vector3 at = camera->transform()->position();
  game.Frame();
  EXPECT_TRUE(ends->hitShown());
  EXPECT_TRUE(shake->isShaking());
  EXPECT_EQ(game.audio().PlayCount("Hit"), 1);
  qb::GameObject* burst = qb::GameObject::Find("HitBurst");
  ASSERT_NE(burst, nullptr);
  EXPECT_EQ(burst->GetComponent<qb::ParticleSystem>()->particleCount(), static_cast<std::size_t>(ends->burstCount))
      << "its own burst, and nothing of a default one";
  EXPECT_LT(qb::Vector3::Distance(burst->transform()->position(), BallController::Instance->transform()->position()),
            1);
  float moved = 0;
  for (int i = 0; i < 10; ++i) {
    game.Frame();
    moved = std::max(moved, camera->viewOffset.magnitude());
    // What the game reads of the camera never moves for the shake.
    EXPECT_EQ(camera->transform()->position(), at);
  }
  EXPECT_GT(moved, 0.05f) << "the view was seen to shake";
  ASSERT_TRUE(game.RunUntil([&] { return !shake->isShaking(); }, 100));
  EXPECT_EQ(camera->viewOffset, qb::Vector3{});
  EXPECT_EQ(camera->transform()->position(), at);
  EXPECT_FALSE(ends->celebrationShown());
  ASSERT_TRUE(game.RunUntil([] { return qb::GameObject::Find("HitBurst") == nullptr; }, 100))
      << "the burst clears itself away";
}

TEST_F(Feedback, AWinSetsOffFireworksOverTheFinishAndNoShake) {
  Open();
  gm->GamePlay();
  ASSERT_TRUE(game.RunUntil([&] { return gm->GameEnded; }, 1500));
  ASSERT_FALSE(gm->Isdiepanelopen);
  game.Frame();
  EXPECT_TRUE(ends->celebrationShown());
  EXPECT_FALSE(ends->hitShown());
  EXPECT_FALSE(qb::Camera::main()->GetComponent<CameraShake>()->isShaking());
  // Rockets go up one after another, high over the finish, each a bright burst that clears away.
  const qb::Vector3 finish = gm->Finishline->position();
  std::vector<qb::Ref<qb::GameObject>> seen;
  for (int i = 0; i < 60; ++i) {
    for (qb::ParticleSystem* ps : qb::FindObjectsOfType<qb::ParticleSystem>()) {
      qb::GameObject* go = ps->gameObject();
      if (go->name != "Firework") continue;
      bool known = false;
      for (auto& r : seen) known |= r.get() == go;
      if (known) continue;
      seen.emplace_back(go);
      EXPECT_EQ(ps->particleCount(), 70u) << "its own burst, and nothing of a default one";
      EXPECT_GT(go->transform()->position().y, 3.5f) << "high over the runner";
      EXPECT_NEAR(go->transform()->position().z, finish.z, 4);
    }
    game.Frame();
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(ends->fireworkCount));
  std::vector<int> pops;
  for (const qb::AudioEvent& e : game.audio().Events())
    if (e.kind == qb::AudioEventKind::Play && e.clip == "Firework") pops.push_back(e.semitones);
  EXPECT_EQ(pops, ends->fireworkPitches) << "one pop per rocket, each at its own pitch";
  game.Frames(100);
  for (auto& r : seen) EXPECT_FALSE(r) << "a spent rocket is removed";
}

TEST_F(Feedback, WithSoundOffItIsSeenButNotHeard) {
  qb::PlayerPrefs::SetInt(keys::Sound, 0);
  Open(std::to_string(content::PieceIndex(0, 1)));
  for (int i = 0; i < 7; ++i) {
    Swallow();
    game.Frames(3);
  }
  EXPECT_EQ(swallows->lastWord(), "Nice!");
  gm->GamePlay();
  GameHarness::MoveHoleAcross(3.2f);
  ASSERT_TRUE(game.RunUntil([&] { return gm->GameEnded; }, 1500));
  game.Frame();
  EXPECT_TRUE(ends->hitShown());
  EXPECT_EQ(game.audio().PlayCount("Combo") + game.audio().PlayCount("Hit"), 0);
}

}  // namespace
}  // namespace quembly
