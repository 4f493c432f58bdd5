/*
 * Runs one component through a bare engine, without the shared fixture, to check its first
 * callbacks, a timed routine and deferred destruction, with a plain list of strings recording the
 * order.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

using namespace qb;

namespace {
struct Counter : Component {
  std::vector<std::string>* log;
  explicit Counter(std::vector<std::string>* l) : log(l) {}
  void Awake() override { log->push_back("Awake"); }
  void OnEnable() override { log->push_back("OnEnable"); }
  void Start() override {
    log->push_back("Start");
    StartCoroutine("r", Run());
  }
  void Update() override { log->push_back("Update"); }
  Routine Run() {
    log->push_back("r0");
    co_await WaitForSeconds(0.5f);
    log->push_back("r1");
  }
};
}  // namespace

TEST(EngineSmoke, LifecycleAndRoutine) {
  Engine engine;
  std::vector<std::string> log;
  auto* go = GameObject::Create("a");
  go->AddComponent<Counter>(&log);
  engine.RunFrames(1);
  // "r0" sits between Start and Update because StartCoroutine runs the body at once, up to its
  // first co_await.
  EXPECT_EQ((std::vector<std::string>{"Awake", "OnEnable", "Start", "r0", "Update"}), log);
  engine.RunFrames(30);
  EXPECT_NE(std::find(log.begin(), log.end(), "r1"), log.end());
  Ref<GameObject> ref(go);
  Destroy(go);
  // Destroy only marks the object; it stays alive until the next frame has run.
  EXPECT_TRUE(ref);
  engine.RunFrames(1);
  EXPECT_FALSE(ref);
}
