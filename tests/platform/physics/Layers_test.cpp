// Collision layers: which layers meet, and what changing a layer or the setting does to pairs
// already under way.
#include "PhysicsFixture.h"

namespace qb::test {
namespace {

// Checks that ignoring a pair of layers keeps their objects from colliding or triggering, and that
// later changes reach pairs that already exist. Changes come either from an object's layer or from
// the world's table of layer pairs, and show up in the contact logs after the next Step. Several
// tests first step long enough for things to settle or fall asleep, because such objects get no
// fresh pair search by themselves. Ending a pair must give a single exit, and allowing it again a
// new enter.
constexpr int kFalling = 3;
constexpr int kTrack = 4;

TEST_F(PhysicsTest, LayersAllMeetUntilToldOtherwiseAndTheSettingIsSymmetric) {
  // Takes in 0 and 31, the first and last of the 32 layers.
  for (int a : {0, 5, 31})
    for (int b : {0, 7, 31}) EXPECT_FALSE(physics.GetIgnoreLayerCollision(a, b)) << a << " " << b;
  physics.IgnoreLayerCollision(2, 9);
  EXPECT_TRUE(physics.GetIgnoreLayerCollision(9, 2));
  // Ignoring 2 against 9 must not make layer 2 ignore itself.
  EXPECT_FALSE(physics.GetIgnoreLayerCollision(2, 2));
  // The static Physics calls and the fixture's world must work on the same table, so the change
  // made through one is undone through the other.
  Physics::IgnoreLayerCollision(2, 9, false);
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(2, 9));
}

TEST_F(PhysicsTest, ABodyOnALayerThatIgnoresTheFloorsFallsThroughItAndReportsNothing) {
  GameObject* floor = MakeFloor();
  floor->layer = kTrack;
  GameObject* box = MakeBox("Box", {0, 2, 0}, {1, 1, 1}, BodyKind::Dynamic);
  GameObject* zone = MakeBox("Zone", {0, -3, 0}, {4, 1, 4}, BodyKind::None, true);
  // The trigger shares the floor's layer, so one setting has to silence both solid contacts and
  // trigger events.
  zone->layer = kTrack;
  box->layer = kFalling;
  physics.IgnoreLayerCollision(kFalling, kTrack);
  Step(100);
  // Two seconds of free fall cover about 20 units, so the box passes through both the floor and
  // the zone, to about -17.8.
  EXPECT_LT(box->transform()->position().y, -10.0f);
  EXPECT_TRUE(Log(box)->events.empty()) << Log(box)->Kinds();
  EXPECT_TRUE(Log(floor)->events.empty());
  EXPECT_TRUE(Log(zone)->events.empty());
}

TEST_F(PhysicsTest, ALayerThatIgnoresItselfLetsItsBodiesPassThroughOneAnotherButNotTheFloor) {
  MakeFloor();
  GameObject* lower = MakeBox("Lower", {0, 0.5f, 0}, {1, 1, 1}, BodyKind::Dynamic);
  GameObject* upper = MakeBox("Upper", {0, 2.0f, 0}, {1, 1, 1}, BodyKind::Dynamic);
  lower->layer = upper->layer = kFalling;
  physics.IgnoreLayerCollision(kFalling, kFalling);
  Step(100);
  // Had the two collided, the upper box would have come to rest on the lower one at 1.5.
  EXPECT_NEAR(upper->transform()->position().y, 0.5f, 0.05f) << "came to rest on the floor, inside the other";
  EXPECT_NEAR(lower->transform()->position().y, 0.5f, 0.05f);
  EXPECT_EQ(0, Log(upper)->Count("collision", "Lower"));
  EXPECT_EQ(1, Log(upper)->Count("collision", "Floor"));
}

// A static trigger over a kinematic obstacle, as the hole stands over one.
class LayeredTriggerTest : public PhysicsTest {
 protected:
  // These initializers run after the PhysicsTest constructor and in this order, so the obstacle is
  // made before the hole. The two overlap from the start, and a test's first Step gives the enter
  // if their layers meet.
  GameObject* obstacle = MakeBox("Obstacle", {0, 0.5f, 0}, {1, 1, 1}, BodyKind::Kinematic);
  GameObject* hole = MakeBox("Hole", {0, 0.5f, 0}, {2, 1, 2}, BodyKind::None, true);
};

TEST_F(LayeredTriggerTest, MovingOntoAnIgnoredLayerEndsThePairWithOneExitAndMovingBackStartsItAgain) {
  // Has no effect yet, as both objects are still on layer 0; it matters once the obstacle changes
  // layer.
  physics.IgnoreLayerCollision(0, kFalling);
  Step(3);
  ASSERT_EQ("enter stay stay", Log(hole)->Kinds());
  obstacle->layer = kFalling;
  // Five steps, to show that the exit comes once and is followed by silence rather than by more
  // exits or stays.
  Step(5);
  EXPECT_EQ("enter stay stay exit", Log(hole)->Kinds());
  EXPECT_EQ("enter stay stay exit", Log(obstacle)->Kinds());
  obstacle->layer = 0;
  Step(2);
  EXPECT_EQ("enter stay stay exit enter stay", Log(hole)->Kinds());
}

TEST_F(LayeredTriggerTest, TheHoleMovedOntoAnIgnoredLayerEndsThePairToo) {
  physics.IgnoreLayerCollision(kTrack, 0);
  Step(2);
  hole->layer = kTrack;
  Step(3);
  // Read from the obstacle's log, so the side that did not change its layer is told as well.
  EXPECT_EQ("enter stay exit", Log(obstacle)->Kinds());
}

TEST_F(LayeredTriggerTest, ChangingTheSettingActsOnPairsAlreadyThereEvenAfterLongStandingStill) {
  // Separate layers for the two objects, so that the setting alone can end and restart the pair
  // while neither object changes.
  obstacle->layer = kFalling;
  hole->layer = kTrack;
  Step(150);  // both long settled in the broadphase
  physics.IgnoreLayerCollision(kFalling, kTrack);
  Step(2);
  EXPECT_EQ(1, Log(hole)->Count("exit"));
  int stays = Log(hole)->Count("stay");
  // A long run in which a pair that had wrongly survived would add up to 150 stays.
  Step(150);
  EXPECT_EQ(stays, Log(hole)->Count("stay"));
  physics.IgnoreLayerCollision(kFalling, kTrack, false);
  Step(2);
  EXPECT_EQ(2, Log(hole)->Count("enter")) << "the two overlap still and meet again";
  // The first of the two steps gives the enter and the second one stay.
  EXPECT_EQ(stays + 1, Log(hole)->Count("stay"));
}

// What stands still is left out of the broadphase's per-step search: a layer change alone must
// still end and begin its pairs with a neighbour that stands still too.
TEST_F(LayeredTriggerTest, ALayerChangeAfterLongStandingStillEndsAndBeginsThePairWithAStillNeighbour) {
  physics.IgnoreLayerCollision(0, kFalling);
  Step(150);
  ASSERT_EQ(1, Log(hole)->Count("enter"));
  obstacle->layer = kFalling;
  // Lets both stand still for three seconds again, so the return to layer 0 also has to find a
  // neighbour at rest.
  Step(150);
  EXPECT_EQ(1, Log(hole)->Count("exit"));
  EXPECT_EQ(1, Log(obstacle)->Count("exit"));
  int stays = Log(hole)->Count("stay");
  obstacle->layer = 0;
  Step(2);
  EXPECT_EQ(2, Log(hole)->Count("enter")) << "the two overlap still and meet again";
  EXPECT_EQ(stays + 1, Log(hole)->Count("stay"));
}

TEST_F(PhysicsTest, AnObstacleLongStandingStillThatStartsMovingMeetsAStillTrigger) {
  GameObject* obstacle = MakeBox("Obstacle", {0, 0.5f, 0}, {1, 1, 1}, BodyKind::Kinematic);
  GameObject* zone = MakeBox("Zone", {3, 0.5f, 0}, {1, 1, 1}, BodyKind::None, true);
  Step(150);
  ASSERT_TRUE(Log(zone)->events.empty());
  // The faces are 2 units apart, so at 0.2 a step contact comes after about 10 steps. Stopping at
  // the first enter keeps the obstacle from running on through the zone, and the cap of 30 ends
  // the loop if no enter ever comes.
  for (int i = 0; i < 30 && Log(zone)->Count("enter") == 0; ++i) {
    obstacle->transform()->SetPosition(obstacle->transform()->position() + Vector3{0.2f, 0, 0});
    Step();
  }
  EXPECT_EQ(1, Log(zone)->Count("enter"));
  EXPECT_EQ(1, Log(obstacle)->Count("enter"));
}

TEST_F(PhysicsTest, LayersAllowedToMeetAgainPairABodyAsleepUnderAStillTrigger) {
  MakeFloor();
  GameObject* box = MakeBox("Box", {0, 0.5f, 0}, {1, 1, 1}, BodyKind::Dynamic);
  GameObject* zone = MakeBox("Zone", {0, 0.5f, 0}, {3, 1, 3}, BodyKind::None, true);
  box->layer = kFalling;
  zone->layer = kTrack;
  physics.IgnoreLayerCollision(kFalling, kTrack);
  Step(200);
  // The case depends on the body really being asleep with no pair yet, so both checks are fatal.
  ASSERT_TRUE(box->GetComponent<Rigidbody>()->IsSleeping());
  ASSERT_TRUE(Log(zone)->events.empty());
  physics.IgnoreLayerCollision(kFalling, kTrack, false);
  Step(2);
  EXPECT_EQ("enter stay", Log(zone)->Kinds());
}

TEST_F(PhysicsTest, ABodyAsleepMovedOntoALayerThatMeetsWhatItOverlapsWakesAndIsPushedOut) {
  MakeFloor();
  GameObject* box = MakeBox("Box", {0, 0.5f, 0}, {1, 1, 1}, BodyKind::Dynamic);
  // Reaches 0.1 into the box, which goes unnoticed while their layers ignore each other.
  GameObject* crate = MakeBox("Crate", {0.9f, 0.5f, 0}, {1, 1, 1}, BodyKind::None);
  box->layer = kFalling;
  crate->layer = kTrack;
  physics.IgnoreLayerCollision(kFalling, kTrack);
  Step(200);
  ASSERT_TRUE(box->GetComponent<Rigidbody>()->IsSleeping());
  // Layer 0 still meets the crate's layer, as only kFalling was told to ignore it.
  box->layer = 0;
  Step();
  EXPECT_FALSE(box->GetComponent<Rigidbody>()->IsSleeping());
  Step(30);
  // The box has to move 0.1 to the left to come free, so half of that already shows it was pushed
  // out.
  EXPECT_LT(box->transform()->position().x, -0.05f);
}

TEST_F(PhysicsTest, ABodyRestingOnAFloorItNoLongerMeetsWakesAndFalls) {
  GameObject* floor = MakeFloor();
  GameObject* box = MakeBox("Box", {0, 0.5f, 0}, {1, 1, 1}, BodyKind::Dynamic);
  Step(200);  // long enough for Bullet to put it to sleep
  ASSERT_TRUE(box->GetComponent<Rigidbody>()->IsSleeping());
  floor->layer = kTrack;
  // The floor's new layer still meets layer 0 until this call, so it takes both changes together
  // to remove the support.
  physics.IgnoreLayerCollision(kTrack, 0);
  Step(50);
  // Awake, it falls about 5 units in these 50 steps; still asleep, it would stay at 0.5.
  EXPECT_LT(box->transform()->position().y, -1.0f);
}

}  // namespace
}  // namespace qb::test
