// Changes made from inside contact callbacks are applied safely, from the next step on.
#include "PhysicsFixture.h"

namespace qb::test {
namespace {

class ReleaseTest : public PhysicsTest {
 protected:
  // Obstacles standing in the air (no track under them) and a hole trigger below them.
  std::vector<GameObject*> obstacles;
  GameObject* hole = nullptr;

  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      GameObject* o = MakeBox("Obstacle" + std::to_string(i), {1.2f * i, 0.5f, 0}, {1, 1, 1}, BodyKind::Kinematic);
      o->tag = "Obstacle";
      obstacles.push_back(o);
    }
    hole = MakeBox("Hole", {1.2f, 0.5f, -10}, {5, 1, 2}, BodyKind::None, true);
    Step();
  }
  void MoveHoleOver() { hole->transform()->SetPosition({1.2f, 0.5f, 0}); }
};

TEST_F(ReleaseTest, DestroyingTheOtherObjectInEnterDoesNoHarm) {
  Log(hole)->onEnter = [](Collider* other) { Destroy(other->gameObject()); };
  std::vector<Ref<GameObject>> refs(obstacles.begin(), obstacles.end());
  MoveHoleOver();
  Step();
  for (auto& r : refs) EXPECT_FALSE(r);
  EXPECT_EQ(3, Log(hole)->Count("enter"));
  EXPECT_EQ(3, Log(hole)->Count("exit"));  // given while each obstacle was being destroyed
  Step(5);
  EXPECT_EQ("enter enter enter exit exit exit", Log(hole)->Kinds());
  EXPECT_EQ(1, physics.simulatedObjectCount());  // only the hole is left
}

TEST_F(ReleaseTest, SwitchingTheOtherToDynamicInEnterMakesItFallFromTheNextStep) {
  Log(hole)->onEnter = [](Collider* other) {
    Rigidbody* rb = other->attachedRigidbody();
    rb->SetKinematic(false);
    rb->SetUseGravity(true);
    rb->SetMass(20);
  };
  MoveHoleOver();
  Step();
  for (GameObject* o : obstacles) EXPECT_EQ(0.5f, o->transform()->position().y) << o->name;
  Step();
  for (GameObject* o : obstacles) EXPECT_LT(o->transform()->position().y, 0.5f) << o->name;
  // Dynamic now, they are still inside the trigger: the pairs go on, no second enter.
  EXPECT_EQ(3, Log(hole)->Count("enter"));
  EXPECT_EQ(3, Log(hole)->Count("stay"));
}

TEST_F(ReleaseTest, StayCallbackSettingVelocityEveryStepSteersTheBody) {
  // The pull-down zone: every stay step turns the obstacle dynamic and aims it at a point below.
  Log(hole)->onStay = [this](Collider* other) {
    Rigidbody* rb = other->attachedRigidbody();
    rb->SetKinematic(false);
    rb->SetUseGravity(true);
    rb->SetMass(20);
    Vector3 sink{hole->transform()->position().x, -10, hole->transform()->position().z};
    rb->SetVelocity((sink - other->transform()->position()) * 0.5f);
  };
  MoveHoleOver();
  Step(3);
  Rigidbody* rb = obstacles[0]->GetComponent<Rigidbody>();
  EXPECT_FALSE(rb->isKinematic());
  EXPECT_LT(obstacles[0]->transform()->position().y, 0.5f);
  EXPECT_GT(obstacles[0]->transform()->position().x, 0.0f);  // drawn toward the zone's middle
}

TEST_F(ReleaseTest, DeactivatingAnotherObstacleDuringEnterSkipsItsPendingEvents) {
  // The first obstacle's enter deactivates the others before their own enters are delivered.
  Log(hole)->onEnter = [this](Collider* other) {
    if (other->gameObject() == obstacles[0]) {
      obstacles[1]->SetActive(false);
      obstacles[2]->SetActive(false);
    }
  };
  MoveHoleOver();
  Step(3);
  // Pairs are delivered in a fixed order (obstacles were made first), so only the first enters;
  // the others leave before they were ever reported and give no exit either.
  EXPECT_EQ("enter stay stay", Log(hole)->Kinds());
  obstacles[1]->SetActive(true);
  Step();
  EXPECT_EQ(1, Log(hole)->Count("enter", "Obstacle1"));
}

TEST_F(ReleaseTest, TurningTheOtherIntoATriggerInEnterKeepsThePairAlive) {
  Log(hole)->onEnter = [](Collider* other) { static_cast<BoxCollider*>(other)->SetTrigger(true); };
  MoveHoleOver();
  Step(3);
  for (GameObject* o : obstacles) EXPECT_TRUE(o->GetComponent<BoxCollider>()->isTrigger());
  // Trigger against trigger is still a trigger pair with a rigid body on one side.
  EXPECT_EQ(3, Log(hole)->Count("enter"));
  EXPECT_EQ(6, Log(hole)->Count("stay"));
  EXPECT_EQ(0, Log(hole)->Count("exit"));
}

TEST_F(ReleaseTest, ReparentingInEnterKeepsTheWorldPosition) {
  GameObject* track = GameObject::Create("Piece");
  track->transform()->SetPosition({0, 0, 3});
  for (GameObject* o : obstacles) o->transform()->SetParent(track->transform());
  Step();
  Log(hole)->onEnter = [](Collider* other) {
    other->transform()->SetParent(nullptr);
    Rigidbody* rb = other->attachedRigidbody();
    rb->SetKinematic(false);
  };
  MoveHoleOver();
  Step();
  for (GameObject* o : obstacles) {
    EXPECT_EQ(nullptr, o->transform()->parent());
    EXPECT_NEAR(0.0f, o->transform()->position().z, 1e-5f);
  }
  track->transform()->SetPosition({0, 0, 50});  // no longer theirs to follow
  Step(5);
  for (GameObject* o : obstacles) EXPECT_NEAR(0.0f, o->transform()->position().z, 1e-4f);
}

TEST_F(PhysicsTest, ScoreTriggerDestroysWhatFallsInAfterAHalfSecond) {
  GameObject* score = MakeBox("Score", {0, -3, 0}, {6, 1, 6}, BodyKind::None, true);
  int points = 0;
  Log(score)->onEnter = [&](Collider* other) {
    if (!other->CompareTag("Obstacle")) return;
    ++points;
    Destroy(other->gameObject(), 0.5f);
  };
  std::vector<Ref<GameObject>> refs;
  for (int i = 0; i < 4; ++i) {
    GameObject* o = MakeBox("Obstacle", {-1.5f + i, 0, 0}, {0.8f, 0.8f, 0.8f}, BodyKind::Dynamic);
    o->tag = "Obstacle";
    refs.emplace_back(o);
  }
  Step(150);
  EXPECT_EQ(4, points);
  for (auto& r : refs) EXPECT_FALSE(r);
  EXPECT_EQ(4, Log(score)->Count("exit"));  // each left the trigger, by falling or by going
}

}  // namespace
}  // namespace qb::test
