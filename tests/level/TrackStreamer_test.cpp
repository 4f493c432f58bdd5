// The track streamer on a long laid track in the real play scene: the pieces alive are exactly
// those around the camera, wherever the camera goes, while the track is laid and after.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/Catalogue.h"
#include "level/LevelScript.h"
#include "level/PrefabSpawner.h"
#include "level/TrackStreamer.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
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

}  // namespace
}  // namespace quembly
