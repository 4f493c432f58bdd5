// Solid contacts: resting, falling through once a trigger, and collision reports.
#include "PhysicsFixture.h"

namespace qb::test {
namespace {

// Drops, slides and pushes boxes and a ball against floors, walls and each other, then checks
// where they end up and what was reported. A test builds its scene, advances it with Step, and
// reads transforms and contact logs afterwards, since contacts are found while stepping. A log
// counts events by the other object's name and keeps the full collision reports in order. The
// expected heights rest on a floor whose top is at y = 0, so a unit box comes to rest with its
// centre at 0.5.
TEST_F(PhysicsTest, SolidBoxRestsOnTheFloorWhileOneTurnedTriggerFallsThrough) {
  MakeFloor();
  GameObject* solid = MakeBox("Solid", {-2, 0.5f, 0}, {1, 1, 1}, BodyKind::Dynamic);
  GameObject* turned = MakeBox("Turned", {2, 0.5f, 0}, {1, 1, 1}, BodyKind::Dynamic);
  Step(20);
  EXPECT_NEAR(0.5f, turned->transform()->position().y, 0.02f);
  turned->GetComponent<BoxCollider>()->SetTrigger(true);
  // One second of free fall covers about 5 units, from 0.5 to about -4.5, well past the limit of
  // -3.
  Step(50);
  EXPECT_NEAR(0.5f, solid->transform()->position().y, 0.02f);
  EXPECT_LT(turned->transform()->position().y, -3.0f);
}

TEST_F(PhysicsTest, FallingBoxReportsOneCollisionWithTheFloor) {
  GameObject* floor = MakeFloor();
  GameObject* crate = MakeBox("Crate", {0, 2, 0}, {1, 1, 1}, BodyKind::Dynamic);
  Step(150);  // falls, lands, settles and sleeps
  ContactLog* log = Log(crate);
  // Fatal on a mismatch, because front() below must not be called on an empty list.
  ASSERT_EQ(1, log->Count("collision", "Floor")) << log->Kinds();
  EXPECT_EQ(1, Log(floor)->Count("collision", "Crate"));
  const Collision& c = log->collisions.front();
  EXPECT_EQ("Track", c.gameObject->tag);
  EXPECT_EQ(floor->GetComponent<BoxCollider>(), c.collider);
  // This field holds the other side's body, and the floor has no Rigidbody.
  EXPECT_EQ(nullptr, c.rigidbody);
  EXPECT_GT(c.relativeVelocity.y, 4.0f);  // it hit at about 6 units per second
  EXPECT_NEAR(0.0f, c.point.y, 0.05f);
  EXPECT_NEAR(1.0f, c.normal.y, 1e-3f);
}

TEST_F(PhysicsTest, CollisionWithAWallTellsTheWallsTagAndTheImpact) {
  GameObject* wall = MakeBox("Wall", {3, 0, 0}, {1, 4, 4}, BodyKind::None);
  wall->tag = "Boundary";
  GameObject* mover = MakeBox("Obstacle", {0, 0, 0}, {1, 1, 1}, BodyKind::Dynamic);
  mover->tag = "Obstacle";
  auto* rb = mover->GetComponent<Rigidbody>();
  // Without gravity the speed stays at 5, so the 2 units between the two faces take 20 of the 40
  // steps.
  rb->SetUseGravity(false);
  rb->SetVelocity({5, 0, 0});
  std::vector<std::string> tags;
  Log(mover)->onCollision = [&](const Collision& c) { tags.push_back(c.gameObject->tag); };
  Step(40);
  EXPECT_EQ(std::vector<std::string>{"Boundary"}, tags);
  const Collision& seen = Log(mover)->collisions.at(0);
  // Relative velocity is the other side's minus one's own: 0 - 5 = -5 for the mover, and 5 - 0 = 5
  // for the wall.
  EXPECT_NEAR(-5.0f, seen.relativeVelocity.x, 1e-3f);
  EXPECT_NEAR(2.5f, seen.point.x, 0.05f);
  EXPECT_NEAR(-1.0f, seen.normal.x, 1e-3f);
  // The wall's side hears of it too, with the mover's body and its velocity reversed.
  ASSERT_EQ(1, Log(wall)->Count("collision", "Obstacle"));
  const Collision& other = Log(wall)->collisions.at(0);
  EXPECT_EQ(rb, other.rigidbody);
  EXPECT_NEAR(5.0f, other.relativeVelocity.x, 1e-3f);
  EXPECT_NEAR(1.0f, other.normal.x, 1e-3f);
  EXPECT_LT(mover->transform()->position().x, 2.0f + 0.05f);  // stopped by the wall
}

TEST_F(PhysicsTest, CollisionEnterComesAgainOnlyAfterTheBodiesPart) {
  MakeFloor(PhysicsMaterial{0, 1});  // bounciness multiplies: both sides bouncy
  GameObject* ball = GameObject::Create("Ball");
  ball->transform()->SetPosition({0, 3, 0});
  ball->AddComponent<SphereCollider>(0.5f)->SetMaterial(PhysicsMaterial{0, 1});
  ball->AddComponent<Rigidbody>();
  Log(ball);
  Step(300);  // a perfectly bouncy ball leaves the floor and lands again, about every 1.4 s
  int bounces = Log(ball)->Count("collision", "Floor");
  // The first drop of 2.5 units takes 0.71 s and each later bounce 1.43 s, so landings fall near
  // 0.7, 2.1, 3.6 and 5.0 s of the 6 s run.
  EXPECT_GE(bounces, 4);
  EXPECT_LE(bounces, 5);  // once per landing, not once per step of contact
}

TEST_F(PhysicsTest, KinematicBodyPushesADynamicOneOutOfItsWay) {
  MakeFloor(PhysicsMaterial{0, 0});
  GameObject* pusher = MakeBox("Pusher", {0, 0.5f, 0}, {1, 1, 1}, BodyKind::Kinematic);
  GameObject* crate = MakeBox("Crate", {2, 0.5f, 0}, {1, 1, 1}, BodyKind::Dynamic);
  for (int i = 0; i < 50; ++i) {
    pusher->transform()->Translate({0.05f, 0, 0}, Space::World);
    Step();
  }
  EXPECT_NEAR(2.5f, pusher->transform()->position().x, 1e-4f);
  // The gap of 1 unit closes in 20 steps, and the other 30 push the crate 1.5 units, from 2 to
  // about 3.5.
  EXPECT_GT(crate->transform()->position().x, 3.4f);
  EXPECT_EQ(1, Log(crate)->Count("collision", "Pusher"));
}

TEST_F(PhysicsTest, KinematicObstaclesStandingTogetherReportNothing) {
  MakeFloor();
  GameObject* a = MakeBox("A", {0, 0.5f, 0}, {1, 1, 1}, BodyKind::Kinematic);
  // Overlaps A by 0.1 and touches the floor, yet with no dynamic body in either pair nothing may
  // be reported.
  GameObject* b = MakeBox("B", {0.9f, 0.5f, 0}, {1, 1, 1}, BodyKind::Kinematic);
  Step(10);
  EXPECT_TRUE(Log(a)->events.empty());
  EXPECT_TRUE(Log(b)->events.empty());
}

}  // namespace
}  // namespace qb::test
