// Obstacles and the track's hazards: holding still, boundaries, pull-down zones, the variant that
// reacts to the hole itself, swings and spins.
#include <gtest/gtest.h>

#include <cmath>

#include "common/Tags.h"
#include "gameplay/Boundary_Collider.h"
#include "gameplay/Force_Down_Obstacle.h"
#include "gameplay/GameManager.h"
#include "gameplay/LeftRightMove.h"
#include "gameplay/ObstacleController.h"
#include "gameplay/ObstacleController_Demo.h"
#include "gameplay/RotatorY.h"
#include "gameplay/RotatorZ.h"
#include "gameplay/UpDown.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Template.h"
#include "platform/engine/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "support/GameHarness.h"

namespace quembly {
namespace {

using qb::GameObject;
using qb::Vector3;
using test::GameHarness;

// Runs the track's hazards in a simulated engine, one frame at a time, and checks their bodies,
// colliders and poses after a known number of frames. Tests build objects through the two helpers
// or component by component, then step the harness, which is a fixture member and so starts afresh
// for every test. Components set themselves up in the first frame after they are made, so hazard
// fields are set before that frame and body settings are changed after it. A frame lasts 0.02 s
// and the swings and spins advance 100 degrees a second, so a frame is worth 2 degrees and 45
// frames a quarter turn.
class Hazards : public ::testing::Test {
 protected:
  // An obstacle as the pieces carry it: tagged, a box collider, a mesh and the controller.
  GameObject* Obstacle(Vector3 at, bool withBody = true) {
    GameObject* go = GameObject::Create("Obstacle");
    go->tag = tags::Obstacle;
    go->transform()->SetPosition(at);
    go->AddComponent<qb::MeshRenderer>(qb::Mesh::Shared(qb::PrimitiveShape::Box), nullptr);
    go->AddComponent<qb::BoxCollider>(Vector3{0.8f, 0.8f, 0.8f});
    if (withBody) go->AddComponent<qb::Rigidbody>();  // dynamic with gravity, as a careless template might have it
    // Added last, when the mesh, the collider and any body it has to work on are already there.
    // With withBody false, the controller itself has to supply the Rigidbody.
    go->AddComponent<ObstacleController>();
    return go;
  }
  // The zone's own collider is a trigger in either case; makeTrigger asks for something else, that
  // the caught obstacle's collider becomes one too.
  GameObject* Zone(Vector3 at, float forceValue, bool makeTrigger) {
    GameObject* go = GameObject::Create("PullDown");
    go->transform()->SetPosition(at);
    go->AddComponent<qb::BoxCollider>(Vector3{3, 2, 3})->SetTrigger(true);
    auto* f = go->AddComponent<Force_Down_Obstacle>();
    f->force_value = forceValue;
    f->_is_trigger_ture = makeTrigger;
    return go;
  }
  GameHarness game;
};

TEST_F(Hazards, AnObstacleStandsStillAsAKinematicBodyWhateverItsTemplateHad) {
  for (bool withBody : {true, false}) {
    GameObject* go = Obstacle({0, 5, 0}, withBody);
    game.Frames(10);
    auto* rb = go->GetComponent<qb::Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_FALSE(rb->useGravity());
    EXPECT_EQ(go->GetComponent<ObstacleController>()->Rigid_Body.get(), rb);
    EXPECT_FALSE(go->GetComponent<qb::MeshRenderer>()->receiveShadows);
    // Ten frames of free fall from rest would lower it by about 0.2 units, so an exact match
    // proves that gravity never acted.
    EXPECT_EQ(go->transform()->position(), Vector3(0, 5, 0)) << "it does not fall";
  }
}

TEST_F(Hazards, APullDownZoneDropsAnObstacleTowardAPointFarBelowItsCentre) {
  GameObject* zone = Zone({0, 0.5f, 0}, 2, true);
  GameObject* box = Obstacle({0, 0.5f, 0});
  game.Frames(2);  // start and enter, then the first stay
  auto* f = zone->GetComponent<Force_Down_Obstacle>();
  EXPECT_EQ(f->obj.get(), box);
  EXPECT_EQ(f->from, Vector3(0, -10, 0));
  // The pull runs from the centre at 0.5 down to the point at -10, hence -10 - 0.5 = -10.5.
  EXPECT_NEAR(f->force_direction.y, -10.5f, 1e-4f);
  auto* rb = box->GetComponent<qb::Rigidbody>();
  EXPECT_FALSE(rb->isKinematic());
  EXPECT_TRUE(rb->useGravity());
  EXPECT_EQ(rb->mass(), 20);
  EXPECT_TRUE(box->GetComponent<qb::Collider>()->isTrigger());
  // The pull is the direction times force_value, -10.5 x 2 = -21, not divided by the mass of 20.
  // The tolerance of 0.5 leaves room for gravity, which adds about 0.2 a step.
  EXPECT_NEAR(rb->velocity().y, -21, 0.5f);
  EXPECT_NEAR(rb->velocity().x, 0, 1e-4f);
}

TEST_F(Hazards, APullDownZoneWaitsWhileTheTutorialPanelIsUpButABoundaryDoesNot) {
  game.OpenPlay("title", 1);
  // The panel belongs to the play scene's GameManager, so this has to follow OpenPlay.
  GameManager::Instance->TutorialPanel->SetActive(true);
  GameObject* box = Obstacle({20, 0.5f, 0});
  Zone({20, 0.5f, 0}, 2, true);
  // Ten units from the first pair, so that the zone and the boundary each meet only their own
  // obstacle.
  GameObject* other = Obstacle({30, 0.5f, 0});
  GameObject* edge = GameObject::Create("Edge");
  edge->transform()->SetPosition({30, 0.5f, 0});
  edge->AddComponent<qb::BoxCollider>(Vector3{2, 2, 2})->SetTrigger(true);
  edge->AddComponent<Boundary_Collider>();
  game.Frames(5);
  EXPECT_TRUE(box->GetComponent<qb::Rigidbody>()->isKinematic());
  EXPECT_FALSE(box->GetComponent<qb::Collider>()->isTrigger());
  EXPECT_TRUE(other->GetComponent<qb::Collider>()->isTrigger());
}

TEST_F(Hazards, ABoundaryFlagsWhatBumpsIntoItsSolidSide) {
  GameObject* wall = GameObject::Create("Rail");
  wall->transform()->SetPosition({0, 0, 0});
  wall->AddComponent<qb::BoxCollider>(Vector3{10, 1, 10});
  wall->AddComponent<Boundary_Collider>();
  GameObject* box = Obstacle({0, 2, 0});
  // Lets the controller make the body kinematic first; a body set free before this frame would be
  // frozen again and never reach the rail.
  game.Frame();
  auto* rb = box->GetComponent<qb::Rigidbody>();
  rb->SetKinematic(false);
  rb->SetUseGravity(true);
  EXPECT_TRUE(game.RunUntil([&] { return box->GetComponent<ObstacleController>()->_is_collision; }, 100));
  // A solid boundary only sets the flag. The obstacle's collider stays solid, whereas meeting a
  // trigger boundary turns it into a trigger.
  EXPECT_FALSE(box->GetComponent<qb::Collider>()->isTrigger());
}

TEST_F(Hazards, TheVariantTurnsToATriggerOnlyBeyondTenUnitsAcross) {
  // The limit is strict and works on the distance to either side: exactly 10 and -10 stay solid,
  // while 10.01 and -10.5 become triggers.
  for (auto [x, trigger] :
       {std::pair{10.0f, false}, std::pair{-10.0f, false}, std::pair{10.01f, true}, std::pair{-10.5f, true}}) {
    GameObject* go = GameObject::Create("Variant");
    go->tag = tags::Obstacle;
    go->transform()->SetPosition({x, 0.5f, 0});
    go->AddComponent<qb::BoxCollider>();
    go->AddComponent<ObstacleController_Demo>();
    game.Frames(2);
    // No Rigidbody was added above, so this also shows that the variant brings its own.
    EXPECT_TRUE(go->GetComponent<qb::Rigidbody>()->isKinematic());
    EXPECT_EQ(go->GetComponent<qb::Collider>()->isTrigger(), trigger) << x;
  }
}

TEST_F(Hazards, TheVariantLeavesItsParentAndSinksUnderTheHole) {
  GameObject* arm = GameObject::Create("Arm");
  arm->transform()->SetPosition({2, 0, 5});
  GameObject* go = GameObject::Create("Variant", arm->transform());
  go->tag = tags::Obstacle;
  go->transform()->SetLocalPosition({1, 0.5f, 0});
  go->AddComponent<qb::BoxCollider>();
  go->AddComponent<ObstacleController_Demo>();
  // Set-up runs before the hole exists, so that the next frame holds the entry alone.
  game.Frame();
  GameObject* hole = GameObject::Create("Hole");
  hole->tag = tags::Hole;
  hole->transform()->SetPosition({3, 0, 5});
  hole->AddComponent<qb::SphereCollider>(1.0f)->SetTrigger(true);
  game.Frame();  // enter
  EXPECT_EQ(go->transform()->parent(), nullptr);
  // The arm at (2, 0, 5) plus the local (1, 0.5, 0) gives (3, 0.5, 5): leaving the parent must
  // keep the world position.
  EXPECT_EQ(go->transform()->position(), Vector3(3, 0.5f, 5));
  auto* rb = go->GetComponent<qb::Rigidbody>();
  EXPECT_FALSE(rb->isKinematic());
  EXPECT_EQ(rb->mass(), 20);
  game.Frame();  // stay
  // One step of gravity gives only about -0.2, so a speed beyond -10 can come only from the
  // variant's own pull.
  EXPECT_LT(rb->velocity().y, -10);
}

TEST_F(Hazards, ASwingCrossesFromItsMiddleToItsEndsAndRestartsItsPhase) {
  GameObject* go = GameObject::Create("Slider");
  // An x of -7 lies outside the swing's range, which shows that the swing sets x outright and does
  // not add to it, while y and z keep their values.
  go->transform()->SetPosition({-7, 1, 3});
  auto* move = go->AddComponent<LeftRightMove>();  // 0 to 5 at 100 degrees a second
  game.Frame();
  EXPECT_FLOAT_EQ(move->center, 2.5f);
  EXPECT_FLOAT_EQ(move->halrfAmp, 2.5f);
  auto x = [&] { return go->transform()->position().x; };
  // With the frame above this makes 45 frames, or 90 degrees: 2.5 + 2.5 x sin 90 = 5.
  game.Frames(44);  // 0.9 s in all
  EXPECT_NEAR(x(), 5, 1e-3f);
  game.Frames(45);
  // The swing is fastest at its middle, about 0.087 units a frame, so a tolerance of 0.01 catches
  // a phase that is a single frame out.
  EXPECT_NEAR(x(), 2.5f, 0.01f);
  game.Frames(45);
  EXPECT_NEAR(x(), 0, 1e-3f);
  EXPECT_EQ(go->transform()->position().y, 1);
  EXPECT_EQ(go->transform()->position().z, 3);
  // The phase reaches a full turn after 3.6 s and starts again from exactly 0.
  game.RunUntil([&] { return move->alpha < 0.1f; }, 60);
  EXPECT_NEAR(qb::Time::time(), 3.6, 0.03);
  // One frame adds 2 degrees, about 0.0349 radians, so the bound allows one step past the restart
  // at most. A phase that carried its excess over could exceed it.
  EXPECT_LT(move->alpha, 0.035f);
}

TEST_F(Hazards, ABobberRisesAndFallsOnItsOwnAxis) {
  GameObject* go = GameObject::Create("Bobber");
  go->transform()->SetPosition({4, 0, 2});
  auto* bob = go->AddComponent<UpDown>();
  bob->minY = 0.5f;
  bob->maxY = 2.5f;
  // The middle is 1.5 and the half range 1, so 90 degrees gives 1.5 + 1 = 2.5.
  game.Frames(45);  // 0.9 s: the top
  EXPECT_NEAR(go->transform()->position().y, 2.5f, 1e-3f);
  EXPECT_EQ(go->transform()->position().x, 4);
}

TEST_F(Hazards, SpinnersMakeAFullTurnIn3Point6Seconds) {
  GameObject* y = GameObject::Create("SpinY");
  y->AddComponent<RotatorY>();
  GameObject* z = GameObject::Create("SpinZ");
  z->AddComponent<RotatorZ>();
  game.Frame();
  // Taken after the first frame, so the turns below are measured from here. The Z spinner is
  // followed by its right axis because its forward axis is the one it turns about and never moves.
  Vector3 ay0 = y->transform()->forward(), az0 = z->transform()->right();
  game.Frames(45);  // a quarter turn
  EXPECT_NEAR(Vector3::Dot(y->transform()->forward(), ay0), 0, 1e-3f);
  EXPECT_NEAR(Vector3::Dot(z->transform()->right(), az0), 0, 1e-3f);
  EXPECT_NEAR(y->transform()->forward().y, 0, 1e-5f) << "about its own up axis";
  game.Frames(135);
  EXPECT_NEAR(Vector3::Dot(y->transform()->forward(), ay0), 1, 1e-3f);
  EXPECT_NEAR(Vector3::Dot(z->transform()->right(), az0), 1, 1e-3f);
}

// The four hazards under `a` stand, and face, as their twins under `b` do.
void ExpectPosedAlike(GameObject* a, GameObject* b) {
  // Twins are paired by child index, so both pieces must create their hazards in the same order.
  // Two axes are compared because a spin about z does not show in forward.
  for (int i = 0; i < 4; ++i) {
    qb::Transform* x = a->transform()->GetChild(i);
    qb::Transform* y = b->transform()->GetChild(i);
    SCOPED_TRACE(x->gameObject()->name);
    EXPECT_NEAR(Vector3::Distance(x->position(), y->position()), 0, 1e-3f);
    EXPECT_NEAR(Vector3::Dot(x->forward(), y->forward()), 1, 1e-5f);
    EXPECT_NEAR(Vector3::Dot(x->right(), y->right()), 1, 1e-5f);
  }
}

TEST_F(Hazards, AHazardSwitchedOffWithItsPieceComesBackWhereItWouldHaveBeen) {
  // Twins: one piece stays on, the other is switched off for a while, as the track streamer
  // does with pieces far ahead of the camera.
  auto piece = [](const char* name) {
    GameObject* root = GameObject::Create(name);
    GameObject* slider = GameObject::Create("Slider", root->transform());
    slider->AddComponent<LeftRightMove>();
    GameObject* bobber = GameObject::Create("Bobber", root->transform());
    bobber->AddComponent<UpDown>();
    GameObject* spinY = GameObject::Create("SpinY", root->transform());
    spinY->AddComponent<RotatorY>();
    GameObject* spinZ = GameObject::Create("SpinZ", root->transform());
    spinZ->AddComponent<RotatorZ>();
    return root;
  };
  GameObject* on = piece("StaysOn");
  GameObject* off = piece("SwitchedOff");
  for (bool offBeforeStart : {true, false}) {
    SCOPED_TRACE(offBeforeStart ? "off before its first frame" : "off after some frames");
    if (!offBeforeStart) game.Frames(5);
    off->SetActive(false);
    // 37 frames are 74 degrees, not a whole turn, so a hazard that merely froze while off would
    // come back visibly behind its twin.
    game.Frames(37);
    off->SetActive(true);
    game.Frames(offBeforeStart ? 1 : 3);
    ExpectPosedAlike(on, off);
  }
}

TEST_F(Hazards, AHazardMadeSwitchedOffComesOnWhereItWouldHaveBeenHadItRunFromItsMaking) {
  // As the level builder lays a piece far ahead of the camera, against its twin made switched on.
  const qb::Template* t = qb::Template::Register("Hazards.Piece", [](GameObject& root) {
    GameObject::Create("Slider", root.transform())->AddComponent<LeftRightMove>();
    GameObject::Create("Bobber", root.transform())->AddComponent<UpDown>();
    GameObject::Create("SpinY", root.transform())->AddComponent<RotatorY>();
    GameObject::Create("SpinZ", root.transform())->AddComponent<RotatorZ>();
  });
  // Moves the clock past zero before the twins are made; a phase counted from the start of the
  // clock and not from the making would be 6 degrees out.
  game.Frames(3);
  GameObject* on = qb::Instantiate(t);
  GameObject* off = qb::InstantiateInactive(t);
  game.Frames(37);
  off->SetActive(true);
  // In the frame it comes on already, before its first Update.
  ExpectPosedAlike(on, off);
  game.Frames(3);
  ExpectPosedAlike(on, off);
}

TEST_F(Hazards, SwingsAndSpinsStandStillAtATimeScaleOfZero) {
  GameObject* go = GameObject::Create("Slider");
  go->AddComponent<LeftRightMove>();
  go->AddComponent<RotatorY>();
  // Brings the swing 20 degrees into its phase, so that it is stopped while moving and not at its
  // starting pose.
  game.Frames(10);
  Vector3 p = go->transform()->position();
  Vector3 ahead = go->transform()->forward();
  qb::Time::SetTimeScale(0);
  game.Frames(10);
  EXPECT_EQ(go->transform()->position(), p);
  EXPECT_NEAR(Vector3::Dot(go->transform()->forward(), ahead), 1, 1e-6f);
}

}  // namespace
}  // namespace quembly
