// Trigger enter, stay and exit: which pairs report, how often, and what ends a pair.
#include "PhysicsFixture.h"

namespace qb::test {
namespace {

// The hole's situation: a static trigger (no rigid body) moved by its transform over a
// kinematic obstacle standing still.
class MovingTriggerTest : public PhysicsTest {
 protected:
  // The obstacle covers z from -0.5 to 0.5 and the hole z from -6 to -4, so they start well apart.
  // Both are made after the base fixture's engine and world, which the base class constructs
  // first.
  GameObject* obstacle = MakeBox("Obstacle", {0, 0.5f, 0}, {1, 1, 1}, BodyKind::Kinematic);
  GameObject* hole = MakeBox("Hole", {0, 0.5f, -5}, {2, 1, 2}, BodyKind::None, true);

  // Puts the hole at z from -1 to 1, around the whole obstacle. Moving it reports nothing by
  // itself; the enter comes with the next step.
  void MoveHoleOver() { hole->transform()->SetPosition({0, 0.5f, 0}); }
  void MoveHoleAway() { hole->transform()->SetPosition({0, 0.5f, 5}); }
};

// Ten steps of overlap give one enter and nine stays, since the entering step does not also report
// a stay. The exit comes in the first step after the hole has moved away. Both objects must hear
// the same sequence.
TEST_F(MovingTriggerTest, EnterOnceStayEveryFollowingStepExitOnce) {
  ContactLog* holeLog = Log(hole);
  ContactLog* obstacleLog = Log(obstacle);
  Step(3);
  EXPECT_TRUE(holeLog->events.empty());
  MoveHoleOver();
  Step(10);
  MoveHoleAway();
  Step(5);
  for (ContactLog* log : {holeLog, obstacleLog}) {
    EXPECT_EQ(1, log->Count("enter")) << log->Kinds();
    EXPECT_EQ(9, log->Count("stay")) << log->Kinds();
    EXPECT_EQ(1, log->Count("exit")) << log->Kinds();
    EXPECT_EQ("enter", log->events.front().kind);
    EXPECT_EQ("exit", log->events.back().kind);
  }
  EXPECT_EQ("Obstacle", holeLog->events.front().other);
  EXPECT_EQ("Hole", obstacleLog->events.front().other);
}

TEST_F(PhysicsTest, TriggersStillReportAfterEverythingStoodStillLongerThanBulletsSleepTime) {
  // Obstacles wait on the track for seconds before the hole or another kinematic trigger arrives.
  MakeFloor();
  MakeBox("Obstacle", {0, 0.5f, 0}, {1, 1, 1}, BodyKind::Kinematic);
  GameObject* hole = MakeBox("Hole", {0, 0.5f, -5}, {2, 1, 2}, BodyKind::None, true);
  GameObject* sweeper = MakeBox("Sweeper", {0, 0.5f, 5}, {2, 1, 2}, BodyKind::Kinematic, true);
  // 150 steps are 3 s, longer than the 2 s after which Bullet by default lets a resting body
  // sleep.
  Step(150);
  hole->transform()->SetPosition({0, 0.5f, 0});
  // Offset by 0.2, the sweeper covers z from -0.8 to 1.2 and overlaps both the obstacle and the
  // hole.
  sweeper->transform()->SetPosition({0, 0.5f, 0.2f});
  Step();
  EXPECT_EQ(1, Log(hole)->Count("enter", "Obstacle"));
  EXPECT_EQ(1, Log(sweeper)->Count("enter", "Obstacle"));
  EXPECT_EQ(1, Log(sweeper)->Count("enter", "Hole"));
  // The hole's underside meets the floor's top at y = 0, but neither has a rigid body, so the pair
  // stays silent.
  EXPECT_EQ(0, Log(hole)->Count("enter", "Floor"));
}

TEST_F(MovingTriggerTest, DisabledComponentsStillHearContacts) {
  // The runner disables the hole's controller when it hits an obstacle; obstacles that
  // reach the hole afterwards are still released by it.
  ContactLog* holeLog = Log(hole);
  holeLog->SetEnabled(false);
  MoveHoleOver();
  Step(2);
  EXPECT_EQ("enter stay", holeLog->Kinds());
}

TEST_F(MovingTriggerTest, TriggerMovedInFixedUpdateIsSeenInThatStep) {
  struct Mover : Component {
    void FixedUpdate() override { transform()->SetPosition({0, 0.5f, 0}); }
  };
  hole->AddComponent<Mover>();
  // A single step is enough only if transforms are read after FixedUpdate has run and before
  // contacts are computed.
  Step();
  EXPECT_EQ(1, Log(hole)->Count("enter", "Obstacle"));
}

TEST_F(MovingTriggerTest, DisablingTheColliderGivesExitAtOnceAndOnlyOnce) {
  MoveHoleOver();
  Step(2);
  ContactLog* holeLog = Log(hole);
  ContactLog* obstacleLog = Log(obstacle);
  // The exit is sent from inside this call, so the two counts below are checked without a step.
  obstacle->GetComponent<BoxCollider>()->SetEnabled(false);
  EXPECT_EQ(1, holeLog->Count("exit", "Obstacle"));
  EXPECT_EQ(1, obstacleLog->Count("exit", "Hole"));  // its object is still active
  Step(3);
  EXPECT_EQ(1, holeLog->Count("exit"));
  // The one stay dates from the second step of the overlap; none may follow once the collider is
  // off.
  EXPECT_EQ(1, holeLog->Count("stay"));
  // Enabled again, it enters again.
  obstacle->GetComponent<BoxCollider>()->SetEnabled(true);
  // The boxes never moved apart, so switching the collider back on starts a new pair and reports a
  // fresh enter.
  Step();
  EXPECT_EQ(2, holeLog->Count("enter", "Obstacle"));
}

TEST_F(MovingTriggerTest, DeactivatingAnObjectGivesExitToTheOtherSideOnly) {
  MoveHoleOver();
  Step(2);
  obstacle->SetActive(false);
  // As with disabling a collider, the hole hears the exit during the SetActive call itself.
  EXPECT_EQ(1, Log(hole)->Count("exit", "Obstacle"));
  EXPECT_EQ(0, Log(obstacle)->Count("exit"));  // inactive components hear nothing
  Step(2);
  EXPECT_EQ(1, Log(hole)->Count("stay"));
}

TEST_F(MovingTriggerTest, DestroyingAnObjectGivesExitToTheOtherSideButNotToItself) {
  MoveHoleOver();
  Step(2);
  Ref<GameObject> ref(obstacle);
  std::vector<std::string> seenByHole;
  // A local flag is used because the obstacle's own log is destroyed along with it and could not
  // be read afterwards.
  bool obstacleHeardExit = false;
  // The name is copied inside the callback, while the other collider can still be read.
  Log(hole)->onExit = [&](Collider* other) { seenByHole.push_back(other->gameObject()->name); };
  Log(obstacle)->onExit = [&](Collider*) { obstacleHeardExit = true; };
  Destroy(obstacle);
  // Destruction is complete by the end of this frame, after which the Ref reads as empty.
  Step();
  EXPECT_FALSE(ref);
  EXPECT_EQ(std::vector<std::string>{"Obstacle"}, seenByHole);  // the collider was still readable
  EXPECT_FALSE(obstacleHeardExit);
  Step(3);
  EXPECT_EQ(1, Log(hole)->Count("exit"));
}

// Unlike disabling the collider, changing the trigger flag sends nothing at once. The pair is
// dropped by the next step, and both sides hear one exit.
TEST_F(MovingTriggerTest, TurningTheTriggerSolidEndsThePairAtTheNextStep) {
  MoveHoleOver();
  Step(2);
  hole->GetComponent<BoxCollider>()->SetTrigger(false);
  EXPECT_EQ(0, Log(hole)->Count("exit"));
  Step();
  EXPECT_EQ(1, Log(hole)->Count("exit", "Obstacle"));
  EXPECT_EQ(1, Log(obstacle)->Count("exit", "Hole"));
  Step(3);
  EXPECT_EQ("enter stay exit", Log(hole)->Kinds());  // solid static vs kinematic: nothing more
}

TEST_F(MovingTriggerTest, RemovingTheOnlyRigidBodyEndsThePair) {
  MoveHoleOver();
  Step(2);
  obstacle->GetComponent<Rigidbody>()->SetEnabled(false);  // now a static collider, like the hole
  // The first of these steps ends the pair, because two static colliders do not report. The second
  // checks that nothing more follows.
  Step(2);
  EXPECT_EQ("enter stay exit", Log(hole)->Kinds());
  obstacle->GetComponent<Rigidbody>()->SetEnabled(true);
  // The overlap is still there, so giving the obstacle its body back counts as a new enter.
  Step();
  EXPECT_EQ(2, Log(hole)->Count("enter"));
}

// The first object is the one that moves over the second. A pair is expected to report when at
// least one side is a trigger and at least one side has a rigid body.
struct PairCase {
  const char* name;
  BodyKind first, second;
  bool firstTrigger, secondTrigger;
  bool reports;
};

class TriggerPairTest : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

// A is apart for one step, over B for four and away for two. That gives an enter, three stays and
// an exit, and the last step adds nothing.
TEST_P(TriggerPairTest, OverlapReportsOnlyWithATriggerAndARigidBody) {
  const PairCase& c = GetParam();
  GameObject* a = MakeBox("A", {0, 0.5f, -5}, {2, 1, 2}, c.first, c.firstTrigger);
  GameObject* b = MakeBox("B", {0, 0.5f, 0}, {1, 1, 1}, c.second, c.secondTrigger);
  for (GameObject* go : {a, b}) {
    // Objects of kind None have no body to change. For the others, gravity is off so that a
    // dynamic B stays where A passes over it.
    if (auto* rb = go->GetComponent<Rigidbody>()) rb->SetUseGravity(false);
  }
  Step();
  a->transform()->SetPosition({0, 0.5f, 0});
  Step(4);
  a->transform()->SetPosition({0, 0.5f, 5});
  Step(2);
  if (c.reports) {
    EXPECT_EQ("enter stay stay stay exit", Log(a)->Kinds()) << c.name;
    EXPECT_EQ("enter stay stay stay exit", Log(b)->Kinds()) << c.name;
  } else {
    // Kinds() also lists collisions, so an empty string shows that the solid pairs report no
    // collision either.
    EXPECT_EQ("", Log(a)->Kinds()) << c.name;
    EXPECT_EQ("", Log(b)->Kinds()) << c.name;
  }
}

// The rows that expect silence each lack one of the two conditions: the all-static pairs have no
// rigid body, and the solid pairs have no trigger.
INSTANTIATE_TEST_SUITE_P(
    Pairs, TriggerPairTest,
    ::testing::Values(
        PairCase{"StaticTriggerKinematic", BodyKind::None, BodyKind::Kinematic, true, false, true},
        PairCase{"KinematicTriggerKinematic", BodyKind::Kinematic, BodyKind::Kinematic, true, false, true},
        PairCase{"KinematicTriggerStatic", BodyKind::Kinematic, BodyKind::None, true, false, true},
        PairCase{"KinematicStaticTrigger", BodyKind::Kinematic, BodyKind::None, false, true, true},
        PairCase{"KinematicTriggerKinematicTrigger", BodyKind::Kinematic, BodyKind::Kinematic, true, true, true},
        PairCase{"StaticTriggerDynamic", BodyKind::None, BodyKind::Dynamic, true, false, true},
        PairCase{"StaticTriggerStatic", BodyKind::None, BodyKind::None, true, false, false},
        PairCase{"StaticTriggerStaticTrigger", BodyKind::None, BodyKind::None, true, true, false},
        PairCase{"KinematicKinematicSolid", BodyKind::Kinematic, BodyKind::Kinematic, false, false, false},
        PairCase{"KinematicStaticSolid", BodyKind::Kinematic, BodyKind::None, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, StaticTriggerOverAStaticFloorReportsNothing) {
  GameObject* floor = MakeFloor();
  // The zone spans y from -1 to 1 and so cuts into the floor before and after its move. The
  // silence comes from both being static, not from a gap.
  GameObject* zone = MakeBox("Zone", {0, 0, 0}, {4, 2, 4}, BodyKind::None, true);
  Step(5);
  zone->transform()->SetPosition({3, 0, 0});
  Step(5);
  EXPECT_TRUE(Log(floor)->events.empty());
  EXPECT_TRUE(Log(zone)->events.empty());
}

TEST_F(PhysicsTest, TouchingWithoutOverlapIsNoTrigger) {
  GameObject* zone = MakeBox("Zone", {0, 0.5f, 0}, {1, 1, 1}, BodyKind::None, true);
  // The zone ends at x = 0.5 and the obstacle begins at 0.55, so a gap of 0.05 must not be taken
  // for an overlap.
  MakeBox("Obstacle", {1.05f, 0.5f, 0}, {1, 1, 1}, BodyKind::Kinematic);
  Step(3);
  EXPECT_EQ("", Log(zone)->Kinds());
}

TEST_F(PhysicsTest, DynamicBodyFallingThroughAScoreTriggerReportsEnterAndExit) {
  GameObject* score = MakeBox("Score", {0, -5, 0}, {4, 1, 4}, BodyKind::None, true);
  GameObject* obstacle = MakeBox("Obstacle", {0, 0, 0}, {1, 1, 1}, BodyKind::Dynamic);
  obstacle->tag = "Obstacle";
  // Two seconds of free fall cover about 19 units. The trigger's underside is at y = -5.5, so the
  // box, half a unit tall each way, is out once its centre is below -6. It reaches the trigger at
  // about 0.18 per step, too slow to skip a trigger one unit thick.
  Step(100);
  EXPECT_EQ(1, Log(score)->Count("enter", "Obstacle"));
  EXPECT_EQ(1, Log(score)->Count("exit", "Obstacle"));
  EXPECT_LT(obstacle->transform()->position().y, -6.0f);
}

// The rigid body sits on the root and the only collider on its child. Callbacks go to both of
// those objects, while the obstacle is told the collider's own object, Body, and not Runner.
TEST_F(PhysicsTest, ChildColliderReportsToItsObjectAndToTheBodysObject) {
  GameObject* root = GameObject::Create("Runner");
  AddBody(root, BodyKind::Kinematic);
  // Called for its side effect: it adds the log now, before there is any contact to hear.
  Log(root);
  GameObject* body = GameObject::Create("Body", root->transform());
  Log(body);
  body->transform()->SetLocalPosition({0, 0, 1});
  body->AddComponent<SphereCollider>(0.5f)->SetTrigger(true);
  GameObject* obstacle = MakeBox("Obstacle", {0, 0, 4}, {1, 1, 1}, BodyKind::Kinematic);
  Step();
  EXPECT_EQ(root->GetComponent<Rigidbody>(), body->GetComponent<SphereCollider>()->attachedRigidbody());
  root->transform()->SetPosition({0, 0, 3});  // the child sphere reaches z = 4
  Step();
  EXPECT_EQ(1, Log(root)->Count("enter", "Obstacle"));
  EXPECT_EQ(1, Log(body)->Count("enter", "Obstacle"));
  EXPECT_EQ(1, Log(obstacle)->Count("enter", "Body"));
}

// The cars are 1 long and 2 apart, and the gate covers z from 19.75 to 20.25. Moving 0.5 a step,
// each car overlaps it for three steps, at centres 19.5, 20 and 20.5, and is out before the next
// one arrives. All share one body, so pairs must be kept per collider: tracked per body, the cars
// could not each report their own enter and exit.
TEST_F(PhysicsTest, ExitsFollowEnterForEveryColliderOfACompound) {
  GameObject* root = GameObject::Create("Train");
  AddBody(root, BodyKind::Kinematic);
  for (int i = 0; i < 3; ++i) {
    GameObject* car = GameObject::Create("Car" + std::to_string(i), root->transform());
    car->transform()->SetLocalPosition({0, 0, 2.0f * i});
    car->AddComponent<BoxCollider>(Vector3{1, 1, 1});
  }
  GameObject* gate = MakeBox("Gate", {0, 0, 20}, {3, 3, 0.5f}, BodyKind::None, true);
  // 60 moves of 0.5 bring the root to z = 30, so even the rearmost car, Car0, is well past the
  // gate.
  for (int i = 0; i < 60; ++i) {
    root->transform()->Translate({0, 0, 0.5f}, Space::World);
    Step();
  }
  ContactLog* log = Log(gate);
  for (int i = 0; i < 3; ++i) {
    std::string car = "Car" + std::to_string(i);
    EXPECT_EQ(1, log->Count("enter", car)) << car;
    EXPECT_EQ(1, log->Count("exit", car)) << car;
  }
}

}  // namespace
}  // namespace qb::test
