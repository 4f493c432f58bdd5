// Colliders follow their transforms: moved, parented, scaled; dynamic bodies write back.
#include "PhysicsFixture.h"
#include "platform/engine/Time.h"

namespace qb::test {
namespace {

float HitDistanceDown(Vector3 from, float maxDistance = 100) {
  RaycastHit hit;
  return Physics::Raycast(from, Vector3::down(), maxDistance, hit) ? hit.distance : -1.0f;
}

TEST_F(PhysicsTest, KinematicChildFollowsItsTransformAnimatedParent) {
  // A moving hazard: the parent is animated by its transform, the child carries the body.
  struct Slide : Component {
    void Update() override { transform()->Translate({0.25f, 0, 0}, Space::World); }
  };
  GameObject* rail = GameObject::Create("Rail");
  rail->AddComponent<Slide>();
  GameObject* blade = MakeBox("Blade", {}, {1, 1, 1}, BodyKind::Kinematic);
  blade->transform()->SetParent(rail->transform());
  blade->transform()->SetLocalPosition({0, 0.5f, 0});
  GameObject* runner = MakeBox("Runner", {5.1f, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, BodyKind::Kinematic, true);

  int enteredAtFrame = -1;
  Log(runner)->onEnter = [&](Collider*) { enteredAtFrame = static_cast<int>(Time::frameCount()); };
  Step(30);
  // The blade's leading face (x + 0.5) meets the runner's (5.1 - 0.25) once the rail is past 4.35.
  // The rail moves in Update, after the frame's step, so the step of frame n sees 0.25 * (n - 1).
  EXPECT_EQ(19, enteredAtFrame);
  EXPECT_EQ(1, Log(runner)->Count("enter", "Blade"));
  // The body is where the transform is.
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({rail->transform()->position().x, 10, 0}, Vector3::down(), 20, hit));
  EXPECT_EQ(blade->GetComponent<BoxCollider>(), hit.collider);
  EXPECT_EQ(blade->GetComponent<Rigidbody>(), hit.rigidbody);
  EXPECT_NEAR(9.0f, hit.distance, 1e-3f);
}

TEST_F(PhysicsTest, StaticColliderFollowsItsTransform) {
  GameObject* piece = MakeBox("Piece", {0, 0, 0}, {2, 1, 2}, BodyKind::None);
  Step();
  EXPECT_NEAR(9.5f, HitDistanceDown({0, 10, 0}), 1e-3f);
  piece->transform()->SetPosition({10, 2, 0});
  EXPECT_EQ(-1.0f, HitDistanceDown({0, 10, 0}));
  EXPECT_NEAR(7.5f, HitDistanceDown({10, 10, 0}), 1e-3f);
}

TEST_F(PhysicsTest, ScaleChangesArePickedUp) {
  GameObject* root = GameObject::Create("Piece");
  GameObject* box = MakeBox("Box", {}, {1, 1, 1}, BodyKind::None);
  box->transform()->SetParent(root->transform());
  Step();
  EXPECT_NEAR(9.5f, HitDistanceDown({0, 10, 0}), 1e-3f);
  root->transform()->SetLocalScale({1, 4, 1});  // the parent's scale counts
  Step();
  EXPECT_NEAR(8.0f, HitDistanceDown({0, 10, 0}), 1e-3f);
  EXPECT_NEAR(2.0f, box->GetComponent<BoxCollider>()->bounds().max().y, 1e-4f);
}

TEST_F(PhysicsTest, CenterAndSizeChangesAreSeenAtTheNextQuery) {
  GameObject* go = MakeBox("Box", {0, 0, 0}, {1, 1, 1}, BodyKind::None);
  Step();
  auto* box = go->GetComponent<BoxCollider>();
  box->SetCenter({0, 1, 0});
  EXPECT_NEAR(8.5f, HitDistanceDown({0, 10, 0}), 1e-3f);
  box->SetSize({1, 3, 1});
  EXPECT_NEAR(7.5f, HitDistanceDown({0, 10, 0}), 1e-3f);
}

TEST_F(PhysicsTest, DynamicBodyUnderAParentWritesBackItsWorldPose) {
  GameObject* piece = GameObject::Create("Piece");
  piece->transform()->SetPosition({5, 0, 20});
  piece->transform()->SetLocalScale({2, 2, 2});
  GameObject* crate = MakeBox("Crate", {}, {0.5f, 0.5f, 0.5f}, BodyKind::Dynamic);
  crate->transform()->SetParent(piece->transform());
  crate->transform()->SetPosition({5, 10, 20});
  crate->GetComponent<Rigidbody>()->SetUseGravity(false);
  crate->GetComponent<Rigidbody>()->SetVelocity({1, 0, 0});
  Step(50);
  EXPECT_NEAR(6.0f, crate->transform()->position().x, 1e-3f);
  EXPECT_NEAR(10.0f, crate->transform()->position().y, 1e-4f);
  EXPECT_NEAR(0.5f, crate->transform()->localPosition().x, 1e-3f);  // in the parent's scaled frame
}

TEST_F(PhysicsTest, MovingADynamicBodysTransformTeleportsIt) {
  GameObject* crate = MakeBox("Crate", {0, 50, 0}, {1, 1, 1}, BodyKind::Dynamic);
  Step(10);
  float vy = crate->GetComponent<Rigidbody>()->velocity().y;
  crate->transform()->SetPosition({7, 100, 0});
  Step();
  EXPECT_NEAR(7.0f, crate->transform()->position().x, 1e-4f);
  EXPECT_NEAR(100.0f + (vy - 9.81f * 0.02f) * 0.02f, crate->transform()->position().y, 1e-3f);
}

TEST_F(PhysicsTest, TeleportingASleepingBodyWakesIt) {
  MakeFloor();
  GameObject* crate = MakeBox("Crate", {0, 0.5f, 0}, {1, 1, 1}, BodyKind::Dynamic);
  Step(200);
  ASSERT_TRUE(crate->GetComponent<Rigidbody>()->IsSleeping());
  crate->transform()->SetPosition({0, 5, 0});
  Step(10);
  EXPECT_FALSE(crate->GetComponent<Rigidbody>()->IsSleeping());
  EXPECT_LT(crate->transform()->position().y, 4.9f);
}

TEST_F(PhysicsTest, CollidersOnChildrenMakeOneBodyThatTurnsAroundItsCentreOfMass) {
  // Two equal boxes either side of an off-centre pivot: the body's centre is between them.
  GameObject* root = GameObject::Create("Dumbbell");
  root->transform()->SetPosition({0, 10, 0});
  auto* rb = AddBody(root, BodyKind::Dynamic);
  rb->SetUseGravity(false);
  rb->SetAngularDrag(0);
  for (float x : {1.0f, 3.0f}) {
    GameObject* end = GameObject::Create("End", root->transform());
    end->transform()->SetLocalPosition({x, 0, 0});
    end->AddComponent<BoxCollider>(Vector3{1, 1, 1});
  }
  rb->SetAngularVelocity({0, kPi, 0});  // half a turn a second
  Step(50);
  // After half a turn about the centre (2, 10, 0) the pivot is at (4, 10, 0).
  EXPECT_NEAR(4.0f, root->transform()->position().x, 0.02f);
  EXPECT_NEAR(0.0f, root->transform()->position().z, 0.02f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({1, 20, 0}, Vector3::down(), 20, hit));
  EXPECT_EQ(rb, hit.rigidbody);
  EXPECT_EQ("End", hit.transform->gameObject()->name);
}

// A body added above colliders that were already static takes in those of its subtree, the
// nearest body winning; colliders elsewhere stay where they are.
TEST_F(PhysicsTest, ABodyAddedLaterTakesTheCollidersBelowIt) {
  GameObject* root = GameObject::Create("Root");
  root->transform()->SetPosition({0, 10, 0});
  GameObject* middle = GameObject::Create("Middle", root->transform());
  GameObject* leaf = GameObject::Create("Leaf", middle->transform());
  leaf->transform()->SetLocalPosition({0, 0, 3});
  middle->AddComponent<BoxCollider>(Vector3{1, 1, 1});
  leaf->AddComponent<BoxCollider>(Vector3{1, 1, 1});
  GameObject* apart = GameObject::Create("Apart");
  apart->transform()->SetPosition({10, 10, 0});
  apart->AddComponent<BoxCollider>(Vector3{1, 1, 1});
  Step(5);  // all three static so far

  auto* rootBody = AddBody(root, BodyKind::Kinematic);
  auto* leafBody = AddBody(leaf, BodyKind::Kinematic);
  Step(1);
  struct Case {
    Vector3 above;
    Rigidbody* body;
    const char* name;
  };
  for (const Case& c : {Case{{0, 20, 0}, rootBody, "Middle"}, Case{{0, 20, 3}, leafBody, "Leaf"},
                        Case{{10, 20, 0}, nullptr, "Apart"}}) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(c.above, Vector3::down(), 20, hit)) << c.name;
    EXPECT_EQ(c.name, hit.transform->gameObject()->name);
    EXPECT_EQ(c.body, hit.rigidbody) << c.name;
  }
  // The root's body carries its collider along; the leaf's own body is moved with its transform.
  root->transform()->SetPosition({0, 10, 6});
  Step(1);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 20, 6}, Vector3::down(), 20, hit));
  EXPECT_EQ("Middle", hit.transform->gameObject()->name);
  EXPECT_FALSE(Physics::Raycast({0, 20, 0}, Vector3::down(), 20, hit) && hit.transform->gameObject()->name == "Middle");
}

}  // namespace
}  // namespace qb::test
