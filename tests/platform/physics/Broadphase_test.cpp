// The pairing behind the events: objects are filed by layer, and what moves is paired only with
// the layers its own meets. Crowds and long rows, as a level falling through its track has them.
#include "PhysicsFixture.h"

namespace qb::test {
namespace {

constexpr int kCrowd = 3;  // ignores itself and the floor's layer, as falling obstacles do
constexpr int kTrack = 4;
constexpr int kDeep = 5;  // meets nothing but the volume's layer, as sunk obstacles do
constexpr int kVolume = 6;

class CrowdTest : public PhysicsTest {
 protected:
  std::vector<GameObject*> crowd;

  // A packed block of dynamic triggers, touching one another, falling from `y`.
  void MakeCrowd(int side, float y, int layer) {
    for (int i = 0; i < side; ++i)
      for (int j = 0; j < side; ++j) {
        GameObject* go = MakeBox("Crowd", {i * 0.9f - side * 0.45f, y, j * 0.9f - side * 0.45f}, {1, 1, 1},
                                 BodyKind::Dynamic, true);
        go->layer = layer;
        crowd.push_back(go);
      }
  }
  void SetUp() override {
    physics.IgnoreLayerCollision(kCrowd, kCrowd);
    physics.IgnoreLayerCollision(kCrowd, kTrack);
    for (int layer = 0; layer < 32; ++layer) physics.IgnoreLayerCollision(kDeep, layer, layer != kVolume);
  }
};

TEST_F(CrowdTest, APackedCrowdOnALayerThatIgnoresItselfMeetsEveryoneElseOnceAndNotOneAnother) {
  GameObject* floor = MakeFloor();
  floor->layer = kTrack;
  GameObject* zone = MakeBox("Zone", {0, -3, 0}, {20, 1, 20}, BodyKind::None, true);
  GameObject* kinematic = MakeBox("Gate", {0, -6, 0}, {20, 1, 20}, BodyKind::Kinematic, true);
  MakeCrowd(10, 2, kCrowd);
  Step(120);
  EXPECT_EQ(100, Log(zone)->Count("enter"));
  EXPECT_EQ(100, Log(zone)->Count("exit"));
  EXPECT_EQ(100, Log(kinematic)->Count("enter"));
  EXPECT_TRUE(Log(floor)->events.empty()) << Log(floor)->Kinds();
  for (GameObject* go : crowd) {
    EXPECT_EQ(0, Log(go)->Count("enter", "Crowd"));
    EXPECT_EQ(0, Log(go)->Count("enter", "Floor"));
    EXPECT_EQ(1, Log(go)->Count("enter", "Zone"));
    EXPECT_EQ(1, Log(go)->Count("exit", "Zone"));
    EXPECT_LT(go->transform()->position().y, -10.0f);
  }
}

TEST_F(CrowdTest, ACrowdDeepBelowMeetsOnlyTheVolumeAndMovedBackUpMeetsTheRestAgain) {
  GameObject* volume = MakeBox("Volume", {0, -8, 0}, {30, 2, 30}, BodyKind::None, true);
  volume->layer = kVolume;
  GameObject* zone = MakeBox("Zone", {0, -5, 0}, {30, 1, 30}, BodyKind::None, true);
  MakeCrowd(6, -2, kDeep);
  Step(60);
  EXPECT_EQ(36, Log(volume)->Count("enter"));
  EXPECT_TRUE(Log(zone)->events.empty()) << "a deep layer passes the zone's unmet";
  // Taken back up and filed on the default layer, each meets the zone on its way down again.
  for (GameObject* go : crowd) {
    go->layer = 0;
    go->transform()->SetPosition({go->transform()->position().x, -2, go->transform()->position().z});
    go->GetComponent<Rigidbody>()->SetVelocity({0, 0, 0});
  }
  Step(60);
  EXPECT_EQ(36, Log(zone)->Count("enter"));
  EXPECT_EQ(72, Log(volume)->Count("enter"));
}

// A trigger carried along a row of still boxes, as the hole goes down the track: the row rests,
// and each box in it is met in turn, once, and let go of.
TEST_F(PhysicsTest, AMoverAlongALongRowOfStillBoxesMeetsEachOnceInTurn) {
  constexpr int kRow = 300;
  std::vector<GameObject*> row;
  for (int i = 0; i < kRow; ++i) row.push_back(MakeBox("Post", {0, 0, i * 2.0f}, {1, 1, 1}, BodyKind::None, true));
  Step(3);
  GameObject* mover = MakeBox("Mover", {0, 0, -2}, {0.5f, 0.5f, 0.5f}, BodyKind::Kinematic, true);
  for (int i = 0; i < kRow * 4 + 8; ++i) {
    mover->transform()->SetPosition(mover->transform()->position() + Vector3{0, 0, 0.5f});
    Step();
  }
  EXPECT_EQ(kRow, Log(mover)->Count("enter", "Post"));
  EXPECT_EQ(kRow, Log(mover)->Count("exit", "Post"));
  for (GameObject* post : row) {
    ASSERT_EQ(1, Log(post)->Count("enter")) << post->transform()->position().z << ": " << Log(post)->Kinds();
    ASSERT_EQ(1, Log(post)->Count("exit")) << post->transform()->position().z;
  }
}

TEST_F(PhysicsTest, RaysFindWhatStandsStillAndWhatMovesOnEveryLayer) {
  GameObject* floor = MakeFloor();
  floor->layer = kTrack;
  GameObject* still = MakeBox("Still", {4, 0.5f, 0}, {1, 1, 1}, BodyKind::Kinematic);
  still->layer = kDeep;
  GameObject* moving = MakeBox("Moving", {-4, 0.5f, 0}, {1, 1, 1}, BodyKind::Kinematic);
  moving->layer = kCrowd;
  Step(10);
  for (int i = 0; i < 3; ++i) {
    moving->transform()->SetPosition(moving->transform()->position() + Vector3{0, 0, 0.1f});
    Step();
  }
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10, hit));
  EXPECT_EQ(floor->GetComponent<BoxCollider>(), hit.collider);
  ASSERT_TRUE(Physics::Raycast({4, 5, 0}, {0, -1, 0}, 10, hit));
  EXPECT_EQ(still->GetComponent<BoxCollider>(), hit.collider);
  ASSERT_TRUE(Physics::Raycast({-4, 5, 0.3f}, {0, -1, 0}, 10, hit));
  EXPECT_EQ(moving->GetComponent<BoxCollider>(), hit.collider);
}

// What is new goes into its tree at the next step, or at a ray before it: a ray finds it at once,
// and what leaves again before either is simply gone.
TEST_F(PhysicsTest, WhatIsNewIsFoundByARayBeforeAnyStepAndWhatLeavesAtOnceMeetsNothing) {
  GameObject* zone = MakeBox("Zone", {0, 0.5f, 0}, {4, 1, 4}, BodyKind::None, true);
  Step(3);
  GameObject* box = MakeBox("Box", {0, 3, 0}, {1, 1, 1}, BodyKind::Kinematic);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, 20, hit));
  EXPECT_EQ(box->GetComponent<BoxCollider>(), hit.collider);
  Destroy(box);
  Step();
  EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, 20, hit)) << "the zone is a trigger, the box is gone";
  for (int i = 0; i < 20; ++i) {
    GameObject* passing = MakeBox("Passing", {0, 0.5f, 0}, {1, 1, 1}, BodyKind::Kinematic, true);
    ASSERT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, 20, hit));  // built and filed for the query
    passing->GetComponent<BoxCollider>()->SetEnabled(false);
  }
  Step(3);
  EXPECT_TRUE(Log(zone)->events.empty()) << Log(zone)->Kinds();
}

// Colliders switched off and objects destroyed from inside the callbacks of a crowded step: the
// rest of the step's events still arrive, and the next steps pair what is left.
TEST_F(CrowdTest, ACrowdThinnedFromInsideItsOwnCallbacksGoesOnPairingWhatIsLeft) {
  GameObject* zone = MakeBox("Zone", {0, -3, 0}, {20, 1, 20}, BodyKind::None, true);
  GameObject* below = MakeBox("Below", {0, -8, 0}, {20, 1, 20}, BodyKind::None, true);
  MakeCrowd(8, 0, kCrowd);
  int entered = 0;
  Log(zone)->onEnter = [&](Collider* other) {
    ++entered;
    if (entered % 3 == 0) other->SetEnabled(false);
    if (entered % 3 == 1) Destroy(other->gameObject());
  };
  Step(120);
  EXPECT_EQ(64, Log(zone)->Count("enter"));
  const int kept = 64 - (64 + 2) / 3 - (64 + 1) / 3;  // neither switched off nor destroyed
  EXPECT_EQ(kept, Log(below)->Count("enter"));
}

}  // namespace
}  // namespace qb::test
