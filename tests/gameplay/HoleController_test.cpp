// The hole under the player's finger: how a drag, a still finger and a lifted finger move it,
// where the clamp keeps it, and how it lets obstacles go. A small scene of its own: a game
// controller whose flags the tests set, a camera, the hole with its trigger, obstacles in the air.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "gameplay/GameManager.h"
#include "gameplay/HoleController.h"
#include "gameplay/ObstacleController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Template.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"

namespace qb {
// Readable positions in failure messages (this file only).
static void PrintTo(const Vector3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
}  // namespace qb

namespace quembly {
namespace {

using qb::GameObject;
using qb::Vector2;
using qb::Vector3;

constexpr float kStep = 0.02f;
constexpr float kGravity = 9.81f;
const Vector3 kHoleStart{0, 0, 15};  // the camera stands at z = 0: inside the 10..27 window
// The runner is of no interest here: an empty object stands in for it.
const qb::Template kRunnerStandIn{"Runner stand-in", [](GameObject&) {}};

class HoleFixture : public ::testing::Test {
 protected:
  HoleFixture() {
    GameManager::ResetCarriedOver();
    engine.SetInputSource(&input);

    // Built inactive so its runner list is filled before it wakes and makes the runner.
    GameObject* controllerObject = GameObject::Create("GameManager");
    controllerObject->SetActive(false);
    gm = controllerObject->AddComponent<GameManager>();
    gm->All_Players = {&kRunnerStandIn};
    controllerObject->SetActive(true);
    GameObject* panel = GameObject::Create("TutorialPanel");
    panel->SetActive(false);
    gm->TutorialPanel = panel;

    camera = GameObject::Create("Main Camera");
    camera->tag = "MainCamera";
    camera->transform()->SetPosition({0, 10, 0});
    camera->AddComponent<qb::Camera>();

    hole = GameObject::Create("Hole");
    hole->tag = "Hole";
    hole->transform()->SetPosition(kHoleStart);
    hole->AddComponent<qb::SphereCollider>(0.85f)->SetTrigger(true);
    controller = hole->AddComponent<HoleController>();
    Frame();  // every Start
  }
  ~HoleFixture() override { engine.SetInputSource(nullptr); }

  void Frame(int n = 1, float dt = kStep) { engine.RunFrames(n, dt); }
  Vector3 HoleAt() const { return hole->transform()->position(); }
  void Play() { gm->GameStarted = true; }

  // An obstacle standing in the air (nothing under it) well away from the hole, as the track's
  // obstacles stand: kinematic, no gravity, with its controller.
  GameObject* MakeObstacle(const std::string& tag = "Obstacle") {
    GameObject* o = GameObject::Create("Cube");
    o->tag = tag;
    o->transform()->SetPosition({0, 0.5f, 40});
    o->AddComponent<qb::BoxCollider>(Vector3{0.6f, 0.6f, 0.6f});
    o->AddComponent<qb::Rigidbody>();
    o->AddComponent<ObstacleController>();
    Frame();  // its set-up, out of reach of the hole
    EXPECT_TRUE(o->GetComponent<qb::Rigidbody>()->isKinematic());
    return o;
  }
  // Puts the obstacle into the hole's trigger and runs the step that notices it.
  void IntoTheHole(GameObject* o) {
    o->transform()->SetPosition(HoleAt() + Vector3{0, 0.5f, 0});
    Frame();
  }

  qb::Engine engine;
  qb::PhysicsWorld physics{engine};
  qb::ScriptedInput input;
  GameManager* gm = nullptr;
  GameObject* camera = nullptr;
  GameObject* hole = nullptr;
  HoleController* controller = nullptr;
};

TEST_F(HoleFixture, RegistersAndFindsItsCameraBeforeTheFirstFrame) {
  EXPECT_EQ(HoleController::Instance.get(), controller);
  EXPECT_EQ(controller->holeSpeed, 2);
  EXPECT_EQ(controller->MainCamera.get(), camera->GetComponent<qb::Camera>());
  EXPECT_FALSE(controller->_is_mouse_down);
}

// One physics step with the finger down, after the press frame: how far the hole goes.
TEST_F(HoleFixture, AFingerDownFollowsTheDragOrCreepsWhenStill) {
  struct Case {
    const char* what;
    Vector2 from, to;
    Vector3 moved;
  };
  const float s = kStep;  // smoothed frame time: every frame lasts 0.02 s
  const Case cases[] = {
      {"20 px right", {270, 480}, {290, 480}, {20 * s * 1.5f, 0, 0}},  // 0.6
      {"20 px left", {270, 480}, {250, 480}, {-20 * s * 1.5f, 0, 0}},
      {"20 px up the screen is forward", {270, 480}, {270, 500}, {0, 0, 20 * s * 1.5f}},
      {"a diagonal", {100, 100}, {106, 108}, {6 * s * 1.5f, 0, 8 * s * 1.5f}},
      {"a finger held still creeps", {270, 480}, {270, 480}, {0, 0, 2.6f * kStep}},
      {"exactly 0.1 px still creeps", {0, 480}, {0.1f, 480}, {0, 0, 2.6f * kStep}},
      {"0.11 px follows the drag", {0, 480}, {0.11f, 480}, {0.11f * s * 1.5f, 0, 0}},
  };
  Play();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hole->transform()->SetPosition(kHoleStart);
    input.Press(c.from).MoveTo(c.to).Release();
    Frame();  // the press: recorded in Update, after this frame's step
    ASSERT_TRUE(controller->_is_mouse_down);
    Vector3 before = HoleAt();
    Frame();
    Vector3 moved = HoleAt() - before;
    EXPECT_NEAR(moved.x, c.moved.x, 1e-5f);
    EXPECT_NEAR(moved.y, 0, 1e-6f);
    EXPECT_NEAR(moved.z, c.moved.z, 1e-5f);
    Frame();  // the release
    EXPECT_FALSE(controller->_is_mouse_down);
  }
}

// Frames of 0.04 s hold two physics steps. The drag is scaled by the frame time (not the step),
// and the second step, which sees no new pointer movement, creeps.
TEST_F(HoleFixture, TwoStepsInOneFrameTakeTheDragOnceAndThenCreep) {
  engine.clock().smoothInitialised = false;  // start smoothing afresh at 0.04
  Play();
  input.Press({270, 480}).MoveTo({290, 480});
  Frame(1, 0.04f);
  Vector3 before = HoleAt();
  Frame(1, 0.04f);
  Vector3 moved = HoleAt() - before;
  EXPECT_NEAR(moved.x, 20 * 0.04f * 1.5f, 1e-5f);
  EXPECT_NEAR(moved.z, 2.6f * kStep, 1e-5f);
}

TEST_F(HoleFixture, WithTheFingerUpTheHoleGlidesForwardAtTwoUnitsPerSecond) {
  Play();
  Vector3 before = HoleAt();
  Frame(25);
  EXPECT_NEAR(HoleAt().z - before.z, 2.0f * 25 * kStep, 1e-4f);
  EXPECT_EQ(HoleAt().x, before.x);

  // A drag, then the finger lifts: the glide takes over again from where the drag left it.
  input.Drag({270, 480}, {300, 480}, 3);
  Frame(5);
  EXPECT_FALSE(controller->_is_mouse_down);
  before = HoleAt();
  Frame(10);
  EXPECT_NEAR(HoleAt().z - before.z, 2.0f * 10 * kStep, 1e-4f);
  EXPECT_EQ(HoleAt().x, before.x);
}

TEST_F(HoleFixture, TheHoleHoldsStillUnlessTheRunIsUnderWay) {
  struct Case {
    const char* what;
    bool started, ended, tutorial;
  };
  for (Case c : {Case{"before play", false, false, false}, Case{"a lost level", false, true, false},
                 Case{"a won level", true, true, false}, Case{"a tutorial step", true, false, true}}) {
    SCOPED_TRACE(c.what);
    gm->GameStarted = c.started;
    gm->GameEnded = c.ended;
    gm->Istutorialstart = c.tutorial;
    controller->_is_mouse_down = true;  // as if a press were still held from before
    hole->transform()->SetPosition(kHoleStart);
    input.MoveTo({270, 480}).MoveTo({300, 520}).MoveTo({330, 560});
    Frame(5);
    EXPECT_EQ(HoleAt(), kHoleStart);
  }
}

TEST_F(HoleFixture, APressBeforePlayIsRecordedAndSteersOncePlayStarts) {
  input.Press({200, 300});
  Frame();
  EXPECT_TRUE(controller->_is_mouse_down);
  EXPECT_EQ(controller->_a, (Vector3{200, 300, 0}));
  Play();
  input.MoveTo({220, 300});
  Vector3 before = HoleAt();
  Frame();
  EXPECT_NEAR(HoleAt().x - before.x, 0.6f, 1e-5f);
}

TEST_F(HoleFixture, PressesAndReleasesAreMissedWhileTheLevelIsOverOrTheTutorialHoldsPlay) {
  for (bool tutorial : {false, true}) {
    SCOPED_TRACE(tutorial ? "tutorial" : "game ended");
    bool& flag = tutorial ? gm->Istutorialstart : gm->GameEnded;
    controller->_is_mouse_down = false;

    flag = true;
    input.Press({100, 100});
    Frame();
    EXPECT_FALSE(controller->_is_mouse_down) << "a press while held is not recorded";
    input.Release();
    Frame();

    flag = false;
    input.Press({100, 100});
    Frame();
    ASSERT_TRUE(controller->_is_mouse_down);
    flag = true;
    input.Release();
    Frame();
    EXPECT_TRUE(controller->_is_mouse_down) << "the release was missed; the flag stays up";
    flag = false;
    input.Press({100, 100}).Release();
    Frame(2);
    EXPECT_FALSE(controller->_is_mouse_down) << "until the next recorded release";
  }
}

// The clamp runs every frame the controller is enabled, whatever the state of the level.
TEST_F(HoleFixture, TheClampKeepsTheHoleOnTheTrackAndInAWindowAheadOfTheCamera) {
  struct Case {
    const char* what;
    float cameraZ;
    Vector3 put, expect;
  };
  const Case cases[] = {
      {"x 4 goes back to 3.2", 0, {4, 0, 15}, {3.2f, 0, 15}},
      {"x -4 goes back to -3.2", 0, {-4, 0, 15}, {-3.2f, 0, 15}},
      {"5 ahead goes to 10 ahead", 0, {0, 0, 5}, {0, 0, 10}},
      {"30 ahead goes to 27 ahead", 0, {0, 0, 30}, {0, 0, 27}},
      {"inside the band stays", 0, {3.2f, 0, 27}, {3.2f, 0, 27}},
      {"y is left alone", 0, {1, -0.7f, 12}, {1, -0.7f, 12}},
      {"the window moves with the camera", 50, {5, 0.2f, 52}, {3.2f, 0.2f, 60}},
      {"behind the camera", 50, {0, 0, 20}, {0, 0, 60}},
  };
  struct Flags {
    const char* what;
    bool started, ended, tutorial;
  };
  for (Flags f : {Flags{"before play", false, false, false}, Flags{"a tutorial step", true, false, true},
                  Flags{"a won level", true, true, false}}) {
    gm->GameStarted = f.started;
    gm->GameEnded = f.ended;
    gm->Istutorialstart = f.tutorial;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(f.what) + ": " + c.what);
      camera->transform()->SetPosition({0, 10, c.cameraZ});
      hole->transform()->SetPosition(c.put);
      Frame();
      EXPECT_NEAR(HoleAt().x, c.expect.x, 1e-5f);
      EXPECT_NEAR(HoleAt().y, c.expect.y, 1e-6f);
      EXPECT_NEAR(HoleAt().z, c.expect.z, 1e-5f);
    }
  }
}

TEST_F(HoleFixture, TheClampAlsoHoldsAgainstAFastDrag) {
  Play();
  input.Press({0, 480}).MoveTo({540, 480});  // a full-width drag asks for 16 units
  Frame(2);
  EXPECT_FLOAT_EQ(HoleAt().x, 3.2f);
}

// The release adds its forces once, in continuous-force mode: the obstacle's velocity changes by
// force x dt / mass in the step after it entered, and not again.
TEST_F(HoleFixture, AReleasedObstacleFallsWithAPushTowardTheOtherSideAndForward) {
  struct Case {
    const char* what;
    float holeX;
    float side;
  };
  for (Case c : {Case{"hole on the left pushes right", -1.5f, 1}, Case{"hole on the centre line pushes left", 0, -1},
                 Case{"hole on the right pushes left", 1.5f, -1}}) {
    SCOPED_TRACE(c.what);
    hole->transform()->SetPosition({c.holeX, 0, 15});
    GameObject* o = MakeObstacle();
    auto* rb = o->GetComponent<qb::Rigidbody>();
    IntoTheHole(o);
    EXPECT_FALSE(rb->isKinematic());
    EXPECT_TRUE(rb->useGravity());
    EXPECT_EQ(rb->mass(), 20);
    EXPECT_EQ(controller->obj.get(), o);
    EXPECT_EQ(controller->Rigid_Body.get(), rb);
    EXPECT_EQ(rb->velocity(), Vector3::zero()) << "nothing moves it in the step it enters";

    Frame();
    const Vector3 expected{c.side * 40 * kStep, -kGravity * kStep, 300 * kStep};  // (+-0.8, -0.196, 6)
    EXPECT_NEAR(rb->velocity().x, expected.x, 1e-4f);
    EXPECT_NEAR(rb->velocity().y, expected.y, 1e-4f);
    EXPECT_NEAR(rb->velocity().z, expected.z, 1e-4f);

    Frame();
    EXPECT_NEAR(rb->velocity().x, expected.x, 1e-4f) << "the push is given once";
    EXPECT_NEAR(rb->velocity().z, expected.z, 1e-4f);
    qb::Destroy(o);
    Frame();
  }
}

TEST_F(HoleFixture, AnObstacleThatBumpedABoundaryFallsWithoutAPush) {
  GameObject* o = MakeObstacle();
  o->GetComponent<ObstacleController>()->_is_collision = true;
  auto* rb = o->GetComponent<qb::Rigidbody>();
  IntoTheHole(o);
  Frame();
  EXPECT_FALSE(rb->isKinematic());
  EXPECT_EQ(rb->mass(), 20);
  EXPECT_NEAR(rb->velocity().x, 0, 1e-6f);
  EXPECT_NEAR(rb->velocity().y, -kGravity * kStep, 1e-4f);
  EXPECT_NEAR(rb->velocity().z, 0, 1e-6f);
}

TEST_F(HoleFixture, NothingIsReleasedWhileTheTutorialPanelIsShown) {
  gm->TutorialPanel->SetActive(true);
  GameObject* o = MakeObstacle();
  auto* rb = o->GetComponent<qb::Rigidbody>();
  IntoTheHole(o);
  Vector3 at = o->transform()->position();
  Frame(3);
  EXPECT_TRUE(rb->isKinematic());
  EXPECT_FALSE(rb->useGravity());
  EXPECT_EQ(o->transform()->position(), at);
  EXPECT_FALSE(controller->obj);

  // Once the panel goes, only a new entry releases: the one already inside stays put.
  gm->TutorialPanel->SetActive(false);
  Frame(3);
  EXPECT_TRUE(rb->isKinematic());
}

TEST_F(HoleFixture, OnlyObstaclesAreReleased) {
  for (const char* tag : {"Ball", "Untagged", "SpeedUp"}) {
    SCOPED_TRACE(tag);
    GameObject* o = MakeObstacle(tag);
    auto* rb = o->GetComponent<qb::Rigidbody>();
    IntoTheHole(o);
    Frame(2);
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_FALSE(rb->useGravity());
    EXPECT_FALSE(controller->obj);
    qb::Destroy(o);
    Frame();
  }
}

// The runner disables the controller when it hits an obstacle: the hole stops where it is, even
// out of the clamp's band, but obstacles that reach it still fall.
TEST_F(HoleFixture, ADisabledControllerStopsSteeringButStillReleasesObstacles) {
  Play();
  controller->SetEnabled(false);
  hole->transform()->SetPosition({4, 0, 40});
  input.Drag({270, 480}, {300, 520}, 3);
  Frame(5);
  EXPECT_EQ(HoleAt(), (Vector3{4, 0, 40}));

  GameObject* o = MakeObstacle();
  auto* rb = o->GetComponent<qb::Rigidbody>();
  IntoTheHole(o);
  Frame();
  EXPECT_FALSE(rb->isKinematic());
  EXPECT_NEAR(rb->velocity().x, -40 * kStep, 1e-4f);
  EXPECT_NEAR(rb->velocity().z, 300 * kStep, 1e-4f);
}

TEST_F(HoleFixture, TheReleaseDoesNotLookAtTheStateOfTheLevel) {
  gm->GameStarted = false;
  gm->GameEnded = true;
  GameObject* o = MakeObstacle();
  auto* rb = o->GetComponent<qb::Rigidbody>();
  IntoTheHole(o);
  Frame();
  EXPECT_FALSE(rb->isKinematic());
  EXPECT_NEAR(rb->velocity().z, 300 * kStep, 1e-4f);
}

}  // namespace
}  // namespace quembly
