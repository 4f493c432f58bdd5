// The track streamer on a long laid track in the real play scene: the pieces alive are exactly
// those around the camera, wherever the camera goes, while the track is laid and after.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/PreferenceKeys.h"
#include "content/Catalogue.h"
#include "gameplay/GameManager.h"
#include "gameplay/LeftRightMove.h"
#include "level/LevelScript.h"
#include "level/PrefabSpawner.h"
#include "level/TrackStreamer.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/Camera.h"
#include "support/GameHarness.h"

namespace quembly {
namespace {

// The rule, read afresh from every piece's transform.
std::vector<bool> ShouldLive(float z, const TrackStreamer& s) {
  const auto& pieces = PrefabSpawner::Instance->Generated_Platform_1;
  std::vector<bool> out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    float start = pieces[i]->transform()->position().z;
    float end = i + 1 < pieces.size() ? pieces[i + 1]->transform()->position().z : start + 30;
    out.push_back(end >= z - s.behind && start <= z + s.ahead);
  }
  return out;
}

std::vector<bool> Alive() {
  std::vector<bool> out;
  for (const auto& p : PrefabSpawner::Instance->Generated_Platform_1) out.push_back(p->activeSelf());
  return out;
}

TEST(TrackStreamerTest, ThePiecesAliveAreThoseAroundTheCameraWhereverItGoes) {
  test::GameHarness game;
  std::vector<int> line;
  for (int i = 0; i < 40; ++i) line.push_back(content::PieceIndex(0, i % 2 ? 1 : 5));
  game.OpenPlay("title\n" + levelscript::JoinLayout(line), 1);
  auto* streamer = qb::FindObjectOfType<TrackStreamer>();
  ASSERT_NE(streamer, nullptr);
  qb::Transform* cam = qb::Camera::main()->transform();
  // While the track is being laid, a piece a frame. Each is laid at the end of its frame, after
  // the streamer ran, so the newest piece and the one before it (whose end it moved) are looked at
  // in the frame after.
  for (int f = 0; f < 10; ++f) {
    game.Frame();
    std::vector<bool> alive = Alive(), should = ShouldLive(cam->position().z, *streamer);
    ASSERT_GE(alive.size(), 2u);
    alive.resize(alive.size() - 2);
    should.resize(should.size() - 2);
    EXPECT_EQ(alive, should) << "frame " << f << " of the laying";
  }
  game.Frames(40);
  ASSERT_EQ(PrefabSpawner::Instance->Generated_Platform_1.size(), line.size());
  // Then forward in steps short and long, back to the start, and a jump past the end.
  const qb::Vector3 at = cam->position();
  for (float z : {0.f, 5.f, 31.f, 90.f, 200.f, 201.f, 480.f, 60.f, -100.f, 2000.f, 300.f}) {
    cam->SetPosition({at.x, at.y, z});
    streamer->LateUpdate();
    EXPECT_EQ(Alive(), ShouldLive(z, *streamer)) << "camera at z " << z;
  }
  // A live piece switched off by anything else is switched on again.
  const auto& pieces = PrefabSpawner::Instance->Generated_Platform_1;
  std::size_t live = 0;
  while (live < pieces.size() && !pieces[live]->activeSelf()) ++live;
  ASSERT_LT(live, pieces.size());
  pieces[live]->SetActive(false);
  streamer->LateUpdate();
  EXPECT_TRUE(pieces[live]->activeSelf());
  // A reach changed in play (the benchmarks keep every piece alive) is followed at once.
  streamer->ahead = 1e6f;
  streamer->LateUpdate();
  EXPECT_EQ(Alive(), ShouldLive(300, *streamer));
}

TEST(TrackStreamerTest, APieceLaidBeyondTheStretchIsOffAtOnceAndPlaysInFullOnceItComesIn) {
  test::GameHarness game;
  qb::PlayerPrefs::SetInt(keys::tutorial, 3);
  // Runways, with a piece of two sliding bars far down the track.
  constexpr std::size_t kSliders = 9;
  std::vector<int> line(14, content::PieceIndex(0, 0));
  line[kSliders] = content::PieceIndex(0, 7);
  game.OpenPlay("title\n" + levelscript::JoinLayout(line), 1);
  auto* streamer = qb::FindObjectOfType<TrackStreamer>();
  ASSERT_NE(streamer, nullptr);
  const qb::Transform* cam = qb::Camera::main()->transform();
  const auto& pieces = PrefabSpawner::Instance->Generated_Platform_1;
  // A piece is laid at the end of its frame, after the streamer looked: one that begins beyond
  // the stretch is off as it is laid, so it never joins the physics only to leave it again.
  int offAtOnce = 0;
  while (pieces.size() < line.size()) {
    const std::size_t before = pieces.size();
    game.Frame();
    ASSERT_GT(pieces.size(), before);
    const qb::GameObject* laid = pieces.back().get();
    const bool beyond = laid->transform()->position().z > cam->position().z + streamer->ahead;
    EXPECT_EQ(laid->activeSelf(), !beyond) << "piece " << pieces.size() - 1;
    offAtOnce += beyond ? 1 : 0;
  }
  ASSERT_GE(offAtOnce, 4);
  qb::GameObject* sliders = pieces[kSliders].get();
  ASSERT_FALSE(sliders->activeSelf());

  // The runner carries the camera along until the sliders come in.
  GameManager::Instance->GamePlay();
  ASSERT_TRUE(game.RunUntil([&] { return sliders->activeSelf(); }, 60 * 50));
  // In the frame it comes in, before the bars' first Update, each stands where it would have
  // been had it swung all along, not where the template put it.
  std::vector<LeftRightMove*> bars = sliders->GetComponentsInChildren<LeftRightMove>();
  ASSERT_EQ(bars.size(), 2u);
  for (LeftRightMove* bar : bars) {
    EXPECT_FLOAT_EQ(bar->halrfAmp, 2.6f);
    EXPECT_NEAR(bar->transform()->position().x, bar->center + bar->halrfAmp * std::sin(bar->alpha), 1e-5f);
  }
  EXPECT_GT(std::abs(bars[0]->transform()->position().x - bars[1]->transform()->position().x), 0.01f)
      << "the two sweep against each other";

  // Its floor holds up what lands on it, and its bars are in the physics.
  const float start = sliders->transform()->position().z;
  qb::GameObject* ball = qb::GameObject::Create("Ball dropped");
  ball->transform()->SetPosition({3.4f, 2.0f, start + 2.0f});
  ball->transform()->SetLocalScale({0.5f, 0.5f, 0.5f});
  ball->AddComponent<qb::SphereCollider>();
  ball->AddComponent<qb::Rigidbody>()->SetMass(1);
  game.Frames(60);
  ASSERT_TRUE(sliders->activeSelf());
  EXPECT_NEAR(ball->transform()->position().y, 0.25f, 0.05f) << "resting on the floor";
  for (LeftRightMove* bar : bars) {
    qb::Vector3 at = bar->transform()->position();
    qb::RaycastHit hit;
    ASSERT_TRUE(qb::Physics::Raycast({at.x, 5.0f, at.z}, {0, -1, 0}, 10.0f, hit));
    EXPECT_EQ(hit.transform, bar->transform());
  }
}

}  // namespace
}  // namespace quembly
