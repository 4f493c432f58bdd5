// The frame stages walk only the components whose class overrides them. What must not change
// for game code: every override is called, however the class gets it, in attach order, and the
// lists follow components that come and go.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>
#include <thread>

#include "EngineFixture.h"

namespace qb::enginetest {
namespace {

class Silent : public Component {};

class LateOnly : public Component {
 public:
  explicit LateOnly(Journal* j) : journal(j) {}
  void LateUpdate() override { journal->Add(gameObject()->name, "LateUpdate"); }
  Journal* journal;
};

// Gets its stages from Probe, a class between it and Component.
class ProbeChild : public Probe {
 public:
  using Probe::Probe;
};

// An overload next to the override: `&T::Update` names a set, which must still count as overridden.
class Overloaded : public Component {
 public:
  explicit Overloaded(Journal* j) : journal(j) {}
  void Update() override { journal->Add(gameObject()->name, "Update"); }
  void Update(int times) {
    for (int i = 0; i < times; ++i) Update();
  }
  Journal* journal;
};

// The override is private: the engine still reaches it through Component.
class PrivateFixed : public Component {
 public:
  explicit PrivateFixed(Journal* j) : journal(j) {}
  Journal* journal;

 private:
  void FixedUpdate() override { journal->Add(gameObject()->name, "FixedUpdate"); }
};

static_assert(StagesOf<Silent>() == 0);
static_assert(StagesOf<LateOnly>() == kStageLateUpdate);
static_assert(StagesOf<Probe>() == kAllStages);
static_assert(StagesOf<ProbeChild>() == kAllStages);
static_assert(StagesOf<Overloaded>() & kStageUpdate);
static_assert(StagesOf<PrivateFixed>() & kStageFixedUpdate);

// Contacts: any one of the four callbacks counts; a class with none is left out of deliveries.
class StayOnly : public Component {
  void OnTriggerStay(Collider*) override {}
};
class CollisionChild : public StayOnly {
  void OnCollisionEnter(const Collision&) override {}
};
static_assert(StagesOf<StayOnly>() == kStageContacts);
static_assert(StagesOf<CollisionChild>() == kStageContacts);
static_assert(!(StagesOf<Probe>() & kStageContacts));
static_assert(!(StagesOf<Silent>() & kStageContacts));

class StagesTest : public EngineTest {};

TEST_F(StagesTest, EveryOverrideIsCalledInAttachOrderWhateverTheClass) {
  GameObject::Create("silent")->AddComponent<Silent>();
  GameObject::Create("late")->AddComponent<LateOnly>(&journal);
  GameObject::Create("child")->AddComponent<ProbeChild>(&journal);
  GameObject::Create("overloaded")->AddComponent<Overloaded>(&journal);
  GameObject::Create("fixed")->AddComponent<PrivateFixed>(&journal);
  MakeProbe("probe");
  Frames(1);
  journal.Clear();
  Frames(1);
  EXPECT_EQ(journal.lines(),
            (std::vector<std::string>{"2 child FixedUpdate", "2 fixed FixedUpdate", "2 probe FixedUpdate",
                                      "2 child Update", "2 overloaded Update", "2 probe Update", "2 late LateUpdate",
                                      "2 child LateUpdate", "2 probe LateUpdate"}));
}

TEST_F(StagesTest, ListsFollowComponentsThatComeAndGo) {
  Probe* first = MakeProbe("first");
  Probe* second = MakeProbe("second");
  GameObject* doomed = GameObject::Create("doomed");
  doomed->AddComponent<Silent>();
  doomed->AddComponent<LateOnly>(&journal);
  // Mid-frame: one object goes at the frame's end, a new one joins from the next stage on.
  second->onUpdate = [&](Probe& p) {
    if (Time::frameCount() != 2) return;
    Destroy(first->gameObject());
    Destroy(doomed);
    MakeProbe("late-comer");
  };
  Frames(3);
  EXPECT_EQ(journal.Of("first"),
            (std::vector<std::string>{"0 Awake", "0 OnEnable", "1 Start", "1 FixedUpdate", "1 Update", "1 LateUpdate",
                                      "2 FixedUpdate", "2 Update", "2 LateUpdate", "2 OnDisable", "2 OnDestroy"}));
  EXPECT_EQ(journal.Of("doomed"), (std::vector<std::string>{"1 LateUpdate", "2 LateUpdate"}));
  // Joins after the update stage it was made in: no LateUpdate before its Start.
  EXPECT_EQ(journal.Of("late-comer"), (std::vector<std::string>{"2 Awake", "2 OnEnable", "3 Start", "3 FixedUpdate",
                                                                "3 Update", "3 LateUpdate"}));
  EXPECT_EQ(journal.Count("second", "Update"), 3);
}

// Destroys leave empty slots in the walks that are squeezed out later: across many frames of
// scattered destroys, the survivors keep updating in creation order, the dead never update, and
// the world's object list stays exact.
TEST_F(StagesTest, ScatteredDestroysKeepTheWalksInOrder) {
  std::vector<Probe*> probes;
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) {
    names.push_back(std::string("p").append(std::to_string(i)));
    probes.push_back(MakeProbe(names.back()));
  }
  std::vector<bool> alive(probes.size(), true);
  Frames(1);
  // Frame by frame: every 7th, then every 5th, then every 3rd of those still alive, and then a
  // few made again.
  for (int step : {7, 5, 3}) {
    int seen = 0;
    for (std::size_t i = 0; i < probes.size(); ++i) {
      if (!alive[i] || ++seen % step) continue;
      Destroy(probes[i]->gameObject());
      alive[i] = false;
    }
    Frames(1);
  }
  for (int i = 0; i < 3; ++i) {
    names.push_back(std::string("again").append(std::to_string(i)));
    probes.push_back(MakeProbe(names.back()));
    alive.push_back(true);
  }
  Frames(1);
  journal.Clear();
  Frames(1);
  std::vector<std::string> expected, updated, objects;
  for (std::size_t i = 0; i < probes.size(); ++i)
    if (alive[i]) expected.push_back(names[i]);
  for (std::string_view line : journal.lines()) {
    if (!line.ends_with(" Update")) continue;
    line.remove_prefix(line.find(' ') + 1);
    updated.emplace_back(line.substr(0, line.rfind(' ')));
  }
  EXPECT_EQ(updated, expected);
  for (GameObject* go : engine.world().Objects()) objects.push_back(go->name);
  EXPECT_EQ(objects, expected);
  EXPECT_EQ(engine.world().ComponentCount(), expected.size());
  EXPECT_EQ(engine.world().StageWalkSize(kStageUpdate), expected.size());
}

// The walks skip objects out of play without reading them, so the skip must follow every change
// at once: a grandchild stops and resumes with its grandparent, and one switched back on by an
// earlier component during a walk is updated later in that same walk.
TEST_F(StagesTest, WalksFollowActivationWithinTheFrame) {
  Probe* switcher = MakeProbe("switcher");
  GameObject* root = GameObject::Create("root");
  GameObject* middle = GameObject::Create("middle", root->transform());
  Probe* leaf = MakeProbe("leaf", middle->transform());
  switcher->onUpdate = [&](Probe&) {
    if (Time::frameCount() == 2) root->SetActive(false);
    if (Time::frameCount() == 4) root->SetActive(true);
  };
  Frames(5);
  EXPECT_EQ(journal.Of("leaf"),
            (std::vector<std::string>{"0 Awake", "0 OnEnable", "1 Start", "1 FixedUpdate", "1 Update", "1 LateUpdate",
                                      "2 FixedUpdate", "2 OnDisable", "4 OnEnable", "4 Update", "4 LateUpdate",
                                      "5 FixedUpdate", "5 Update", "5 LateUpdate"}));
  (void)leaf;
}

// Writes its number into a shared list at every Update.
class Counted : public Component {
 public:
  Counted(std::vector<int>* log, int id) : log_(log), id_(id) {}
  void Update() override { log_->push_back(id_); }

 private:
  std::vector<int>* log_;
  int id_;
};

// A long track is mostly switched off: the walk steps over what waits, and still calls every
// component in play once, in attach order, as objects go off and on, are destroyed and the list
// is squeezed, across many words of its bookkeeping.
TEST_F(StagesTest, AWalkOverAMostlySwitchedOffWorldCallsExactlyWhatIsInPlay) {
  constexpr int kCount = 300;
  std::vector<int> log;
  std::vector<GameObject*> objects;
  for (int i = 0; i < kCount; ++i) {
    objects.push_back(GameObject::Create("n" + std::to_string(i)));
    objects.back()->AddComponent<Counted>(&log, i);
  }
  std::vector<bool> gone(kCount, false);
  auto expect = [&](const char* when) {
    std::vector<int> want;
    for (int i = 0; i < kCount; ++i)
      if (!gone[static_cast<std::size_t>(i)] && objects[static_cast<std::size_t>(i)]->activeInHierarchy())
        want.push_back(i);
    log.clear();
    Frames(1);
    EXPECT_EQ(log, want) << when;
  };
  expect("all on");
  for (int i = 0; i < kCount; ++i)
    if (i % 7 != 0 && i != 63 && i != 64 && i != kCount - 1) objects[static_cast<std::size_t>(i)]->SetActive(false);
  expect("most off");
  for (int i = 0; i < kCount; i += 5) {
    Destroy(objects[static_cast<std::size_t>(i)]);
    gone[static_cast<std::size_t>(i)] = true;
  }
  Frames(1);  // destroyed at its end: a few holes, not yet squeezed out
  expect("some destroyed");
  for (int i = 1; i < kCount; i += 3)
    if (!gone[static_cast<std::size_t>(i)]) {
      Destroy(objects[static_cast<std::size_t>(i)]);
      gone[static_cast<std::size_t>(i)] = true;
    }
  Frames(1);  // over a quarter of the list now: squeezed
  expect("squeezed");
  for (int i = 0; i < kCount; ++i)
    if (!gone[static_cast<std::size_t>(i)] && i % 2 == 0) objects[static_cast<std::size_t>(i)]->SetActive(true);
  expect("some back on");
  objects[kCount - 1]->AddComponent<Counted>(&log, kCount);  // a latecomer joins at the end
  log.clear();
  Frames(2);
  EXPECT_EQ(log.back(), kCount);
}

// Stage timing is off unless asked, and when on it puts a stage's time in that stage's slot.
TEST_F(StagesTest, StageTimesLandInTheirStage) {
  Probe* slow = MakeProbe("slow");
  slow->onUpdate = [](Probe&) { std::this_thread::sleep_for(std::chrono::milliseconds(3)); };
  slow->onLateUpdate = [](Probe&) { std::this_thread::sleep_for(std::chrono::milliseconds(2)); };
  Frames(1);
  EXPECT_EQ(engine.lastStageTimes().total, 0);
  EXPECT_EQ(engine.lastStageTimes().update, 0);
  engine.SetStageTiming(true);
  Frames(1);
  const Engine::StageTimes& t = engine.lastStageTimes();
  EXPECT_GE(t.update, 0.003);
  EXPECT_GE(t.lateUpdate, 0.002);
  EXPECT_EQ(t.steps, 1);
  EXPECT_GE(t.total, t.update + t.lateUpdate);
}

// activeInHierarchy is a kept flag, not a climb of the tree: every way an ancestor's state or
// the tree's shape changes must reach the whole subtree, grandchildren included.
TEST_F(StagesTest, ActiveInHierarchyFollowsAncestorsAndReparenting) {
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b", a->transform());
  GameObject* c = GameObject::Create("c", b->transform());
  GameObject* other = GameObject::Create("other");
  auto seen = [&] {
    return std::vector<bool>{a->activeInHierarchy(), b->activeInHierarchy(), c->activeInHierarchy(),
                             other->activeInHierarchy()};
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<bool> expected;  // a, b, c, other
  };
  const std::vector<Step> steps = {
      {"root off", [&] { a->SetActive(false); }, {false, false, false, true}},
      {"middle off under an inactive root", [&] { b->SetActive(false); }, {false, false, false, true}},
      {"root on, middle still off", [&] { a->SetActive(true); }, {true, false, false, true}},
      {"grandchild moved to an active root",
       [&] { c->transform()->SetParent(other->transform()); },
       {true, false, true, true}},
      {"new parent off", [&] { other->SetActive(false); }, {true, false, false, false}},
      {"grandchild detached", [&] { c->transform()->SetParent(nullptr); }, {true, false, true, false}},
      {"subtree put under an inactive object",
       [&] {
         b->SetActive(true);
         a->transform()->SetParent(other->transform());
       },
       {false, false, true, false}},
      {"its new ancestor on", [&] { other->SetActive(true); }, {true, true, true, true}},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(seen(), step.expected) << step.what;
  }
}

}  // namespace
}  // namespace qb::enginetest
