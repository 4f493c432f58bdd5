// The world's own life: joining the engine, picking up components, coming and going.
#include "PhysicsFixture.h"
#include "platform/engine/Template.h"

namespace qb::test {
namespace {

// Current() names the newest living world. Destroying the inner one hands it back to the outer,
// and it becomes null once none is left.
TEST(PhysicsWorldLife, CurrentFollowsTheWorldsAlive) {
  Engine engine;
  EXPECT_EQ(nullptr, PhysicsWorld::Current());
  {
    PhysicsWorld outer(engine);
    EXPECT_EQ(&outer, PhysicsWorld::Current());
    {
      PhysicsWorld inner(engine);
      EXPECT_EQ(&inner, PhysicsWorld::Current());
    }
    EXPECT_EQ(&outer, PhysicsWorld::Current());
  }
  EXPECT_EQ(nullptr, PhysicsWorld::Current());
  RaycastHit hit;
  // With no world alive a raycast is an ordinary miss, so callers need no null check of their own.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::down(), 10, hit));
}

TEST(PhysicsWorldLife, ComponentsMadeBeforeTheWorldJoinIt) {
  Engine engine;
  GameObject* crate = GameObject::Create("Crate");
  crate->transform()->SetPosition({0, 5, 0});
  crate->AddComponent<BoxCollider>();
  auto* rb = crate->AddComponent<Rigidbody>();
  GameObject* hidden = GameObject::Create("Hidden");
  hidden->AddComponent<BoxCollider>();
  hidden->SetActive(false);
  PhysicsWorld physics(engine);
  engine.RunFrames(5);
  EXPECT_LT(crate->transform()->position().y, 5.0f);
  // The crate's collider and rigid body count as one simulated object.
  EXPECT_EQ(1, physics.simulatedObjectCount());  // the inactive one stays out
  hidden->SetActive(true);
  engine.RunFrames(1);
  EXPECT_EQ(2, physics.simulatedObjectCount());
  (void)rb;
}

TEST(PhysicsWorldLife, ObjectsOutliveAWorldDestroyedBeforeThem) {
  Engine engine;
  GameObject* crate = GameObject::Create("Crate");
  auto* box = crate->AddComponent<BoxCollider>();
  auto* rb = crate->AddComponent<Rigidbody>();
  {
    PhysicsWorld physics(engine);
    // These frames run while the world is alive, so the crate takes part in it before the scope
    // ends and the world goes first.
    engine.RunFrames(2);
  }
  // No world: the components are inert, and can be changed and destroyed safely.
  box->SetTrigger(true);
  rb->AddForce({1, 0, 0});
  // The Rigidbody component still exists here, but without a world the collider reports no
  // attached body.
  EXPECT_EQ(nullptr, box->attachedRigidbody());
  Destroy(crate);
  engine.RunFrames(2);
}

// Each instance has a box on the root and a sphere on a child, and the root's rigid body owns both
// colliders. The sphere's centre is at y = 1 with radius 0.5, so a ray from above meets it at 1.5.
TEST(PhysicsWorldLife, TemplatesBuildCollidersThatJoinOnceBuilt) {
  Engine engine;
  PhysicsWorld physics(engine);
  const Template* t = Template::Register("PhysicsTestObstacle", [](GameObject& root) {
    root.tag = "Obstacle";
    root.AddComponent<BoxCollider>();
    auto* rb = root.AddComponent<Rigidbody>();
    rb->SetKinematic(true);
    GameObject* part = GameObject::Create("Part", root.transform());
    part->transform()->SetLocalPosition({0, 1, 0});
    part->AddComponent<SphereCollider>(0.5f);
  });
  GameObject* a = Instantiate(t, {0, 0, 0}, Quaternion::identity());
  Instantiate(t, {5, 0, 0}, Quaternion::identity());
  engine.RunFrames(1);
  EXPECT_EQ(2, physics.simulatedObjectCount());  // one compound body each
  EXPECT_EQ(a->GetComponent<Rigidbody>(),
            a->transform()->Find("Part")->gameObject()->GetComponent<SphereCollider>()->attachedRigidbody());
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({5, 10, 0}, Vector3::down(), 20, hit));
  EXPECT_NEAR(1.5f, hit.point.y, 1e-3f);  // the sphere on top
  EXPECT_EQ("Part", hit.transform->gameObject()->name);
}

TEST_F(PhysicsTest, SceneSizedTeardownLeavesNothingBehind) {
  // A grid of 20 columns and 10 rows, one unit apart. The boxes are 0.5 wide, so neighbours start
  // without touching. The mix covers dynamic, kinematic, solid and trigger bodies.
  for (int i = 0; i < 200; ++i) {
    GameObject* o = MakeBox("Obstacle", {static_cast<float>(i % 20), 0.5f, static_cast<float>(i / 20)},
                            {0.5f, 0.5f, 0.5f}, i % 3 == 0 ? BodyKind::Dynamic : BodyKind::Kinematic);
    if (i % 7 == 0) o->GetComponent<BoxCollider>()->SetTrigger(true);
  }
  MakeFloor();
  Step(10);
  // The 200 obstacles each have a body of their own, and the static floor makes 201.
  EXPECT_GT(physics.simulatedObjectCount(), 200);
  engine.world().DestroyAllExceptKept();
  // The count is read only after one more frame, which lets the destruction finish.
  Step();
  EXPECT_EQ(0, physics.simulatedObjectCount());
}

}  // namespace
}  // namespace qb::test
