// Scenes: loading replaces everything but the objects kept across loads, at the start of the
// next frame.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "EngineFixture.h"
#include "platform/engine/Scene.h"
#include "platform/log/Log.h"

namespace qb::enginetest {
namespace {

// Target for a delayed call made by name. A ring is journaled under the owner's object name, so a
// test can tell whether the call outlived its object.
class Bell : public Component {
 public:
  explicit Bell(Journal* j) : j_(j) {}
  void Ring() { j_->Add(gameObject()->name, "Ring"); }

 private:
  Journal* j_;
};
// Ties the string "Ring" to the member function, which is what lets Invoke("Ring", ...) below find
// it. The two spellings must agree.
const InvokeTable<Bell> kBellCalls{{"Ring", &Bell::Ring}};

class SceneTest : public EngineTest {
 protected:
  void SetUp() override {
    // Builders are registered by name for the whole run; each test binds them to its journal.
    SceneManager::Register("SceneTest.Menu", [this] {
      Probe* menu = MakeProbe("menu");
      MakeProbe("menu child", menu->transform());
      menu->StartCoroutine(EveryFrame(&journal, "menu", "tick"));
      // Due half a second after the build, so a test that drops the menu within a few 0.02 s
      // frames destroys it with this call still pending.
      menu->gameObject()->AddComponent<Bell>(&journal)->Invoke("Ring", 0.5f);
    });
    SceneManager::Register("SceneTest.Play", [this] { MakeProbe("player"); });

    keeper = MakeProbe("keeper");
    keeperChild = MakeProbe("keeper child", keeper->transform());
    DontDestroyOnLoad(keeperChild->gameObject());  // keeps the whole tree it belongs to
    keeper->StartCoroutine(EveryFrame(&journal, "keeper", "tick"));
    // Belongs to no scene and is not marked as kept, so the first successful load destroys it and
    // leaves this pointer dangling. After a load, tests ask a Ref or the journal instead.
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
  // The menu was built in frame 1 and destroyed at the start of frame 4, so its routine ticked
  // only in frames 2 and 3, and the 40 frames since added nothing.
  EXPECT_EQ(2, journal.Count("menu", "tick")) << "the destroyed scene's routines are gone";
  // 0.5 s is 25 frames of 0.02 s. The menu lived for three, and the 40 frames run since would have
  // carried the call well past its due time.
  EXPECT_EQ(0, journal.Count("menu", "Ring")) << "and so are its delayed calls";
  // 1 + 2 + 1 + 40 = 44 frames since SetUp, with one tick in each, both load frames included.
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
  // Everything falls in frame 3, the one after the two already run. The old player's OnDisable and
  // OnDestroy come before the new one's Awake, so the old object is gone before the builder makes
  // its successor, which still gets a full set of stages in that frame.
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
  // The operation is passed by value, so the routine holds its own share of it across frames. It
  // runs on the keeper because a routine on an object the load destroys would end before it could
  // report.
  keeper->StartCoroutine(waiter(&journal, op));
  Frames(1);
  EXPECT_TRUE(op->isDone);
  EXPECT_FLOAT_EQ(1.0f, op->progress);
  EXPECT_EQ("SceneTest.Menu", SceneManager::GetActiveScene().name);
  // The leading 1 is the frame: the routine resumes in the same frame that builds the scene, once
  // the menu exists.
  EXPECT_TRUE(journal.Has("1 waiter sees the menu"));
}

TEST_F(SceneTest, UnknownSceneIsLoggedAndChangesNothing) {
  LogCapture log;
  SceneManager::LoadScene("SceneTest.Play");
  Frames(1);
  SceneManager::LoadScene("SceneTest.Nowhere");
  // An operation comes back even for an unknown name, and it reads as done after the next frame,
  // so code waiting on isDone is released.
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
    // Asks only in frame 2. The keeper survives the load and goes on updating, so without the
    // check it would ask again in every frame.
    if (Time::frameCount() == 2) SceneManager::LoadScene("SceneTest.Play");
  };
  Frames(2);
  EXPECT_EQ(nullptr, GameObject::Find("player"));
  EXPECT_EQ(0, journal.Count("loose", "OnDestroy"));
  Frames(1);
  EXPECT_NE(nullptr, GameObject::Find("player"));
  EXPECT_EQ(3, journal.FirstFrame("loose", "OnDestroy"));
}

// A preparation that holds until the test lets it go, counting its runs.
struct Gate {
  std::mutex m;
  std::condition_variable cv;
  // Guarded by m. Nothing closes the gate again, so a second Run would not block; it would show up
  // in runs instead.
  bool open = false;
  std::atomic<bool> entered{false}, finished{false};
  std::atomic<int> runs{0};
  void Run() {
    ++runs;
    entered = true;
    std::unique_lock<std::mutex> hold(m);
    // The predicate covers both a spurious wake-up and an Open that came before the wait, whose
    // notification would otherwise be missed.
    cv.wait(hold, [this] { return open; });
    finished = true;
  }
  void Open() {
    {
      std::lock_guard<std::mutex> hold(m);
      open = true;
    }
    cv.notify_all();
  }
};

bool WaitFor(const std::atomic<bool>& flag) {
  // Up to 2000 naps of 5 ms, about 10 s: a worker that never starts fails the caller's assertion
  // instead of hanging the run.
  for (int i = 0; i < 2000 && !flag; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return flag;
}

// Runs `load` while another thread opens `gate` a moment after it began: a load that must wait
// for the preparation the gate holds.
template <typename F>
void OpenWhile(Gate& gate, F&& load) {
  // The load blocks the calling thread until the gate opens, so the opening has to come from
  // another thread.
  std::thread opener([&gate] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gate.Open();
  });
  load();
  // A std::thread destroyed while still joinable ends the program.
  opener.join();
}

TEST_F(SceneTest, PreparationRunsOnAWorkerAndTheLoadWaitsForIt) {
  static Gate gate;  // the preparation lives for the process, as its content does
  bool builtAfterPreparation = false;
  // The builder samples finished at the moment it runs, so a build that did not wait would record
  // false.
  SceneManager::Register(
      "SceneTest.Prepared", [&] { builtAfterPreparation = gate.finished; }, [] { gate.Run(); });
  EXPECT_FALSE(SceneManager::Prepared("SceneTest.Prepared")) << "nothing runs before it is asked for";
  SceneManager::Prepare("SceneTest.Prepared");
  ASSERT_TRUE(WaitFor(gate.entered));
  // It holds, yet frames go on.
  Frames(3);
  EXPECT_FALSE(SceneManager::Prepared("SceneTest.Prepared"));
  EXPECT_NE(nullptr, GameObject::Find("keeper"));
  OpenWhile(gate, [&] {
    SceneManager::LoadSceneAsync("SceneTest.Prepared");
    Frames(1);
  });
  EXPECT_EQ("SceneTest.Prepared", SceneManager::GetActiveScene().name);
  EXPECT_TRUE(builtAfterPreparation) << "the build ran before its preparation had finished";
  EXPECT_TRUE(SceneManager::Prepared("SceneTest.Prepared"));
  // Once per process: asked again, or registered again (as tests do), it does not run again.
  SceneManager::Prepare("SceneTest.Prepared");
  // Passes a working preparation again, so that a second run would be counted in runs. The gate is
  // already open, so such a run would fail the last check rather than hang.
  SceneManager::Register("SceneTest.Prepared", [] {}, [] { gate.Run(); });
  SceneManager::Prepare("SceneTest.Prepared");
  SceneManager::LoadScene("SceneTest.Prepared");
  Frames(1);
  EXPECT_EQ(1, gate.runs.load());
}

TEST_F(SceneTest, MoreOfAPreparationAskedForLaterRunsAtOnceAndTheLoadWaitsForItToo) {
  static Gate first, more;
  bool builtAfterBoth = false;
  SceneManager::Register(
      "SceneTest.PreparedMore", [&] { builtAfterBoth = first.finished && more.finished; }, [] { first.Run(); });
  SceneManager::Prepare("SceneTest.PreparedMore");
  SceneManager::PrepareMore("SceneTest.PreparedMore", [] { more.Run(); });
  // The first gate is still closed here. Were the parts run one after another, the second would
  // not be entered and this wait would time out.
  ASSERT_TRUE(WaitFor(more.entered)) << "it runs beside the first part, not after it";
  ASSERT_TRUE(WaitFor(first.entered));
  first.Open();
  Frames(2);
  EXPECT_FALSE(SceneManager::Prepared("SceneTest.PreparedMore")) << "a part still runs";
  OpenWhile(more, [&] {
    SceneManager::LoadSceneAsync("SceneTest.PreparedMore");
    Frames(1);
  });
  EXPECT_EQ("SceneTest.PreparedMore", SceneManager::GetActiveScene().name);
  EXPECT_TRUE(builtAfterBoth) << "the build ran before every part of its preparation had finished";
  EXPECT_TRUE(SceneManager::Prepared("SceneTest.PreparedMore"));
  EXPECT_EQ(1, more.runs.load());
  // An unknown scene, or no work: nothing runs.
  static std::atomic<int> stray{0};
  SceneManager::PrepareMore("SceneTest.Nowhere", [] { ++stray; });
  SceneManager::PrepareMore("SceneTest.PreparedMore", nullptr);
  Frames(1);
  EXPECT_EQ(0, stray.load());
}

TEST_F(SceneTest, PreparationNotAskedForNeverRuns) {
  static std::atomic<int> runs{0};
  int builds = 0;
  SceneManager::Register("SceneTest.Unprepared", [&] { ++builds; }, [] { ++runs; });
  // Loading does not start the preparation by itself: the builder runs without it, and Prepared
  // stays false even after the load.
  SceneManager::LoadScene("SceneTest.Unprepared");
  Frames(1);
  EXPECT_EQ(1, builds) << "the build makes its own content";
  EXPECT_EQ(0, runs.load());
  EXPECT_FALSE(SceneManager::Prepared("SceneTest.Unprepared"));
  SceneManager::Prepare("SceneTest.Nowhere");  // an unknown name: nothing
  EXPECT_FALSE(SceneManager::Prepared("SceneTest.Nowhere"));
}

}  // namespace
}  // namespace qb::enginetest
