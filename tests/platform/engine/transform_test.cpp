// Transforms: local and world frames through parents, moving and turning about own axes,
// re-parenting.
#include <gtest/gtest.h>

#include <cmath>

#include "EngineFixture.h"

namespace qb::enginetest {
namespace {

::testing::AssertionResult Near(Vector3 expected, Vector3 actual, float tolerance = 1e-4f) {
  // Each component is checked by itself, so the tolerance is a box around the expected point and
  // not a distance. A NaN fails its comparison and ends as a failure.
  if (std::fabs(expected.x - actual.x) <= tolerance && std::fabs(expected.y - actual.y) <= tolerance &&
      std::fabs(expected.z - actual.z) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected (" << expected.x << ", " << expected.y << ", " << expected.z
                                       << ") got (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

class TransformTest : public EngineTest {
 protected:
  // Hands back the transform, which is what the tests work on; the object behind it is reached
  // through gameObject() where it has to be destroyed.
  Transform* Make(const char* name, Transform* parent = nullptr) {
    return GameObject::Create(name, parent)->transform();
  }
};

TEST_F(TransformTest, WorldValuesComposeThroughParents) {
  Transform* parent = Make("parent");
  parent->SetLocalPosition({1, 2, 3});
  parent->SetLocalEulerAngles({0, 90, 0});
  parent->SetLocalScale({2, 2, 2});
  Transform* child = Make("child", parent);
  // Scale comes first, then the turn, then the move: (1, 0, 0) doubles to (2, 0, 0), turns to (0,
  // 0, -2) and lands at (1, 2, 1) after adding the parent's (1, 2, 3).
  child->SetLocalPosition({1, 0, 0});
  child->SetLocalEulerAngles({0, 90, 0});
  Transform* grandchild = Make("grandchild", child);
  grandchild->SetLocalPosition({0, 0, 1});
  grandchild->SetLocalScale({1, 3, 1});

  // A quarter turn about y takes +x to -z and +z to +x.
  EXPECT_TRUE(Near({1, 2, 1}, child->position()));
  EXPECT_TRUE(Near({0, 0, -1}, child->forward())) << "two quarter turns face backwards";
  // The child's own turn takes (0, 0, 1) to (1, 0, 0), which added to its position is (2, 0, 0) in
  // the parent's frame. The parent doubles that to (4, 0, 0), turns it to (0, 0, -4) and moves it
  // to (1, 2, -1).
  EXPECT_TRUE(Near({1, 2, -1}, grandchild->position()));
  // Scales multiply down the chain axis by axis: y is 2 * 1 * 3 = 6.
  EXPECT_TRUE(Near({2, 6, 2}, grandchild->lossyScale()));
  EXPECT_TRUE(Near({1, 0, 0}, child->localPosition())) << "local values are kept as given";
  // (2, 0, 0) is the grandchild's place in the parent's frame, so this must give the same world
  // point as above, and the inverse must lead back.
  EXPECT_TRUE(Near({1, 2, -1}, parent->TransformPoint({2, 0, 0})));
  EXPECT_TRUE(Near({2, 0, 0}, parent->InverseTransformPoint({1, 2, -1})));

  // Moving or turning a parent carries the children along.
  parent->SetPosition({0, 0, 0});
  EXPECT_TRUE(Near({0, 0, -2}, child->position()));
  parent->SetLocalEulerAngles({0, 0, 0});
  EXPECT_TRUE(Near({2, 0, 0}, child->position()));
  // With the parent at the origin and unturned, just its scale is left: (2, 0, 0) doubles to (4,
  // 0, 0).
  EXPECT_TRUE(Near({4, 0, 0}, grandchild->position()));
}

TEST_F(TransformTest, SettingWorldValuesOnAChildSolvesForLocalOnes) {
  Transform* parent = Make("parent");
  parent->SetPosition({10, 0, 0});
  parent->SetEulerAngles({0, 90, 0});
  parent->SetLocalScale({2, 2, 2});
  Transform* child = Make("child", parent);
  child->SetPosition({10, 0, 4});
  EXPECT_TRUE(Near({10, 0, 4}, child->position()));
  // The parent's steps undone in reverse: less its position (0, 0, 4) is left, the quarter turn
  // back makes it (-4, 0, 0), and halving gives (-2, 0, 0).
  EXPECT_TRUE(Near({-2, 0, 0}, child->localPosition()));
  child->SetRotation(Quaternion::identity());
  EXPECT_TRUE(Near({0, 0, 1}, child->forward()));
  // To face along world axes the child must cancel the parent's 90 degrees. That is -90 about y,
  // which reads back as 270.
  EXPECT_TRUE(Near({0, 270, 0}, child->localEulerAngles()));
}

TEST_F(TransformTest, TranslateAndRotateGoAboutTheObjectsOwnAxes) {
  Transform* t = Make("t");
  t->Rotate(0, 90, 0);
  t->Translate(0, 0, 1);
  EXPECT_TRUE(Near({1, 0, 0}, t->position())) << "forward after a quarter turn is world +x";
  t->Translate(0, 0, 1, Space::World);
  EXPECT_TRUE(Near({1, 0, 1}, t->position()));
  t->Translate(Vector3{1, 0, 0});
  EXPECT_TRUE(Near({1, 0, 0}, t->position())) << "own right is world -z";

  // Pitching about its own x axis after the yaw tips its nose down; about world x it stays level.
  Transform* self = Make("self");
  self->Rotate(0, 90, 0);
  self->Rotate(90, 0, 0);
  // The yaw leaves the object's own x axis on world -z, and a quarter pitch about that takes
  // forward from +x to straight down.
  EXPECT_TRUE(Near({0, -1, 0}, self->forward()));
  Transform* world = Make("world");
  world->Rotate(0, 90, 0);
  world->Rotate(90, 0, 0, Space::World);
  // Forward already lies on world x, the axis of the second turn, so it stays; up swings from +y
  // to +z.
  EXPECT_TRUE(Near({1, 0, 0}, world->forward()));
  EXPECT_TRUE(Near({0, 0, 1}, world->up()));
}

TEST_F(TransformTest, TranslateOnAChildFollowsItsWorldOrientationAndIgnoresScale) {
  Transform* parent = Make("parent");
  parent->SetLocalEulerAngles({0, 90, 0});
  parent->SetLocalScale({4, 4, 4});
  Transform* child = Make("child", parent);
  child->Translate(0, 0, 1);
  // The parent's yaw points the child's forward along world +x. The step is one world unit despite
  // the scale of 4, so the local value has to shrink to 1 / 4 = 0.25.
  EXPECT_TRUE(Near({1, 0, 0}, child->position()));
  EXPECT_TRUE(Near({0, 0, 0.25f}, child->localPosition()));
}

// The flag is handed on as the second argument of SetParent, and it picks which set of
// expectations applies.
struct ReparentCase {
  const char* what;
  bool worldPositionStays;
};

TEST_F(TransformTest, SetParentKeepsTheWorldPositionUnlessAskedNotTo) {
  for (const ReparentCase c : {ReparentCase{"keeps world", true}, ReparentCase{"keeps local", false}}) {
    SCOPED_TRACE(c.what);
    Transform* parent = Make("parent");
    parent->SetPosition({1, 1, 1});
    parent->SetEulerAngles({0, 90, 0});
    parent->SetLocalScale({2, 2, 2});
    Transform* t = Make("t");
    t->SetPosition({5, 0, 0});
    t->SetEulerAngles({0, 45, 0});
    const Vector3 forward = t->forward();

    t->SetParent(parent, c.worldPositionStays);
    EXPECT_EQ(parent, t->parent());
    EXPECT_EQ(t, parent->GetChild(0));
    if (c.worldPositionStays) {
      EXPECT_TRUE(Near({5, 0, 0}, t->position()));
      EXPECT_TRUE(Near(forward, t->forward()));
      // The parent's scale of 2 must be made up for in the local scale, or the object would double
      // in size on joining.
      EXPECT_TRUE(Near({1, 1, 1}, t->lossyScale()));
    } else {
      EXPECT_TRUE(Near({5, 0, 0}, t->localPosition()));
      // The local (5, 0, 0) now goes through the new parent: doubled to (10, 0, 0), turned to (0,
      // 0, -10), moved by (1, 1, 1) to (1, 1, -9).
      EXPECT_TRUE(Near({1, 1, -9}, t->position()));
    }
    const Vector3 before = t->position();
    // No second argument here, so this also pins the default: the world position is kept.
    t->SetParent(nullptr);
    EXPECT_EQ(nullptr, t->parent());
    EXPECT_EQ(0, parent->childCount());
    EXPECT_TRUE(Near(before, t->position())) << "leaving a parent keeps the world position";
    Destroy(parent->gameObject());
    Destroy(t->gameObject());
    Frames(1);
  }
}

TEST_F(TransformTest, VersionChangesWithTheObjectOrAnAncestor) {
  Transform* parent = Make("parent");
  Transform* child = Make("child", parent);
  // Compared for a difference and not for a step of one, so the test leaves open how the number
  // moves.
  unsigned v = child->version();
  parent->SetLocalPosition({0, 1, 0});
  EXPECT_NE(v, child->version());
  // Taken anew after the parent's move, so that the last check sees nothing but the read.
  v = child->version();
  (void)child->position();
  EXPECT_EQ(v, child->version()) << "reading does not count as a change";
}

#ifdef NDEBUG
// Accepting b as a's parent would close a loop of parents. In builds with NDEBUG the call must
// leave both links as they were.
TEST_F(TransformTest, ParentingUnderOwnDescendantIsRefused) {
  Transform* a = Make("a");
  Transform* b = Make("b", a);
  a->SetParent(b);
  EXPECT_EQ(nullptr, a->parent());
  EXPECT_EQ(a, b->parent());
}
#else
// EXPECT_DEATH runs the call in a process of its own and looks for "descendant" in what that
// writes to stderr, so the test itself goes on.
TEST_F(TransformTest, ParentingUnderOwnDescendantIsAProgrammingError) {
  Transform* a = Make("a");
  Transform* b = Make("b", a);
  EXPECT_DEATH(a->SetParent(b), "descendant");
}
#endif

struct EulerCase {
  Vector3 euler;
};

TEST(EulerAngles, RoundTripThroughQuaternions) {
  // Angles are compared as numbers, so the cases hold to the form they are read back in: 0 up to
  // 360, with pitch short of 90. At a pitch of 90, yaw and roll turn about the same axis and many
  // triples mean one rotation.
  const EulerCase cases[] = {{{0, 0, 0}}, {{0, 90, 0}}, {{30, 45, 60}}, {{10, 200, 350}}, {{0, 0, 90}}, {{80, 10, 5}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.euler.x << " " << c.euler.y << " " << c.euler.z);
    Quaternion q = Quaternion::Euler(c.euler);
    EXPECT_TRUE(Near(c.euler, q.eulerAngles(), 1e-2f));
    // The same rotation rebuilt from its angles turns a vector the same way.
    EXPECT_TRUE(Near(q * Vector3{1, 2, 3}, Quaternion::Euler(q.eulerAngles()) * Vector3{1, 2, 3}, 1e-3f));
  }
  // Euler applies z, then x, then y.
  Quaternion q = Quaternion::Euler(90, 90, 0);
  // The order shows in the result: pitch first takes +z to -y, which the yaw leaves alone. Yaw
  // first would give +x, which the pitch would leave alone.
  EXPECT_TRUE(
      Near(Quaternion::Euler(0, 90, 0) * (Quaternion::Euler(90, 0, 0) * Vector3{0, 0, 1}), q * Vector3{0, 0, 1}));
}

}  // namespace
}  // namespace qb::enginetest
