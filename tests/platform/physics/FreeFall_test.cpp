// Free fall: bodies on a layer that meets only a few colliders leave Bullet, and the world moves
// them and reports their triggers itself. Most cases run the same body twice in the same place,
// once on the free-fall layer and once on a layer that meets the same things (and not the other
// twin) but stays in Bullet, and hold the two to the same motion and the same events.
#include <cmath>
#include <functional>

#include "PhysicsFixture.h"

namespace qb::test {
namespace {

constexpr int kSunk = 8;    // free fall: meets the volume only
constexpr int kBullet = 5;  // the twin: meets the volume only, simulated by Bullet
constexpr int kVolume = 9;

struct Twins {
  GameObject* free;
  GameObject* bullet;
};

class FreeFallTest : public PhysicsTest {
 protected:
  FreeFallTest() {
    for (int layer = 0; layer < 32; ++layer) {
      physics.IgnoreLayerCollision(kSunk, layer, layer != kVolume);
      physics.IgnoreLayerCollision(kBullet, layer, layer != kVolume);
    }
    physics.SetFreeFallLayer(kSunk);
  }

  // A body let go of as the hole lets go of an obstacle: dynamic, mass 20, a trigger collider.
  GameObject* MakeFalling(const std::string& name, Vector3 position, int layer,
                          Collider::Shape shape = Collider::Shape::Box, Quaternion rotation = Quaternion::identity()) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPositionAndRotation(position, rotation);
    Collider* c = nullptr;
    switch (shape) {
      case Collider::Shape::Box:
        c = go->AddComponent<BoxCollider>(Vector3{1, 1, 1});
        break;
      case Collider::Shape::Sphere:
        c = go->AddComponent<SphereCollider>(0.5f);
        break;
      case Collider::Shape::Capsule:
        c = go->AddComponent<CapsuleCollider>(0.5f, 2.0f);
        break;
    }
    c->SetTrigger(true);
    go->AddComponent<ContactLog>();
    go->AddComponent<Rigidbody>()->SetMass(20);
    go->layer = layer;
    return go;
  }

  // The score volume: a static trigger 30 x 2 x 60 whose top is at y = -3.
  GameObject* MakeVolume(Vector3 center = {0, -4, 0}) {
    GameObject* volume = MakeBox("Volume", center, {30, 2, 60}, BodyKind::None, true);
    volume->layer = kVolume;
    return volume;
  }

  Twins MakeTwins(Vector3 position, Collider::Shape shape = Collider::Shape::Box,
                  Quaternion rotation = Quaternion::identity()) {
    return {MakeFalling("Free", position, kSunk, shape, rotation),
            MakeFalling("Bullet", position, kBullet, shape, rotation)};
  }
};

void ExpectSamePose(const Twins& t, int step) {
  Vector3 a = t.free->transform()->position(), b = t.bullet->transform()->position();
  EXPECT_NEAR(a.x, b.x, 1e-5f) << "step " << step;
  EXPECT_NEAR(a.y, b.y, 1e-5f) << "step " << step;
  EXPECT_NEAR(a.z, b.z, 1e-5f) << "step " << step;
  Quaternion qa = t.free->transform()->rotation(), qb = t.bullet->transform()->rotation();
  EXPECT_GT(std::fabs(qa.x * qb.x + qa.y * qb.y + qa.z * qb.z + qa.w * qb.w), 1 - 1e-6f) << "step " << step;
}

struct MotionCase {
  const char* name;
  Vector3 velocity, angularVelocity;
  bool gravity;
  float drag, angularDrag;
  Vector3 pushEachStep;  // a force added before every step
};

TEST_F(FreeFallTest, ABodyInFreeFallMovesAsBulletWouldHaveMovedIt) {
  const MotionCase cases[] = {
      {"swallowed and tipping", {0.8f, -0.5f, 6}, {2.5f, 0.3f, -1}, true, 0, 0.05f, {}},
      {"damped and pushed", {0, 0, 0}, {0, 4, 0}, true, 0.3f, 0.6f, {0, 0, 400}},
      {"no gravity, coasting", {1, 2, 3}, {-3, 0, 1}, false, 0, 0.05f, {}},
  };
  for (const MotionCase& c : cases) {
    SCOPED_TRACE(c.name);
    engine.world().DestroyAll();
    Twins t = MakeTwins({0, -1, 0});
    for (GameObject* go : {t.free, t.bullet}) {
      auto* rb = go->GetComponent<Rigidbody>();
      rb->SetUseGravity(c.gravity);
      rb->SetDrag(c.drag);
      rb->SetAngularDrag(c.angularDrag);
      rb->SetVelocity(c.velocity);
      rb->SetAngularVelocity(c.angularVelocity);
    }
    for (int step = 1; step <= 30; ++step) {
      for (GameObject* go : {t.free, t.bullet})
        if (c.pushEachStep.sqrMagnitude() > 0) go->GetComponent<Rigidbody>()->AddForce(c.pushEachStep);
      Step();
      ASSERT_EQ(1, physics.freeFallingCount()) << "step " << step;
      ExpectSamePose(t, step);
      Vector3 va = t.free->GetComponent<Rigidbody>()->velocity(), vb = t.bullet->GetComponent<Rigidbody>()->velocity();
      EXPECT_NEAR((va - vb).magnitude(), 0, 1e-5f) << "step " << step;
    }
    EXPECT_NE(t.free->transform()->position(), Vector3(0, -1, 0));
  }
}

struct EntryCase {
  const char* name;
  Collider::Shape shape;
  Vector3 start;
  Quaternion rotation;
  Vector3 spin{0, 0, 3};
  bool meets = true;
};

// Dropped into the volume from above: the same enter, stays and exit on the same steps, inside the
// volume's footprint and across its edge, turned or not, for each shape a collider can have.
TEST_F(FreeFallTest, ItMeetsTheVolumeOnTheSameStepsAsABodyInBullet) {
  const Quaternion tilted = Quaternion::Euler(35, 20, 50);
  const EntryCase cases[] = {
      {"box, square", Collider::Shape::Box, {2, -1, 3}, Quaternion::identity()},
      {"box, tilted", Collider::Shape::Box, {-4, -1.2f, 1}, tilted},
      {"box, across the side", Collider::Shape::Box, {15.3f, -1, 0}, tilted},
      // Turned 45 degrees and not spinning, it reaches 0.5 toward the volume's corner and 0.71 along
      // its sides.
      {"box, turned, past the corner by a little",
       Collider::Shape::Box,
       {-15.3f, -1, 30.3f},
       Quaternion::Euler(0, 45, 0),
       {}},
      {"box, turned, boxes overlap beside the corner",
       Collider::Shape::Box,
       {-15.4f, -1, 30.4f},
       Quaternion::Euler(0, 45, 0),
       {},
       false},
      {"sphere", Collider::Shape::Sphere, {0, -1, 0}, Quaternion::identity()},
      {"sphere, across the side", Collider::Shape::Sphere, {15.2f, -1, 0}, Quaternion::identity()},
      {"capsule, tilted", Collider::Shape::Capsule, {1, -0.5f, -2}, tilted},
      {"capsule, across the end", Collider::Shape::Capsule, {0, -0.5f, -30.2f}, tilted},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.name);
    engine.world().DestroyAll();
    GameObject* volume = MakeVolume();
    Twins t = MakeTwins(c.start, c.shape, c.rotation);
    t.free->GetComponent<Rigidbody>()->SetAngularVelocity(c.spin);
    t.bullet->GetComponent<Rigidbody>()->SetAngularVelocity(c.spin);
    int firstFree = 0, firstBullet = 0;
    for (int step = 1; step <= 60; ++step) {
      Step();
      if (!firstFree && Log(t.free)->Count("enter")) firstFree = step;
      if (!firstBullet && Log(t.bullet)->Count("enter")) firstBullet = step;
    }
    EXPECT_EQ(firstFree, firstBullet);
    EXPECT_EQ(Log(t.free)->Kinds(), Log(t.bullet)->Kinds());
    const int met = c.meets ? 1 : 0;
    EXPECT_EQ(met, Log(t.free)->Count("enter", "Volume"));
    EXPECT_EQ(met, Log(t.free)->Count("exit", "Volume")) << "fell out of its floor";
    EXPECT_EQ(2 * met, Log(volume)->Count("enter"));
    EXPECT_EQ(Log(volume)->Count("stay", "Free"), Log(volume)->Count("stay", "Bullet"));
    EXPECT_EQ(2 * met, Log(volume)->Count("exit"));
  }
}

TEST_F(FreeFallTest, ItMeetsOnlyWhatItsLayerMeetsAndLeavesBulletOnlyOnTheFreeFallLayer) {
  GameObject* floor = MakeFloor();  // layer 0: the free-fall layer ignores it
  MakeVolume();
  GameObject* free = MakeFalling("Free", {0, 3, 0}, kSunk);
  GameObject* falling = MakeFalling("Falling", {5, 3, 0}, 0);
  Step();
  EXPECT_EQ(1, physics.freeFallingCount());
  EXPECT_EQ(3, physics.simulatedObjectCount()) << "the floor, the volume and the body on layer 0";
  Step(60);
  EXPECT_EQ(0, Log(free)->Count("enter", "Floor"));
  EXPECT_EQ(1, Log(free)->Count("enter", "Volume"));
  EXPECT_EQ(1, Log(falling)->Count("enter", "Floor"));
  EXPECT_EQ(1, Log(floor)->Count("enter"));
}

TEST_F(FreeFallTest, ItLeavesWithItsObjectAndTheVolumeHearsItGo) {
  GameObject* volume = MakeVolume();
  GameObject* free = MakeFalling("Free", {0, -1, 0}, kSunk);
  Log(volume)->onEnter = [&](Collider*) { Destroy(free, 0.1f); };
  Step(60);
  ASSERT_EQ(1, Log(volume)->Count("enter"));
  EXPECT_EQ(0, physics.freeFallingCount());
  EXPECT_EQ("exit", Log(volume)->events.back().kind);
  EXPECT_EQ(1, Log(volume)->Count("exit"));
  size_t heard = Log(volume)->events.size();
  Step(10);
  EXPECT_EQ(heard, Log(volume)->events.size());
}

struct LeaveCase {
  const char* name;
  std::function<void(PhysicsWorld&, GameObject*)> change;
  bool stillFalls;
};

// However it stops qualifying, it is back in Bullet at the next step, where it was and as fast.
TEST_F(FreeFallTest, ABodyThatNoLongerQualifiesGoesBackToBulletWhereItWas) {
  const LeaveCase cases[] = {
      {"moved back above the track, onto the default layer",
       [](PhysicsWorld&, GameObject* go) {
         go->transform()->SetPosition({0, 1.5f, 0});
         go->layer = 0;
       },
       true},
      {"its layer set to meet itself",
       [](PhysicsWorld& w, GameObject*) { w.IgnoreLayerCollision(kSunk, kSunk, false); }, true},
      {"its layer no longer marked", [](PhysicsWorld& w, GameObject*) { w.SetFreeFallLayer(kSunk, false); }, true},
      {"made kinematic", [](PhysicsWorld&, GameObject* go) { go->GetComponent<Rigidbody>()->SetKinematic(true); },
       false},
      {"its collider made solid",
       [](PhysicsWorld&, GameObject* go) { go->GetComponent<Collider>()->SetTrigger(false); }, true},
  };
  for (const LeaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    engine.world().DestroyAll();
    physics.SetFreeFallLayer(kSunk);
    physics.IgnoreLayerCollision(kSunk, kSunk);
    GameObject* floor = MakeBox("Track", {0, -0.5f, 0}, {40, 1, 40}, BodyKind::None, true);
    GameObject* go = MakeFalling("Free", {0, 3, 0}, kSunk);
    Step(5);
    ASSERT_EQ(1, physics.freeFallingCount());
    const int inBullet = physics.simulatedObjectCount();
    c.change(physics, go);
    Vector3 before = go->transform()->position();
    float speed = go->GetComponent<Rigidbody>()->velocity().y;
    Step();
    EXPECT_EQ(0, physics.freeFallingCount());
    EXPECT_EQ(inBullet + 1, physics.simulatedObjectCount());
    Vector3 after = go->transform()->position();
    if (c.stillFalls) {
      EXPECT_NEAR(after.y, before.y + (speed - 9.81f * 0.02f) * 0.02f, 1e-3f) << "carried on from where it was";
    } else {
      EXPECT_EQ(after, before);
    }
    // Back above the track on a layer that meets it, it meets the track again.
    go->transform()->SetPosition({0, 0.5f, 0});
    go->layer = 0;
    Step();
    EXPECT_GE(Log(floor)->Count("enter", "Free"), 1);
  }
}

TEST_F(FreeFallTest, ATeleportedBodyFallsOnFromItsNewPlaceAndRaysThatSeeTriggersFindIt) {
  GameObject* go = MakeFalling("Free", {0, -1, 0}, kSunk);
  Step(3);
  ASSERT_EQ(1, physics.freeFallingCount());
  go->transform()->SetPosition({4, -20, 2});
  Step();
  EXPECT_EQ(1, physics.freeFallingCount());
  Vector3 p = go->transform()->position();
  EXPECT_NEAR(p.x, 4, 1e-4f);
  EXPECT_LT(p.y, -20);
  EXPECT_GT(p.y, -20.1f);

  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({4, 0, 2}, {0, -1, 0}, 100, hit)) << "a trigger is passed through";
  ASSERT_TRUE(Physics::Raycast({4, 0, 2}, {0, -1, 0}, 100, hit, true));
  EXPECT_EQ(go, hit.collider->gameObject());
  EXPECT_EQ(go->GetComponent<Rigidbody>(), hit.rigidbody);
  EXPECT_NEAR(hit.point.y, p.y + 0.5f, 1e-3f);
}

}  // namespace
}  // namespace qb::test
