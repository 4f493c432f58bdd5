// Component lifecycle: which callbacks come, in which frame and in which order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/engine/Application.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Template.h"

namespace qb::enginetest {
namespace {

using Lines = std::vector<std::string>;

// Writes the engine's own stages into the journal, so component callbacks can be placed
// between them.
class StageRecorder : public EngineSystem {
 public:
  // Keeps the pointer without owning it; the journal has to outlive the recorder.
  explicit StageRecorder(Journal* j) : j_(j) {}
  void OnInput() override { j_->Add("system", "OnInput"); }
  void BeforeFixedSteps() override { j_->Add("system", "BeforeFixedSteps"); }
  void PhysicsStep(float dt) override { j_->Add("system", "PhysicsStep"); }
  void AfterLateUpdate() override { j_->Add("system", "AfterLateUpdate"); }
  void Render() override { j_->Add("system", "Render"); }
  void OnSceneLoaded() override { j_->Add("system", "OnSceneLoaded"); }

 private:
  Journal* j_;
};

// A probe with a delayed call that re-arms itself, so each frame has one.
class Ticker : public Probe {
 public:
  using Probe::Probe;
  // A zero delay asked for from inside a delayed call comes due in the next frame, not in the same
  // stage again; otherwise this would never let the frame finish.
  void Tick() {
    journal().Add(who(), "delayed call");
    Invoke("Tick", 0);
  }
};
const InvokeTable<Ticker> kTickerCalls{{"Tick", &Ticker::Tick}};

// Has no end of its own and stops only with its object. Started from Start, it writes its first
// line at once and then alternates: the end of frame 1, then the next-frame stage and the end of
// frame 2, and so on.
Routine FrameCycle(Journal* j, std::string who) {
  j->Add(who, "routine begins");
  for (;;) {
    co_await WaitForEndOfFrame();
    j->Add(who, "end of frame");
    co_await NextFrame();
    j->Add(who, "next frame");
  }
}

class LifecycleTest : public EngineTest {};

// A journal line of one object without its name.
std::string At(std::uint64_t frame, std::string_view what) { return std::to_string(frame) + " " + std::string(what); }

class SelfDisabling : public Probe {
 public:
  using Probe::Probe;
  // The base call comes first so that Awake still reaches the journal. Disabling here, before
  // OnEnable is due, means that OnEnable is not called at all.
  void Awake() override {
    Probe::Awake();
    SetEnabled(false);
  }
};

// Checks the whole journal line by line, so an extra, missing or misplaced callback fails it.
// Lines made before the first frame carry frame number 0.
TEST_F(LifecycleTest, FollowsTheDocumentedFrameOrder) {
  StageRecorder stages(&journal);
  engine.AddSystem(&stages);
  GameObject* go = GameObject::Create("a");
  Ticker* t = go->AddComponent<Ticker>(&journal);
  t->onStart = [](Probe& p) {
    p.StartCoroutine(FrameCycle(&p.journal(), p.who()));
    p.Invoke("Tick", 0);
  };
  // Destroy only marks the object: the rest of frame 3, including its delayed call and its
  // end-of-frame routine, still runs before OnDisable and OnDestroy.
  t->onUpdate = [](Probe& p) {
    if (Time::frameCount() == 3) Destroy(p.gameObject());
  };
  SceneManager::Register("LifecycleTest.Order", [this] { MakeProbe("s"); });

  Frames(4);
  // Asked for between frames 4 and 5. The builder does not run here but at the very start of frame
  // 5, ahead of OnInput.
  SceneManager::LoadScene("LifecycleTest.Order");
  Frames(1);
  // The recorder lives on this function's stack, so the engine must let go of it before the
  // function returns.
  engine.RemoveSystem(&stages);

  const Lines expected = {"0 a Awake", "0 a OnEnable",
                          // frame 1: Start before the physics steps; the routine runs at once up to its wait
                          "1 system OnInput", "1 a Start", "1 a routine begins", "1 system BeforeFixedSteps",
                          "1 a FixedUpdate", "1 system PhysicsStep", "1 a Update", "1 a delayed call", "1 a LateUpdate",
                          "1 system AfterLateUpdate", "1 system Render", "1 a end of frame",
                          // frame 2: routines resume after Update and before delayed calls
                          "2 system OnInput", "2 system BeforeFixedSteps", "2 a FixedUpdate", "2 system PhysicsStep",
                          "2 a Update", "2 a next frame", "2 a delayed call", "2 a LateUpdate",
                          "2 system AfterLateUpdate", "2 system Render", "2 a end of frame",
                          // frame 3: destroyed from Update, removed after the end-of-frame routines
                          "3 system OnInput", "3 system BeforeFixedSteps", "3 a FixedUpdate", "3 system PhysicsStep",
                          "3 a Update", "3 a next frame", "3 a delayed call", "3 a LateUpdate",
                          "3 system AfterLateUpdate", "3 system Render", "3 a end of frame", "3 a OnDisable",
                          "3 a OnDestroy",
                          // frame 4: nothing of it is left
                          "4 system OnInput", "4 system BeforeFixedSteps", "4 system PhysicsStep",
                          "4 system AfterLateUpdate", "4 system Render",
                          // frame 5: the scene load comes first, its objects start in the same frame
                          "5 s Awake", "5 s OnEnable", "5 system OnSceneLoaded", "5 system OnInput", "5 s Start",
                          "5 system BeforeFixedSteps", "5 s FixedUpdate", "5 system PhysicsStep", "5 s Update",
                          "5 s LateUpdate", "5 system AfterLateUpdate", "5 system Render"};
  EXPECT_EQ(expected, journal.lines());
}

// Making an object from any stage of a frame: Awake and OnEnable at once, the rest next frame.
struct MidFrameCase {
  const char* stage;
  // Arranges for "late" to be made during frame `when`, which is the next frame.
  void (*arrange)(Probe& spawner, Journal* j, std::uint64_t when);
};

void MakeLate(Journal* j) { GameObject::Create("late")->AddComponent<Probe>(j); }

// Needs no frame number: started between two frames, it runs at once up to its wait and is resumed
// in the very next frame, either at the routine stage or at the end of the frame.
Routine MakeLateAfter(Journal* j, bool endOfFrame) {
  if (endOfFrame) {
    co_await WaitForEndOfFrame();
  } else {
    co_await NextFrame();
  }
  MakeLate(j);
}

// The hooks run in every frame, so they compare the frame number to make "late" just once. The
// routine cases resume only once and ignore that number.
const MidFrameCase kMidFrameCases[] = {
    {"FixedUpdate",
     [](Probe& s, Journal* j, std::uint64_t when) {
       s.onFixedUpdate = [j, when](Probe&) {
         if (Time::frameCount() == when) MakeLate(j);
       };
     }},
    {"Update",
     [](Probe& s, Journal* j, std::uint64_t when) {
       s.onUpdate = [j, when](Probe&) {
         if (Time::frameCount() == when) MakeLate(j);
       };
     }},
    {"LateUpdate",
     [](Probe& s, Journal* j, std::uint64_t when) {
       s.onLateUpdate = [j, when](Probe&) {
         if (Time::frameCount() == when) MakeLate(j);
       };
     }},
    {"routine", [](Probe& s, Journal* j, std::uint64_t) { s.StartCoroutine(MakeLateAfter(j, false)); }},
    {"end of frame", [](Probe& s, Journal* j, std::uint64_t) { s.StartCoroutine(MakeLateAfter(j, true)); }},
};

// Even an object made in FixedUpdate, with Update and LateUpdate still to come in that frame, gets
// neither until it has had its Start in the next one.
TEST_F(LifecycleTest, ObjectMadeMidFrameStartsNextFrame) {
  for (const auto& c : kMidFrameCases) {
    SCOPED_TRACE(c.stage);
    Probe* spawner = MakeProbe("spawner");
    // Gets the spawner's own Start out of the way, so that it is a running component when the case
    // begins.
    Frames(1);
    const std::uint64_t f = frame() + 1;
    c.arrange(*spawner, &journal, f);
    // The first of these frames is f, where the object is made; the second is f + 1, where its
    // Start and its first updates belong.
    Frames(2);
    EXPECT_EQ((Lines{At(f, "Awake"), At(f, "OnEnable"), At(f + 1, "Start"), At(f + 1, "FixedUpdate"),
                     At(f + 1, "Update"), At(f + 1, "LateUpdate")}),
              journal.Of("late"));
    Destroy(spawner->gameObject());
    if (GameObject* late = GameObject::Find("late")) Destroy(late);
    // Lets both destructions happen before the journal is cleared, so their closing lines do not
    // leak into the next case.
    Frames(1);
    journal.Clear();
  }
}

// Finds a Probe below it in its Awake, as a game controller finds its parts.
class PartFinder : public Component {
 public:
  // Records what can be seen from inside Awake, because looking after Instantiate returns would
  // not show whether the tree was complete and in place at that moment.
  void Awake() override {
    part = gameObject()->GetComponentInChildren<Probe>(true);
    positionAtAwake = transform()->position();
    childrenAtAwake = transform()->childCount();
  }
  Probe* part = nullptr;
  Vector3 positionAtAwake;
  // A value no real child count can have, so an Awake that never ran is not mistaken for one that
  // found no children.
  int childrenAtAwake = -1;
};

// AddComponent on an ordinary active object calls Awake at once. Inside a template's builder the
// call is held back until the builder has returned and the copy has been placed, so a component
// may look for parts that are added after it.
TEST_F(LifecycleTest, InstantiateAwakensOnceTheWholeTreeIsBuilt) {
  bool awakeDuringBuild = false;
  const Template* crate = Template::Register("LifecycleTest.Crate", [&](GameObject& root) {
    root.AddComponent<PartFinder>();
    GameObject* lid = GameObject::Create("lid", root.transform());
    lid->AddComponent<Probe>(&journal);
    GameObject::Create("hinge", lid->transform())->AddComponent<Probe>(&journal);
    // Both probes have been added by now, so any line in the journal would mean that one was
    // awoken during the build.
    awakeDuringBuild = !journal.lines().empty();
  });

  GameObject* made = Instantiate(crate, {1, 2, 3});

  EXPECT_FALSE(awakeDuringBuild);
  auto* finder = made->GetComponent<PartFinder>();
  ASSERT_NE(nullptr, finder);
  EXPECT_NE(nullptr, finder->part);
  // Only direct children count: the lid does, the hinge below it does not.
  EXPECT_EQ(1, finder->childrenAtAwake);
  EXPECT_EQ((Vector3{1, 2, 3}), finder->positionAtAwake);
  EXPECT_EQ((Lines{"0 Awake", "0 OnEnable"}), journal.Of("lid"));
  EXPECT_EQ((Lines{"0 Awake", "0 OnEnable"}), journal.Of("hinge"));
  EXPECT_EQ("LifecycleTest.Crate", made->name);
}

// Objects that are not active get no callback until their first activation.
struct InactiveCase {
  const char* how;
  // Makes the probe "p" inactive; returns the object whose SetActive(true) wakes it.
  GameObject* (*arrange)(Journal* j);
};

const InactiveCase kInactiveCases[] = {
    {"deactivated before the component is added",
     [](Journal* j) {
       GameObject* go = GameObject::Create("p");
       // Has to come before the component is added; on an active object AddComponent would call
       // Awake and OnEnable straight away.
       go->SetActive(false);
       go->AddComponent<Probe>(j);
       return go;
     }},
    {"child of an inactive parent",
     [](Journal* j) {
       GameObject* parent = GameObject::Create("parent");
       parent->SetActive(false);
       GameObject::Create("p", parent->transform())->AddComponent<Probe>(j);
       return parent;
     }},
    {"inactive in its template",
     [](Journal* j) {
       const Template* t = Template::Register("LifecycleTest.Folded", [j](GameObject& root) {
         GameObject* p = GameObject::Create("p", root.transform());
         p->AddComponent<Probe>(j);
         p->SetActive(false);
       });
       // The root of this copy is active and only "p" is switched off, so it is "p" itself that
       // must be handed back to be woken.
       return Instantiate(t)->transform()->Find("p")->gameObject();
     }},
    {"template instantiated under an inactive parent",
     [](Journal* j) {
       GameObject* parent = GameObject::Create("parent");
       parent->SetActive(false);
       const Template* t = Template::Register("LifecycleTest.Plain", [j](GameObject& root) {
         root.name = "p";
         root.AddComponent<Probe>(j);
       });
       // Being built under an inactive parent keeps the copy asleep even after Instantiate is
       // done, although nothing in the template is switched off.
       Instantiate(t, {}, {}, parent->transform());
       return parent;
     }},
    {"template copied switched off",
     [](Journal* j) {
       const Template* t = Template::Register("LifecycleTest.Off", [j](GameObject& root) {
         GameObject::Create("p", root.transform())->AddComponent<Probe>(j);
       });
       // Only the root is switched off. The child is inactive through its parent, yet already
       // stands at the place given for the root, since it has no offset of its own.
       GameObject* made = InstantiateInactive(t, {1, 2, 3});
       EXPECT_FALSE(made->activeSelf());
       EXPECT_FALSE(made->transform()->Find("p")->gameObject()->activeInHierarchy());
       EXPECT_EQ(made->transform()->Find("p")->position(), (Vector3{1, 2, 3}));
       return made;
     }},
};

// Awake and OnEnable come from within SetActive(true) and so carry the number of the last frame
// run. Start and the updates wait for the next frame, as they do for a new object.
TEST_F(LifecycleTest, InactiveObjectsAwakeOnFirstActivation) {
  for (const auto& c : kInactiveCases) {
    SCOPED_TRACE(c.how);
    GameObject* waker = c.arrange(&journal);
    Frames(3);
    EXPECT_TRUE(journal.Of("p").empty());
    waker->SetActive(true);
    const std::uint64_t f = frame();
    EXPECT_EQ((Lines{At(f, "Awake"), At(f, "OnEnable")}), journal.Of("p"));
    Frames(1);
    EXPECT_EQ((Lines{At(f, "Awake"), At(f, "OnEnable"), At(f + 1, "Start"), At(f + 1, "FixedUpdate"),
                     At(f + 1, "Update"), At(f + 1, "LateUpdate")}),
              journal.Of("p"));
    // What was woken may be a child of the copy, as in the folded template; destroying it alone
    // would leave the root behind for the next case.
    Destroy(waker->transform()->root()->gameObject());
    Frames(1);
    journal.Clear();
  }
}

// OnDestroy is held back as well: a component that was never awoken is not told of its end.
TEST_F(LifecycleTest, ObjectNeverActivatedIsDestroyedWithoutCallbacks) {
  GameObject* go = GameObject::Create("p");
  go->SetActive(false);
  go->AddComponent<Probe>(&journal);
  Destroy(go);
  Frames(1);
  EXPECT_TRUE(journal.Of("p").empty());
}

// A disabled component is awoken with its object but gets nothing else until enabled.
struct DisabledCase {
  const char* how;
  Probe* (*arrange)(Journal* j);
};

const DisabledCase kDisabledCases[] = {
    {"disabled in its template",
     [](Journal* j) {
       const Template* t = Template::Register("LifecycleTest.Disabled", [j](GameObject& root) {
         root.name = "p";
         root.AddComponent<Probe>(j)->SetEnabled(false);
       });
       return Instantiate(t)->GetComponent<Probe>();
     }},
    {"disables itself in Awake",
     [](Journal* j) -> Probe* {
       // The return type is spelled out because AddComponent gives a SelfDisabling*, while the
       // function pointer in the table needs a lambda that returns Probe*.
       GameObject* go = GameObject::Create("p");
       return go->AddComponent<SelfDisabling>(j);
     }},
    {"disabled in a scene builder",
     [](Journal* j) {
       // The probe is disabled right after being added, yet gets no OnEnable: as in a template,
       // callbacks wait until the builder is done.
       SceneManager::Register("LifecycleTest.DisabledScene",
                              [j] { GameObject::Create("p")->AddComponent<Probe>(j)->SetEnabled(false); });
       SceneManager::LoadScene("LifecycleTest.DisabledScene");
       // The load happens at the start of the next frame, so the object cannot be found before one
       // has run. The lambda has no captures and reaches the engine through Current().
       Engine::Current().RunFrames(1);
       return GameObject::Find("p")->GetComponent<Probe>();
     }},
};

TEST_F(LifecycleTest, DisabledComponentIsAwokenButNotEnabledOrStarted) {
  for (const auto& c : kDisabledCases) {
    SCOPED_TRACE(c.how);
    Probe* p = c.arrange(&journal);
    ASSERT_NE(nullptr, p);
    // For the scene case this is the frame that did the loading, and so still the frame of the
    // Awake.
    const std::uint64_t made = frame();
    Frames(3);
    EXPECT_EQ((Lines{At(made, "Awake")}), journal.Of("p"));
    EXPECT_FALSE(p->isActiveAndEnabled());

    // OnEnable comes at once, from within the call. Start, which has been owed since Awake,
    // follows in the next frame, and Awake does not come again.
    p->SetEnabled(true);
    const std::uint64_t e = frame();
    EXPECT_EQ((Lines{At(made, "Awake"), At(e, "OnEnable")}), journal.Of("p"));
    Frames(1);
    EXPECT_EQ((Lines{At(made, "Awake"), At(e, "OnEnable"), At(e + 1, "Start"), At(e + 1, "FixedUpdate"),
                     At(e + 1, "Update"), At(e + 1, "LateUpdate")}),
              journal.Of("p"));
    Destroy(p->gameObject());
    Frames(1);
    journal.Clear();
  }
}

// The two frames before the pause give two of each update and the three frames during it add none.
// Enabling again brings a second OnEnable and a third Update, but the count of Start stays at 1.
TEST_F(LifecycleTest, DisablingAStartedComponentPausesItWithoutRestarting) {
  Probe* p = MakeProbe("p");
  Frames(2);
  p->SetEnabled(false);
  EXPECT_EQ(1, journal.Count("p", "OnDisable"));
  Frames(3);
  EXPECT_EQ(2, journal.Count("p", "Update"));
  EXPECT_EQ(2, journal.Count("p", "FixedUpdate"));
  EXPECT_EQ(2, journal.Count("p", "LateUpdate"));
  p->SetEnabled(false);  // no change, no callback
  EXPECT_EQ(1, journal.Count("p", "OnDisable"));
  p->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(1, journal.Count("p", "Start"));
  EXPECT_EQ(2, journal.Count("p", "OnEnable"));
  EXPECT_EQ(3, journal.Count("p", "Update"));
}

TEST_F(LifecycleTest, DeactivationFollowsTheTreeAndStopsItsRoutines) {
  Probe* parent = MakeProbe("parent");
  Probe* child = MakeProbe("child", parent->transform());
  Probe* sleeper = MakeProbe("sleeper", child->transform());
  sleeper->gameObject()->SetActive(false);  // inactive on its own: its state must not change
  int released = 0;
  // Takes what it needs as parameters, which are kept in the coroutine's own frame. The FrameProbe
  // is a local of that frame, so the counter shows when the frame is destroyed.
  auto holder = [](int* released, Journal* j) -> Routine {
    FrameProbe probe(released);
    for (;;) {
      co_await NextFrame();
      j->Add("child", "routine");
    }
  };
  child->StartCoroutine(holder(&released, &journal));
  Frames(2);
  // Clears the sleeper's early lines along with the rest, so any later line of its own would come
  // from the parent's switching.
  journal.Clear();

  // The change is passed down within the call, parent before child. The child keeps its own active
  // flag, which is what lets it return with the parent.
  parent->gameObject()->SetActive(false);
  EXPECT_EQ((Lines{"2 parent OnDisable", "2 child OnDisable"}), journal.lines());
  EXPECT_TRUE(child->gameObject()->activeSelf());
  EXPECT_FALSE(child->gameObject()->activeInHierarchy());
  EXPECT_FALSE(child->isActiveAndEnabled());
  Frames(3);
  EXPECT_EQ(2u, journal.lines().size()) << "nothing runs on an inactive tree";
  EXPECT_EQ(1, released) << "the stopped routine's frame is released";

  parent->gameObject()->SetActive(true);
  // Two frames before and three while inactive make this frame 5. Only OnEnable comes back, in the
  // same order from the top.
  EXPECT_EQ((Lines{"5 parent OnEnable", "5 child OnEnable"}), Journal::Tail(journal.lines(), 2));
  Frames(2);
  EXPECT_EQ(0, journal.Count("child", "routine")) << "a stopped routine stays stopped";
  EXPECT_EQ(2, journal.Count("child", "Update"));
  // The Start of frame 1 was cleared away with the journal, so zero here means that returning did
  // not bring a second one.
  EXPECT_EQ(0, journal.Count("child", "Start"));
  EXPECT_TRUE(journal.Of("sleeper").empty());
  EXPECT_FALSE(sleeper->gameObject()->activeInHierarchy());
}

// The object is switched off before its first frame, so Start is still owed. It is given in frame
// 3, the first frame after the activation, and Awake is not repeated.
TEST_F(LifecycleTest, StartWaitsForAnActivationThatComesLater) {
  Probe* p = MakeProbe("p");
  p->gameObject()->SetActive(false);
  Frames(2);
  EXPECT_EQ((Lines{"0 Awake", "0 OnEnable", "0 OnDisable"}), journal.Of("p"));
  p->gameObject()->SetActive(true);
  Frames(2);
  EXPECT_EQ((Lines{"0 Awake", "0 OnEnable", "0 OnDisable", "2 OnEnable", "3 Start", "3 FixedUpdate", "3 Update",
                   "3 LateUpdate", "4 FixedUpdate", "4 Update", "4 LateUpdate"}),
            journal.Of("p"));
}

TEST_F(LifecycleTest, ReparentingUnderAnInactiveObjectDeactivates) {
  Probe* p = MakeProbe("p");
  GameObject* box = GameObject::Create("box");
  box->SetActive(false);
  Frames(1);
  // The move alone switches the probe off, at once, though its own active flag is not touched. Its
  // Update count therefore stays at 1 through the next frame.
  p->transform()->SetParent(box->transform());
  EXPECT_EQ(1, journal.Count("p", "OnDisable"));
  Frames(1);
  EXPECT_EQ(1, journal.Count("p", "Update"));
  p->transform()->SetParent(nullptr);
  // The first of the two came when the probe was made; leaving the inactive box brings the second
  // within the call.
  EXPECT_EQ(2, journal.Count("p", "OnEnable"));
}

// The repeated SetFocus(false) is no change and adds no line, so one loss and one gain remain. The
// disabled probe and the one on an inactive object hear of neither.
TEST_F(LifecycleTest, FocusChangesReachActiveEnabledComponentsOnce) {
  MakeProbe("awake");
  MakeProbe("disabled")->SetEnabled(false);
  MakeProbe("hidden")->gameObject()->SetActive(false);
  Frames(1);
  engine.SetFocus(false);
  engine.SetFocus(false);
  EXPECT_FALSE(Application::isFocused());
  engine.SetFocus(true);
  EXPECT_TRUE(Application::isFocused());
  EXPECT_EQ((Lines{"1 awake focus lost", "1 awake focus gained"}), journal.With("focus"));
}

}  // namespace
}  // namespace qb::enginetest
