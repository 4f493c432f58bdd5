// Scenes: loading replaces everything but the objects kept across loads, at the start of the
// next frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/engine/Scene.h"
#include "platform/log/Log.h"

namespace qb::enginetest {
namespace {

class Bell : public Component {
 public:
  explicit Bell(Journal* j) : j_(j) {}
  void Ring() { j_->Add(gameObject()->name, "Ring"); }

 private:
  Journal* j_;
};
const InvokeTable<Bell> kBellCalls{{"Ring", &Bell::Ring}};

class SceneTest : public EngineTest {
 protected:
  void SetUp() override {
    // Builders are registered by name for the whole run; each test binds them to its journal.
    SceneManager::Register("SceneTest.Menu", [this] {
      Probe* menu = MakeProbe("menu");
      MakeProbe("menu child", menu->transform());
      menu->StartCoroutine(EveryFrame(&journal, "menu", "tick"));
      menu->gameObject()->AddComponent<Bell>(&journal)->Invoke("Ring", 0.5f);
    });
    SceneManager::Register("SceneTest.Play", [this] { MakeProbe("player"); });

    keeper = MakeProbe("keeper");
    keeperChild = MakeProbe("keeper child", keeper->transform());
    DontDestroyOnLoad(keeperChild->gameObject());  // keeps the whole tree it belongs to
    keeper->StartCoroutine(EveryFrame(&journal, "keeper", "tick"));
    loose = MakeProbe("loose");
  }

  Probe* keeper = nullptr;
  Probe* keeperChild = nullptr;
  Probe* loose = nullptr;
};

TEST_F(SceneTest, LoadReplacesEverythingButKeptObjectsAtTheNextFrame) {
  Ref<Probe> looseRef(loose);
  SceneManager::LoadScene("SceneTest.Menu");
  EXPECT_EQ("", SceneManager::GetActiveScene().name) << "nothing happens before the next frame";
  EXPECT_EQ(nullptr, GameObject::Find("menu"));
  EXPECT_TRUE(looseRef);
  Frames(1);
  EXPECT_EQ("SceneTest.Menu", SceneManager::GetActiveScene().name);
  EXPECT_FALSE(looseRef) << "an object made outside any scene is not kept either";
  Ref<GameObject> menu(GameObject::Find("menu"));
  Ref<GameObject> menuChild(GameObject::Find("menu child"));
  ASSERT_TRUE(menu);
  EXPECT_EQ(1, journal.Count("menu", "Start"));
  EXPECT_EQ(1, journal.Count("menu", "Update")) << "a loaded scene starts and updates in the load frame";
  Frames(2);

  SceneManager::LoadScene("SceneTest.Play");
  Frames(1);
  EXPECT_EQ("SceneTest.Play", SceneManager::GetActiveScene().name);
  EXPECT_FALSE(menu);
  EXPECT_FALSE(menuChild);
  EXPECT_EQ(1, journal.Count("menu", "OnDestroy"));
  EXPECT_EQ(1, journal.Count("menu child", "OnDestroy"));
  EXPECT_EQ(1, journal.Count("loose", "OnDestroy"));
  EXPECT_TRUE(keeper->gameObject());
  EXPECT_EQ(0, journal.Count("keeper", "OnDestroy"));
  EXPECT_EQ(0, journal.Count("keeper child", "OnDestroy"));
  EXPECT_NE(nullptr, GameObject::Find("player"));

  Frames(40);
  EXPECT_EQ(2, journal.Count("menu", "tick")) << "the destroyed scene's routines are gone";
  EXPECT_EQ(0, journal.Count("menu", "Ring")) << "and so are its delayed calls";
  EXPECT_EQ(44, journal.Count("keeper", "tick")) << "a kept object's routine goes on through loads";
  EXPECT_EQ(44, journal.Count("keeper child", "Update"));
  EXPECT_EQ(1, journal.Count("keeper", "Start"));
}

TEST_F(SceneTest, ReloadingTheActiveSceneMakesItsObjectsAfresh) {
  SceneManager::LoadScene("SceneTest.Play");
  Frames(2);
  Ref<GameObject> first(GameObject::Find("player"));
  ASSERT_TRUE(first);
  journal.Clear();

  SceneManager::LoadScene(SceneManager::GetActiveScene().name);
  Frames(1);
  EXPECT_FALSE(first);
  GameObject* second = GameObject::Find("player");
  ASSERT_NE(nullptr, second);
  EXPECT_EQ((std::vector<std::string>{"3 OnDisable", "3 OnDestroy", "3 Awake", "3 OnEnable", "3 Start", "3 FixedUpdate",
                                      "3 Update", "3 LateUpdate"}),
            journal.Of("player"));
  EXPECT_EQ(3u, GameObject::FindGameObjectsWithTag("Untagged").size()) << "one player, the keeper and its child";
  EXPECT_EQ("SceneTest.Play", SceneManager::GetActiveScene().name);
}

TEST_F(SceneTest, AsyncLoadIsDoneOnceTheSceneIsBuilt) {
  std::shared_ptr<AsyncOperation> op = SceneManager::LoadSceneAsync("SceneTest.Menu");
  ASSERT_TRUE(op);
  EXPECT_FALSE(op->isDone);
  EXPECT_LT(op->progress, 1.0f);
  // A kept object's routine waits for it, as a loading screen does.
  auto waiter = [](Journal* j, std::shared_ptr<AsyncOperation> op) -> Routine {
    auto loaded = [op] { return op->isDone; };  // named: see Routine.h on g++ 12
    co_await WaitUntil(loaded);
    j->Add("waiter", GameObject::Find("menu") ? "sees the menu" : "sees no menu");
  };
  keeper->StartCoroutine(waiter(&journal, op));
  Frames(1);
  EXPECT_TRUE(op->isDone);
  EXPECT_FLOAT_EQ(1.0f, op->progress);
  EXPECT_EQ("SceneTest.Menu", SceneManager::GetActiveScene().name);
  EXPECT_TRUE(journal.Has("1 waiter sees the menu"));
}

TEST_F(SceneTest, UnknownSceneIsLoggedAndChangesNothing) {
  LogCapture log;
  SceneManager::LoadScene("SceneTest.Play");
  Frames(1);
  SceneManager::LoadScene("SceneTest.Nowhere");
  auto op = SceneManager::LoadSceneAsync("SceneTest.Nowhere");
  Frames(1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "SceneTest.Nowhere"));
  EXPECT_TRUE(op->isDone) << "nobody waits forever on a scene that does not exist";
  EXPECT_EQ("SceneTest.Play", SceneManager::GetActiveScene().name);
  EXPECT_NE(nullptr, GameObject::Find("player"));
  EXPECT_FALSE(SceneManager::Has("SceneTest.Nowhere"));
  EXPECT_TRUE(SceneManager::Has("SceneTest.Menu"));
}

TEST_F(SceneTest, LastLoadAskedForInAFrameWins) {
  SceneManager::LoadScene("SceneTest.Menu");
  SceneManager::LoadScene("SceneTest.Play");
  Frames(1);
  EXPECT_EQ("SceneTest.Play", SceneManager::GetActiveScene().name);
  EXPECT_EQ(nullptr, GameObject::Find("menu"));
}

TEST_F(SceneTest, LoadAskedForFromInsideAFrameHappensAtTheNextOne) {
  keeper->onUpdate = [](Probe&) {
    if (Time::frameCount() == 2) SceneManager::LoadScene("SceneTest.Play");
  };
  Frames(2);
  EXPECT_EQ(nullptr, GameObject::Find("player"));
  EXPECT_EQ(0, journal.Count("loose", "OnDestroy"));
  Frames(1);
  EXPECT_NE(nullptr, GameObject::Find("player"));
  EXPECT_EQ(3, journal.FirstFrame("loose", "OnDestroy"));
}

}  // namespace
}  // namespace qb::enginetest
