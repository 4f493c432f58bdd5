// Velocities, forces and the kinematic/dynamic switch, measured after whole steps.
#include "PhysicsFixture.h"

namespace qb::test {
namespace {

// Pushes, drops and switches bodies between kinematic and dynamic, then compares velocities and
// positions with values worked out by hand. Changes made through a Rigidbody between steps act
// during the following Step, so the tests set up, step, and then measure. Velocity is advanced
// before position within a step, which is why even the first step after a push already moves the
// body. This constant is the step length those hand-worked values assume; if the fixture stepped
// by another length, they would no longer hold.
constexpr float kDt = 0.02f;

// One row per force mode. What amount means depends on the mode: Force is scaled by time and
// divided by mass, Acceleration is only scaled by time, Impulse is only divided by mass, and
// VelocityChange is taken as it is.
struct PushCase {
  const char* name;
  ForceMode mode;
  float amount;    // along x
  float expectVx;  // after one step, mass 20
};

// Adds the parameter interface to the physics fixture, so that TEST_P bodies get both the
// simulated world and GetParam().
class ForceModeTest : public PhysicsTest, public ::testing::WithParamInterface<PushCase> {};

TEST_P(ForceModeTest, OneStepChangesVelocityByTheModesRule) {
  const PushCase& c = GetParam();
  GameObject* go = MakeBox("Obstacle", {0, 10, 0}, {1, 1, 1}, BodyKind::Dynamic);
  auto* rb = go->GetComponent<Rigidbody>();
  rb->SetMass(20);
  // With gravity off, the push is the only thing that can change the velocity, and the height must
  // still be 10 after both steps.
  rb->SetUseGravity(false);
  rb->AddForce({c.amount, 0, 0}, c.mode);
  Step();
  EXPECT_NEAR(c.expectVx, rb->velocity().x, 1e-5f) << c.name;
  // One push only: the next step keeps the velocity as it is.
  Step();
  EXPECT_NEAR(c.expectVx, rb->velocity().x, 1e-5f) << c.name;
  EXPECT_NEAR(10.0f, go->transform()->position().y, 1e-5f);
}

// The amounts are picked so that every mode gives 0.8: 800 * 0.02 / 20, 40 * 0.02, 16 / 20, and
// 0.8 itself. A mode that wrongly used or left out mass or time would miss it by a wide margin.
INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest,
                         ::testing::Values(PushCase{"force", ForceMode::Force, 800, 800 * kDt / 20},
                                           PushCase{"acceleration", ForceMode::Acceleration, 40, 40 * kDt},
                                           PushCase{"impulse", ForceMode::Impulse, 16, 16.0f / 20},
                                           PushCase{"velocity change", ForceMode::VelocityChange, 0.8f, 0.8f}),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // suffixes, so "velocity change" has to become "velocity_change".
                           std::string n = info.param.name;
                           std::replace(n.begin(), n.end(), ' ', '_');
                           return n;
                         });

TEST_F(PhysicsTest, OneStepForceInTheAirIgnoresGravityAcross) {
  GameObject* go = MakeBox("Obstacle", {0, 10, 0}, {1, 1, 1}, BodyKind::Dynamic);
  auto* rb = go->GetComponent<Rigidbody>();
  rb->SetMass(20);
  rb->AddForce({800, 0, 0});
  Step();
  EXPECT_NEAR(0.8f, rb->velocity().x, 1e-5f);
  // One step of gravity gives -9.81 * 0.02 = -0.196, independent of the mass and of the sideways
  // push.
  EXPECT_NEAR(-9.81f * kDt, rb->velocity().y, 1e-5f);
}

TEST_F(PhysicsTest, ForcesAddedInFixedUpdateActInThatSameStep) {
  struct Pusher : Component {
    Rigidbody* rb = nullptr;
    int steps = 0;
    void FixedUpdate() override {
      // Pushes in the first FixedUpdate only; a push in each step would keep adding 6 to the
      // velocity.
      if (steps++ == 0) rb->AddForce({0, 0, 6000});
    }
  };
  GameObject* go = MakeBox("Obstacle", {0, 10, 0}, {1, 1, 1}, BodyKind::Dynamic);
  auto* rb = go->GetComponent<Rigidbody>();
  rb->SetMass(20);
  rb->SetUseGravity(false);
  // The body must be set before the first Step, since FixedUpdate uses the pointer without a
  // check.
  go->AddComponent<Pusher>()->rb = rb;
  Step();
  EXPECT_NEAR(6.0f, rb->velocity().z, 1e-4f);
  // The new velocity of 6000 * 0.02 / 20 = 6 already moves the body by 0.12. If FixedUpdate ran
  // after the simulation, both values would still be 0 here.
  EXPECT_NEAR(6.0f * kDt, go->transform()->position().z, 1e-4f);
}

TEST_F(PhysicsTest, ReleasedObstacleOnFrictionlessTrackGetsBothPushes) {
  // The hole's release: a kinematic obstacle resting on the track turns dynamic (mass
  // 20, gravity) inside a trigger callback and gets a sideways and a forward force.
  MakeFloor(PhysicsMaterial{0.0f, 0.0f});
  GameObject* obstacle = MakeBox("Obstacle", {0, 0.5f, 0}, {1, 1, 1}, BodyKind::Kinematic);
  obstacle->tag = "Obstacle";
  // Starts clear of the obstacle, covering z from -6 to -4, so the enter comes only once the hole
  // is moved over it.
  GameObject* hole = MakeBox("Hole", {0, 0.5f, -5}, {2, 1, 2}, BodyKind::None, true);
  auto* rb = obstacle->GetComponent<Rigidbody>();
  Log(hole)->onEnter = [](Collider* other) {
    if (!other->CompareTag("Obstacle")) return;
    Rigidbody* body = other->attachedRigidbody();
    body->SetKinematic(false);
    body->SetUseGravity(true);
    body->SetMass(20);
    body->AddForce({-800, 0, 0});
    body->AddForce({0, 0, 6000});
  };
  Step();
  hole->transform()->SetPosition({0, 0.5f, 0});
  Step();
  ASSERT_EQ(1, Log(hole)->Count("enter", "Obstacle"));
  EXPECT_FALSE(rb->isKinematic());
  EXPECT_EQ(Vector3{}, rb->velocity());  // the switch takes effect in the next step
  Step();
  // Both forces were kept from the callback until this step and added up: -800 * 0.02 / 20 = -0.8
  // and 6000 * 0.02 / 20 = 6.
  EXPECT_NEAR(-0.8f, rb->velocity().x, 1e-3f);
  EXPECT_NEAR(6.0f, rb->velocity().z, 1e-3f);
  // Without the track's support one step of gravity would give about -0.2, outside this tolerance.
  EXPECT_NEAR(0.0f, rb->velocity().y, 0.05f);  // held up by the track
}

TEST_F(PhysicsTest, FrictionOnTheTrackEatsPartOfTheSidewaysPush) {
  MakeFloor();  // default friction on both sides
  GameObject* obstacle = MakeBox("Obstacle", {0, 0.5f, 0}, {1, 1, 1}, BodyKind::Dynamic);
  auto* rb = obstacle->GetComponent<Rigidbody>();
  rb->SetMass(20);
  Step(50);  // settle
  rb->AddForce({800, 0, 0});
  Step();
  EXPECT_GT(rb->velocity().x, 0.5f);
  // Without friction the push would give 0.8, so staying below 0.79 shows that some was lost.
  EXPECT_LT(rb->velocity().x, 0.79f);
}

TEST_F(PhysicsTest, SetVelocityReplacesTheVelocityAndMovesTheTransform) {
  GameObject* go = MakeBox("Mover", {0, 10, 0}, {1, 1, 1}, BodyKind::Dynamic);
  auto* rb = go->GetComponent<Rigidbody>();
  rb->SetUseGravity(false);
  rb->SetVelocity({3, 0, 0});
  EXPECT_EQ((Vector3{3, 0, 0}), rb->velocity());  // read back before any step
  Step(10);
  EXPECT_NEAR(3.0f * 10 * kDt, go->transform()->position().x, 1e-4f);
  rb->SetVelocity({0, 0, -1});
  Step();
  // Zero rather than 3: the second call replaces the whole vector instead of adding to it.
  EXPECT_NEAR(0.0f, rb->velocity().x, 1e-6f);
  EXPECT_NEAR(-1.0f, rb->velocity().z, 1e-6f);
}

TEST_F(PhysicsTest, KinematicBodiesIgnoreGravityForcesAndVelocity) {
  GameObject* go = MakeBox("Obstacle", {0, 3, 0}, {1, 1, 1}, BodyKind::Kinematic);
  auto* rb = go->GetComponent<Rigidbody>();
  rb->SetUseGravity(true);  // still kinematic: stays put
  rb->AddForce({800, 0, 0});
  rb->AddForce({0, 5, 0}, ForceMode::VelocityChange);
  Step(20);
  // Compared exactly, because a kinematic body's position must not be touched at all.
  EXPECT_EQ((Vector3{0, 3, 0}), go->transform()->position());
}

TEST_F(PhysicsTest, BodySwitchedToDynamicStartsFallingAtTheNextStep) {
  GameObject* go = MakeBox("Obstacle", {0, 5, 0}, {1, 1, 1}, BodyKind::Kinematic);
  auto* rb = go->GetComponent<Rigidbody>();
  Step(3);
  rb->SetKinematic(false);
  rb->SetUseGravity(true);
  Step();
  float y1 = go->transform()->position().y;
  // Velocity first becomes -0.1962, then moves the body by -0.1962 * 0.02 = -0.0039, to about
  // 4.9961.
  EXPECT_NEAR(5.0f - 9.81f * kDt * kDt, y1, 1e-4f);
  Step();
  EXPECT_LT(go->transform()->position().y, y1);
  // And back: kinematic again, it stops where it is.
  rb->SetKinematic(true);
  Step();
  // Read after one step, so the switch back has taken effect before the height is held to exact
  // equality.
  float y2 = go->transform()->position().y;
  Step(10);
  EXPECT_EQ(y2, go->transform()->position().y);
}

TEST_F(PhysicsTest, GravityCanBeTurnedOffPerBody) {
  GameObject* floating = MakeBox("Floating", {0, 5, 0}, {1, 1, 1}, BodyKind::Dynamic);
  GameObject* falling = MakeBox("Falling", {3, 5, 0}, {1, 1, 1}, BodyKind::Dynamic);
  floating->GetComponent<Rigidbody>()->SetUseGravity(false);
  Step(10);
  EXPECT_EQ(5.0f, floating->transform()->position().y);
  // Ten steps drop it 0.0039 * (1 + 2 + ... + 10) = 0.216, to about 4.784, only just under the
  // limit.
  EXPECT_LT(falling->transform()->position().y, 4.8f);
}

TEST_F(PhysicsTest, RestingBodySleepsAndAPushWakesIt) {
  MakeFloor();
  GameObject* go = MakeBox("Crate", {0, 0.5f, 0}, {1, 1, 1}, BodyKind::Dynamic);
  auto* rb = go->GetComponent<Rigidbody>();
  Step(200);  // Bullet puts a body to rest after two quiet seconds
  // Fatal, since waking proves nothing for a body that never slept.
  ASSERT_TRUE(rb->IsSleeping());
  Vector3 rest = go->transform()->position();
  rb->AddForce({0, 10, 0}, ForceMode::VelocityChange);
  Step();
  EXPECT_FALSE(rb->IsSleeping());
  EXPECT_GT(go->transform()->position().y, rest.y);
}

TEST_F(PhysicsTest, SleepingBodyFallsWhenItsFloorGoes) {
  GameObject* floor = MakeFloor();
  GameObject* go = MakeBox("Crate", {0, 0.5f, 0}, {1, 1, 1}, BodyKind::Dynamic);
  Step(200);
  ASSERT_TRUE(go->GetComponent<Rigidbody>()->IsSleeping());
  floor->SetActive(false);
  // Twenty steps of falling cover about 0.82, from 0.5 to about -0.32. A body left asleep would
  // still hang at 0.5.
  Step(20);
  EXPECT_LT(go->transform()->position().y, 0.0f);
}

TEST_F(PhysicsTest, FrozenRotationIgnoresTorque) {
  // Frictionless, so that rubbing on the floor does not slow the spin before it is measured.
  MakeFloor(PhysicsMaterial{0, 0});
  GameObject* spun = MakeBox("Spun", {-3, 0.5f, 0}, {1, 1, 1}, BodyKind::Dynamic);
  GameObject* frozen = MakeBox("Frozen", {3, 0.5f, 0}, {1, 1, 1}, BodyKind::Dynamic);
  frozen->GetComponent<Rigidbody>()->SetFreezeRotation(true);
  for (GameObject* go : {spun, frozen}) go->GetComponent<Rigidbody>()->AddTorque({0, 50, 0}, ForceMode::Impulse);
  Step(5);
  EXPECT_GT(spun->GetComponent<Rigidbody>()->angularVelocity().magnitude(), 1.0f);
  EXPECT_EQ(Vector3{}, frozen->GetComponent<Rigidbody>()->angularVelocity());
  // A quaternion and its negative are the same rotation, so no turn at all means w is 1 or -1.
  EXPECT_NEAR(1.0f, std::fabs(frozen->transform()->rotation().w), 1e-6f);
}

}  // namespace
}  // namespace qb::test
