// Shapes as rays and bounds see them, in the object's scaled and rotated frame.
#include <cmath>

#include "PhysicsFixture.h"

namespace qb::test {
namespace {

// One row of the table: how to build the collider, the pose of its object, and what the ray and
// the bounds must then report. The object stays at the origin, so any offset in the results comes
// from the collider's own centre.
struct ShapeCase {
  const char* name;
  std::function<Collider*(GameObject*)> add;
  Vector3 scale;
  Quaternion rotation;
  float topY;     // highest point of the shape, for a ray cast straight down at x = z = 0
  Bounds bounds;  // expected world bounds (object at the origin)
};

class ShapeTest : public PhysicsTest, public ::testing::WithParamInterface<ShapeCase> {};

// The ray starts at y = 20, so the expected distance is 20 - topY: a top at 4.5 gives 15.5. A new
// row must have an upward-facing surface at x = z = 0, because the hit normal is expected to point
// straight up.
TEST_P(ShapeTest, RayAndBoundsAgreeWithTheScaledShape) {
  const ShapeCase& c = GetParam();
  GameObject* go = GameObject::Create(c.name);
  go->transform()->SetLocalScale(c.scale);
  go->transform()->SetRotation(c.rotation);
  Collider* collider = c.add(go);
  Step();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 20, 0}, Vector3::down(), 40, hit)) << c.name;
  EXPECT_EQ(collider, hit.collider);
  // No case adds a rigid body, so the hit names the collider but no body.
  EXPECT_EQ(nullptr, hit.rigidbody);
  EXPECT_NEAR(c.topY, hit.point.y, 2e-3f) << c.name;
  EXPECT_NEAR(20.0f - c.topY, hit.distance, 2e-3f) << c.name;
  EXPECT_NEAR(1.0f, hit.normal.y, 1e-3f) << c.name;
  Bounds b = collider->bounds();
  for (int axis = 0; axis < 3; ++axis) {
    // Picks one component, so the same loop can compare x, y and z.
    auto get = [axis](Vector3 v) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
    EXPECT_NEAR(get(c.bounds.min()), get(b.min()), 1e-4f) << c.name << " axis " << axis;
    EXPECT_NEAR(get(c.bounds.max()), get(b.max()), 1e-4f) << c.name << " axis " << axis;
  }
}

// A turn about y leaves the height alone but widens the x and z extents of a box's world bounds.
Quaternion Yaw45() { return Quaternion::Euler(0, 45, 0); }
// A quarter turn about z lays an upright capsule along x, so its height of 3 shows up as the x
// extent.
Quaternion Roll90() { return Quaternion::Euler(0, 0, 90); }
const float kDiag = std::sqrt(2.0f);  // a unit box turned 45 degrees spans ±0.707 each way

// Bounds take a centre and a full size. A sphere stays round under uneven scale by using the
// largest factor: radius 0.5 under {1, 3, 2} becomes 1.5, hence a size of 3 on each axis. A
// capsule's height includes its caps, so height 3 tops out at 1.5. Height 0.2 is less than the two
// 0.5 radii, which leaves a sphere 1 across.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeTest,
    ::testing::Values(ShapeCase{"Box",
                                [](GameObject* g) {
                                  return g->AddComponent<BoxCollider>(Vector3{2, 1, 4});
                                },
                                {1, 1, 1},
                                Quaternion::identity(),
                                0.5f,
                                Bounds({0, 0, 0}, {2, 1, 4})},
                      ShapeCase{"BoxScaledWithCenter",
                                [](GameObject* g) {
                                  // The centre is scaled along with the size: y = 1 times 3 puts
                                  // the middle at 3, and half the scaled height adds 1.5, so the
                                  // top is at 4.5.
                                  return g->AddComponent<BoxCollider>(Vector3{1, 1, 1}, Vector3{0, 1, 0});
                                },
                                {2, 3, 2},
                                Quaternion::identity(),
                                4.5f,
                                Bounds({0, 3, 0}, {2, 3, 2})},
                      ShapeCase{"BoxTurned",
                                [](GameObject* g) {
                                  return g->AddComponent<BoxCollider>(Vector3{1, 1, 1});
                                },
                                {1, 1, 1},
                                Yaw45(),
                                0.5f,
                                Bounds({0, 0, 0}, {kDiag, 1, kDiag})},
                      ShapeCase{"SphereNonUniformScale",
                                [](GameObject* g) { return g->AddComponent<SphereCollider>(0.5f); },
                                {1, 3, 2},
                                Quaternion::identity(),
                                1.5f,
                                Bounds({0, 0, 0}, {3, 3, 3})},
                      ShapeCase{"CapsuleUpright",
                                [](GameObject* g) { return g->AddComponent<CapsuleCollider>(0.5f, 3.0f); },
                                {1, 1, 1},
                                Quaternion::identity(),
                                1.5f,
                                Bounds({0, 0, 0}, {1, 3, 1})},
                      ShapeCase{"CapsuleAlongZScaled",
                                [](GameObject* g) {
                                  // The length follows the scale along the capsule's own axis, 2
                                  // times 2 = 4 on z. The radius follows the larger of the other
                                  // two factors, x = 2 over y = 1, giving 1 and so a top at y = 1.
                                  return g->AddComponent<CapsuleCollider>(0.5f, 2.0f, CapsuleCollider::Direction::Z);
                                },
                                {2, 1, 2},
                                Quaternion::identity(),
                                1.0f,
                                Bounds({0, 0, 0}, {2, 2, 4})},
                      ShapeCase{"CapsuleLyingByRotation",
                                [](GameObject* g) { return g->AddComponent<CapsuleCollider>(0.5f, 3.0f); },
                                {1, 1, 1},
                                Roll90(),
                                0.5f,
                                Bounds({0, 0, 0}, {3, 1, 1})},
                      ShapeCase{"ShorterThanItsCapsIsASphere",
                                [](GameObject* g) { return g->AddComponent<CapsuleCollider>(0.5f, 0.2f); },
                                {1, 1, 1},
                                Quaternion::identity(),
                                0.5f,
                                Bounds({0, 0, 0}, {1, 1, 1})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoundsTest, ContainsIntersectsAndEncapsulate) {
  Bounds b({0, 0, 0}, {2, 2, 2});
  EXPECT_TRUE(b.Contains({1, 1, 1}));  // faces count
  EXPECT_FALSE(b.Contains({1.01f, 0, 0}));
  // The second box starts at x = 1, exactly where the first one ends.
  EXPECT_TRUE(b.Intersects(Bounds({2, 0, 0}, {2, 2, 2})));  // touching
  EXPECT_FALSE(b.Intersects(Bounds({2.1f, 0, 0}, {2, 2, 2})));
  // Only x = 3 lies outside the box. y = -1 is already on a face and z = 0 is inside, so just the
  // maximum x grows, from 1 to 3.
  b.Encapsulate({3, -1, 0});
  EXPECT_EQ((Vector3{-1, -1, -1}), b.min());
  EXPECT_EQ((Vector3{3, 1, 1}), b.max());
}

// From the top down, the ray at x = 0 meets the zone at y = 3.5, the crate at y = 1 and the floor
// at y = 0. No step is run first, so queries must see colliders that were only just made.
TEST_F(PhysicsTest, RaycastFindsTheNearestSolidAndPassesTriggersUnlessAsked) {
  MakeFloor();
  GameObject* crate = MakeBox("Crate", {0, 0.5f, 0}, {1, 1, 1}, BodyKind::Kinematic);
  GameObject* zone = MakeBox("Zone", {0, 3, 0}, {2, 1, 2}, BodyKind::None, true);
  RaycastHit hit;
  // The distance is in world units, not multiples of the direction: from y = 10 to the crate's top
  // is 9, although the direction has length 2.
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -2, 0}, 50, hit));  // direction need not be unit
  EXPECT_EQ(crate->transform(), hit.transform);
  EXPECT_EQ(crate->GetComponent<Rigidbody>(), hit.rigidbody);
  EXPECT_NEAR(9.0f, hit.distance, 1e-3f);
  // The last argument lets triggers count as hits, so the zone now comes first, at 10 - 3.5 = 6.5.
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, Vector3::down(), 50, hit, true));
  EXPECT_EQ(zone->transform(), hit.transform);
  EXPECT_NEAR(6.5f, hit.distance, 1e-3f);
  // x = 5 is clear of the crate and the zone but still over the floor, which reaches to 20.
  ASSERT_TRUE(Physics::Raycast({5, 10, 0}, Vector3::down(), 50, hit));
  EXPECT_EQ("Floor", hit.transform->gameObject()->name);
}

TEST_F(PhysicsTest, RaycastMissesBeyondItsReachAndAtDisabledColliders) {
  GameObject* crate = MakeBox("Crate", {0, 0, 0}, {1, 1, 1}, BodyKind::None);
  RaycastHit hit;
  // The crate's top is at y = 0.5, 9.5 below the start: a reach of 9 falls short and 9.6 further
  // down gets there.
  EXPECT_FALSE(Physics::Raycast({0, 10, 0}, Vector3::down(), 9.0f, hit));
  EXPECT_FALSE(Physics::Raycast({0, 10, 0}, Vector3::up(), 50, hit));
  // A zero direction counts as a miss.
  EXPECT_FALSE(Physics::Raycast({0, 10, 0}, Vector3::zero(), 50, hit));
  EXPECT_TRUE(Physics::Raycast({0, 10, 0}, Vector3::down(), 9.6f, hit));
  // Disabling must act on the very next query, as no step is run in between.
  crate->GetComponent<BoxCollider>()->SetEnabled(false);
  EXPECT_FALSE(Physics::Raycast({0, 10, 0}, Vector3::down(), 50, hit));
}

}  // namespace
}  // namespace qb::test
