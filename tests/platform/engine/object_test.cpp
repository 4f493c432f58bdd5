// Objects: weak references, destruction (at once, delayed, with the tree) and finding.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/engine/Template.h"

namespace qb::enginetest {
namespace {

using Lines = std::vector<std::string>;

// Runs small object trees through the engine a frame at a time and checks when they go away and
// who can still find them. Destroy leaves an object usable until the frame's end; the tests
// therefore ask for a destroy, run a frame, then read the outcome through refs, finders and the
// journal that the probes write to. The template tests build trees from registered functions and
// check placement, waking and redefinition. The finding tests share one fixed tree and switch
// parts of it off, move them or destroy them. Expected journal lines start with the frame number,
// so the count of frames run matters.
class ObjectTest : public EngineTest {
 protected:
  bool Listed(const GameObject* go) const {
    const auto& all = World::Current().Objects();
    return std::find(all.begin(), all.end(), go) != all.end();
  }
};

// One object is watched through four kinds of ref. The destroy is asked for in the Update of frame
// 2, and the refs are read again in the same frame's LateUpdate, when they must still hold.
TEST_F(ObjectTest, RefsReadEmptyOnceTheFrameOfTheDestroyEnds) {
  Probe* p = MakeProbe("p");
  Ref<GameObject> object(p->gameObject());
  Ref<Probe> probe(p);
  // Made from another ref, not from a raw pointer, so this also covers converting a ref to its
  // base type.
  Ref<Component> asComponent(probe);
  Ref<Transform> transform(p->transform());
  bool readableAfterDestroy = false;
  p->onUpdate = [&](Probe& self) {
    // The frame check lets frame 1 pass untouched, so the refs can first be seen full.
    if (Time::frameCount() == 2) Destroy(self.gameObject());
  };
  p->onLateUpdate = [&](Probe&) {
    if (Time::frameCount() == 2) readableAfterDestroy = object && probe && transform;
  };
  Frames(1);
  EXPECT_TRUE(object && probe && asComponent && transform);
  EXPECT_EQ(p, probe.get());
  EXPECT_TRUE(asComponent == probe);
  Frames(1);
  EXPECT_TRUE(readableAfterDestroy) << "destruction waits for the end of the frame";
  EXPECT_FALSE(object);
  EXPECT_FALSE(probe);
  EXPECT_FALSE(asComponent);
  EXPECT_FALSE(transform);
  // An emptied ref gives null instead of the old pointer, which is what makes it usable as a check
  // after a destroy.
  EXPECT_EQ(nullptr, probe.get());
  EXPECT_TRUE(probe == nullptr);
  EXPECT_EQ((Lines{"2 OnDisable", "2 OnDestroy"}), Journal::Tail(journal.Of("p"), 2));
  EXPECT_EQ(0u, engine.world().Objects().size());
  Ref<GameObject> none;
  EXPECT_FALSE(none);
}

// Covers three levels plus an inactive object. The hidden one has no probe, so the journal says
// nothing about it and its ref alone shows that it went too.
TEST_F(ObjectTest, DestroyingATreeDestroysEveryDescendant) {
  Probe* root = MakeProbe("root");
  Probe* child = MakeProbe("child", root->transform());
  Probe* grandchild = MakeProbe("grandchild", child->transform());
  GameObject* hidden = GameObject::Create("hidden", child->transform());
  hidden->SetActive(false);
  Ref<GameObject> refs[] = {root->gameObject(), child->gameObject(), grandchild->gameObject(), hidden};
  Ref<Probe> grandchildProbe(grandchild);
  Frames(1);
  // Frame 1 is over, so what the journal holds from here on belongs to frame 2, the frame in which
  // the destroy lands.
  journal.Clear();

  // Asked for between frames, so it takes effect at the end of the next one.
  Destroy(root->gameObject());
  Frames(1);
  for (auto& r : refs) EXPECT_FALSE(r);
  EXPECT_FALSE(grandchildProbe);
  EXPECT_EQ(0u, engine.world().Objects().size());
  // Every OnDisable comes before any OnDestroy: a destroy callback can still read its neighbours.
  EXPECT_EQ((Lines{"2 root OnDisable", "2 child OnDisable", "2 grandchild OnDisable", "2 root OnDestroy",
                   "2 child OnDestroy", "2 grandchild OnDestroy"}),
            journal.With("OnD"));
}

// The destroyed child stays in its parent's list for the rest of the frame; afterwards its sibling
// moves down from index 1 to index 0.
TEST_F(ObjectTest, DestroyingAChildLeavesTheParent) {
  Probe* root = MakeProbe("root");
  Probe* a = MakeProbe("a", root->transform());
  MakeProbe("b", root->transform());
  Destroy(a->gameObject());
  EXPECT_EQ(2, root->transform()->childCount()) << "still there until the end of the frame";
  Frames(1);
  // Asserted, not just expected: GetChild(0) on the next line needs a child to be there.
  ASSERT_EQ(1, root->transform()->childCount());
  EXPECT_EQ("b", root->transform()->GetChild(0)->gameObject()->name);
  EXPECT_EQ(1, journal.Count("root", "Update"));
}

// Destroying a component follows the same end-of-frame rule as destroying an object, but leaves
// the object and its other components alone.
TEST_F(ObjectTest, DestroyingAComponentKeepsItsObject) {
  Probe* p = MakeProbe("p");
  Host* other = p->gameObject()->AddComponent<Host>();
  Ref<Probe> probe(p);
  Frames(1);
  Destroy(p);
  // The destroy has been asked for but no frame has run, so lookups still give the probe.
  EXPECT_EQ(p, p->gameObject()->GetComponent<Probe>());
  Frames(1);
  EXPECT_FALSE(probe);
  // Reached through the surviving Host, because p must not be used once the frame has ended.
  GameObject* go = other->gameObject();
  EXPECT_EQ(nullptr, go->GetComponent<Probe>());
  EXPECT_EQ(other, go->GetComponent<Host>());
  // The one entry left is the Host, so the transform is not counted in this list.
  EXPECT_EQ(1u, go->components().size());
  EXPECT_EQ((Lines{"2 OnDisable", "2 OnDestroy"}), Journal::Tail(journal.Of("p"), 2));
}

// The expected delay follows from the fixture's step of 0.02 s a frame: frames = seconds / (0.02 *
// timeScale). One second at scale 0.5 advances 0.01 s a frame and takes 100 frames; 0.3 s at scale
// 1 takes 15.
struct TimedDestroyCase {
  float timeScale;
  float seconds;
  int framesLater;  // -1: never
};

const TimedDestroyCase kTimedDestroyCases[] = {
    {1.0f, 1.0f, 50}, {0.5f, 1.0f, 100}, {2.0f, 1.0f, 25}, {0.0f, 1.0f, -1}, {1.0f, 0.3f, 15},
};

// Each case makes a fresh probe that asks for its own delayed destroy from Update, then checks the
// exact frame in which it goes. The world carries on between cases, so frame numbers are relative
// to where the last case stopped.
TEST_F(ObjectTest, TimedDestroyWaitsThatMuchScaledTime) {
  for (const auto& c : kTimedDestroyCases) {
    SCOPED_TRACE(::testing::Message() << "time scale " << c.timeScale << ", " << c.seconds << " s");
    journal.Clear();
    Time::SetTimeScale(c.timeScale);
    Probe* p = MakeProbe("p");
    Ref<GameObject> ref(p->gameObject());
    // The next frame to run. In the first case frame() is 0 and asked is 1: fifty frames run 1 to
    // 50 with the object alive, and the single frame after them is 51, which is 1 + 50.
    const std::uint64_t asked = frame() + 1;
    p->onUpdate = [asked, s = c.seconds](Probe& self) {
      // Update runs again while the delay counts down; the frame check keeps the request to a
      // single one.
      if (Time::frameCount() == asked) Destroy(self.gameObject(), s);
    };
    if (c.framesLater < 0) {
      // Three times the longest delay in the table, so a delay that still moved at scale 0 would
      // show.
      Frames(300);
      EXPECT_TRUE(ref);
      // The delayed destroy cannot fall due at scale 0, so the object is removed by hand before
      // the next case.
      Destroy(ref.get());
    } else {
      Frames(c.framesLater);
      EXPECT_TRUE(ref) << "one frame early";
      Frames(1);
      EXPECT_FALSE(ref);
      EXPECT_EQ(static_cast<long long>(asked) + c.framesLater, journal.FirstFrame("p", "OnDestroy"));
    }
    // Back to normal for the next case; the frame after it lets the destroy made by hand land.
    Time::SetTimeScale(1);
    Frames(1);
  }
}

// Asks for the same object twice at once and once with a delay, and passes null both ways. Each
// object must still get exactly one OnDestroy.
TEST_F(ObjectTest, DestroyIsSafeToRepeatAndToChain) {
  Probe* a = MakeProbe("a");
  Probe* b = MakeProbe("b");
  Ref<GameObject> refB(b->gameObject());
  // Destroying one from another's OnDestroy lands in the same frame.
  struct Chain : Component {
    Ref<GameObject> next;
    // Called while the end-of-frame destruction is under way. The new request has to be handled in
    // that same pass, since refB is read after a single frame.
    void OnDestroy() override { Destroy(next.get()); }
  };
  a->gameObject()->AddComponent<Chain>()->next = refB;
  Destroy(a->gameObject());
  Destroy(a->gameObject());
  // Falls due long after a has gone. The 30 frames run at the end cover 0.6 s, so the 0.5 s pass
  // with the object already destroyed.
  Destroy(a->gameObject(), 0.5f);
  // The casts pick the object or the component form of Destroy, so that both are tried with null.
  Destroy(static_cast<GameObject*>(nullptr));
  Destroy(static_cast<Component*>(nullptr));
  Frames(1);
  EXPECT_FALSE(refB);
  EXPECT_EQ(1, journal.Count("a", "OnDestroy"));
  EXPECT_EQ(1, journal.Count("b", "OnDestroy"));
  Frames(30);
  EXPECT_EQ(0u, engine.world().Objects().size());
}

// Counts, from its OnDestroy, the others of its kind it can still find.
class Census : public Component {
 public:
  // The vector is borrowed and written to from OnDestroy, so it must outlive every Census made
  // with it, including those still in the world when a test ends.
  explicit Census(std::vector<std::size_t>* seen) : seen_(seen) {}
  // Looks at the world from the middle of a teardown: whatever the finders return at that moment
  // must not be marked as destroyed, even if its own OnDestroy has not run yet.
  void OnDestroy() override {
    seen_->push_back(FindObjectsOfType<Census>().size());
    for (Census* c : FindObjectsOfType<Census>()) EXPECT_FALSE(c->gameObject()->destroyed());
    // Null is a valid answer here: when the last tagged tree goes, no living holder of the tag is
    // left.
    if (GameObject* g = GameObject::FindWithTag("Counted")) {
      EXPECT_FALSE(g->destroyed());
    }
  }

 private:
  std::vector<std::size_t>* seen_;
};

// Builds 50 trees of two, 100 Census in all, and destroys every second tree in one frame. Each
// callback records how many it can still find, so the counts show trees leaving the finders as the
// teardown moves on.
TEST_F(ObjectTest, OnDestroyFindsOnlyTheLivingWhileAWorldIsTornDown) {
  std::vector<std::size_t> seen;
  std::vector<Ref<GameObject>> refs;
  for (int i = 0; i < 50; ++i) {
    GameObject* go = GameObject::Create("counted");
    // The child gets no tag, so a search by tag gives the root of a tree.
    go->tag = "Counted";
    go->AddComponent<Census>(&seen);
    GameObject::Create("part", go->transform())->AddComponent<Census>(&seen);
    refs.emplace_back(go);
  }
  for (int i = 0; i < 50; i += 2) Destroy(refs[static_cast<std::size_t>(i)].get());
  Frames(1);
  ASSERT_EQ(50u, seen.size());  // 25 trees of two
  // 100 less the two of the first tree: a whole tree is marked before the first callback in it
  // runs.
  EXPECT_EQ(98u, seen.front()) << "the first sees neither itself nor its own part";
  EXPECT_EQ(50u, seen.back()) << "the last sees only the trees never destroyed";
  // Sorted when read backwards means that the counts never rise from one callback to the next.
  EXPECT_TRUE(std::is_sorted(seen.rbegin(), seen.rend()));
  EXPECT_EQ(50u, engine.world().Objects().size());
  // One Census for each of the 50 objects left; transforms are not part of this count.
  EXPECT_EQ(50u, engine.world().ComponentCount());
  // The even indices were destroyed above, so a ref must be full exactly when its index is odd.
  for (std::size_t i = 0; i < refs.size(); ++i) EXPECT_EQ(i % 2 == 1, static_cast<bool>(refs[i]));
  // Half of these refs are empty by now and pass null, which Destroy accepts.
  for (auto& r : refs) Destroy(r.get());  // `seen` goes before the engine does
  Frames(1);
}

// Nothing here calls Destroy, so the one OnDestroy that is counted can come from nothing but the
// inner engine's destructor.
TEST_F(ObjectTest, EngineShutdownDestroysWhatIsLeft) {
  int ended = 0;
  {
    // Declared before the engine so that it is destroyed after it: the probe still writes to this
    // journal while the engine shuts down.
    Journal local;
    // Becomes the current engine on construction, so the object created next lands in its world
    // and not in the fixture's.
    Engine other;
    GameObject* go = GameObject::Create("left");
    go->AddComponent<Probe>(&local);
    struct Counter : Component {
      // Points outside the component, because the count is read after the Counter has gone with
      // its engine.
      int* ended = nullptr;
      void OnDestroy() override { ++*ended; }
    };
    go->AddComponent<Counter>()->ended = &ended;
    other.RunFrames(2);
  }
  EXPECT_EQ(1, ended);
  EXPECT_EQ(&engine, &Engine::Current()) << "the outer engine is current again";
}

// --- templates ---

TEST_F(ObjectTest, InstantiateTakesWorldValuesEvenUnderAParent) {
  // The function receives a root that already exists and adds to it; where that root goes is left
  // to Instantiate.
  const Template* post = Template::Register("ObjectTest.Post", [](GameObject& root) {
    GameObject::Create("top", root.transform())->transform()->SetLocalPosition({0, 1, 0});
  });
  GameObject* holder = GameObject::Create("holder");
  // Away from the origin, so that world and local values differ and a mix-up shows.
  holder->transform()->SetPosition({10, 0, 0});
  // The position is a world position even with a parent given: x = 1 under a holder at x = 10 has
  // to become a local x of -9.
  GameObject* a = Instantiate(post, {1, 0, 0}, Quaternion::Euler(0, 90, 0), holder->transform());
  EXPECT_EQ(holder->transform(), a->transform()->parent());
  EXPECT_EQ((Vector3{1, 0, 0}), a->transform()->position());
  EXPECT_EQ((Vector3{-9, 0, 0}), a->transform()->localPosition());
  // Turning about the y axis leaves the child's offset of (0, 1, 0) where it was. The tolerance is
  // for rounding in the rotation.
  EXPECT_NEAR(1.0f, a->transform()->Find("top")->position().y, 1e-5f);
  GameObject* b = Instantiate(post, {0, 0, 5});
  EXPECT_NE(a, b) << "each Instantiate builds its own copy";
  // The root takes the template's name; the tests below count journal lines by it.
  EXPECT_EQ("ObjectTest.Post", b->name);
  EXPECT_EQ(post, Template::Get("ObjectTest.Post"));
  EXPECT_EQ(nullptr, Template::Get("ObjectTest.Nothing"));
}

// A template may instantiate others while it is being built. Nothing in the whole tree may wake
// until the outermost build is done, or a component could wake beside siblings that are not there
// yet.
TEST_F(ObjectTest, TemplatesNestAndAwakeTogether) {
  const Template* wheel =
      Template::Register("ObjectTest.Wheel", [this](GameObject& root) { root.AddComponent<Probe>(&journal); });
  const Template* cart = Template::Register("ObjectTest.Cart", [this, wheel](GameObject& root) {
    root.AddComponent<Probe>(&journal);
    Instantiate(wheel, {}, {}, root.transform());
    Instantiate(wheel, {}, {}, root.transform());
    // A probe writes a line when it wakes, so a journal that is still empty here proves that
    // neither the cart nor its two wheels have.
    journal.Add("cart", journal.lines().empty() ? "built, nobody awake yet" : "built, someone awake");
  });
  GameObject* made = Instantiate(cart);
  EXPECT_EQ(2, made->transform()->childCount());
  EXPECT_EQ("0 cart built, nobody awake yet", journal.lines().front());
  // No frame has been run: waking is already over when Instantiate returns.
  EXPECT_EQ(2, journal.Count("ObjectTest.Wheel", "Awake"));
  EXPECT_EQ(1, journal.Count("ObjectTest.Cart", "Awake"));
}

// Registering a name a second time replaces what it builds, for holders of the old pointer as
// well. Whether the two pointers are equal is left open.
TEST_F(ObjectTest, RegisteringATemplateNameAgainKeepsEarlierPointersValid) {
  const Template* first = Template::Register(
      "ObjectTest.Again", [](GameObject& root) { GameObject::Create("old part", root.transform()); });
  const Template* second = Template::Register(
      "ObjectTest.Again", [](GameObject& root) { GameObject::Create("new part", root.transform()); });
  EXPECT_EQ(second, Template::Get("ObjectTest.Again"));
  // A game class that kept the first pointer builds the current definition.
  GameObject* made = Instantiate(first);
  EXPECT_NE(nullptr, made->transform()->Find("new part"));
  EXPECT_EQ(nullptr, made->transform()->Find("old part"));
}

// --- finding ---

class Marker : public Component {};

// Sets up World with the children Room and Attic, Lamp inside Room and Box inside Attic. The
// creation order World, Room, Lamp, Attic, Box matters, since searches by tag are expected to
// answer in it.
class FindTest : public EngineTest {
 protected:
  void SetUp() override {
    world = GameObject::Create("World");
    world->tag = "Zone";
    room = GameObject::Create("Room", world->transform());
    room->tag = "Zone";
    lamp = GameObject::Create("Lamp", room->transform());
    lamp->AddComponent<Marker>();
    attic = GameObject::Create("Attic", world->transform());
    box = GameObject::Create("Box", attic->transform());
  }

 public:  // read by the finder table
  // Test bodies are classes derived from FindTest, and C++ would not let them reach protected
  // members through a plain FindTest pointer or as &FindTest::lamp.
  GameObject* world = nullptr;
  GameObject* room = nullptr;
  GameObject* lamp = nullptr;
  GameObject* attic = nullptr;
  GameObject* box = nullptr;
};

// A name with a slash is a path walked from a root, one direct child at a time; a name without one
// matches at any depth. Nothing found, including for an empty name, gives null.
TEST_F(FindTest, PathsAndNames) {
  EXPECT_EQ(lamp, GameObject::Find("World/Room/Lamp"));
  EXPECT_EQ(lamp, GameObject::Find("/World/Room/Lamp"));
  EXPECT_EQ(lamp, GameObject::Find("Lamp")) << "a bare name matches at any depth";
  EXPECT_EQ(world, GameObject::Find("/World"));
  EXPECT_EQ(nullptr, GameObject::Find("Room/Lamp")) << "a path starts at a root";
  // The leading slash ties even a single name to the roots, and Room is not one.
  EXPECT_EQ(nullptr, GameObject::Find("/Room"));
  EXPECT_EQ(nullptr, GameObject::Find("World/Lamp"));
  EXPECT_EQ(nullptr, GameObject::Find(""));
  EXPECT_EQ(nullptr, GameObject::Find("Nowhere"));
  EXPECT_EQ(room->transform(), world->transform()->Find("Room"));
  EXPECT_EQ(lamp->transform(), world->transform()->Find("Room/Lamp"));
  EXPECT_EQ(nullptr, world->transform()->Find("Lamp")) << "Transform::Find walks a path, not the tree";
  EXPECT_EQ(nullptr, world->transform()->Find(""));
}

// Each finder is asked for `target` while it is active and again once it (or its parent) is not.
struct FinderCase {
  const char* finder;
  // The answer that finds must give while the target is hidden; while it is shown, the answer must
  // be true.
  bool seesInactive;
  std::function<bool(FindTest*)> finds;
};

// Tries every finder against both ways of being inactive: the lamp switched off itself, and the
// lamp left on under a room that is off.
TEST_F(FindTest, GlobalFindersIgnoreInactiveObjectsTransformsDoNot) {
  const std::vector<std::pair<const char*, GameObject* FindTest::*>> hiders = {{"object itself", &FindTest::lamp},
                                                                               {"its parent", &FindTest::room}};
  const std::vector<FinderCase> finders = {
      {"GameObject::Find(path)", false, [](FindTest* t) { return GameObject::Find("World/Room/Lamp") == t->lamp; }},
      {"GameObject::Find(name)", false, [](FindTest* t) { return GameObject::Find("Lamp") == t->lamp; }},
      {"FindWithTag", false,
       [](FindTest* t) {
         // Tagged here because SetUp gives the lamp no tag; doing it again on the second call
         // changes nothing.
         t->lamp->tag = "Light";
         return GameObject::FindWithTag("Light") == t->lamp;
       }},
      {"FindGameObjectsWithTag", false,
       [](FindTest* t) {
         t->lamp->tag = "Light";
         auto all = GameObject::FindGameObjectsWithTag("Light");
         return all.size() == 1 && all[0] == t->lamp;
       }},
      {"FindObjectOfType", false,
       [](FindTest* t) { return FindObjectOfType<Marker>() == t->lamp->GetComponent<Marker>(); }},
      {"FindObjectsOfType", false, [](FindTest* t) { return FindObjectsOfType<Marker>().size() == 1; }},
      {"Transform::Find", true,
       [](FindTest* t) { return t->world->transform()->Find("Room/Lamp") == t->lamp->transform(); }},
      {"GetChild", true, [](FindTest* t) { return t->room->transform()->GetChild(0) == t->lamp->transform(); }},
      {"GetComponentInChildren(includeInactive)", true,
       [](FindTest* t) { return t->world->GetComponentInChildren<Marker>(true) != nullptr; }},
      {"GetComponentInChildren", false,
       [](FindTest* t) { return t->world->GetComponentInChildren<Marker>() != nullptr; }},
  };
  for (const auto& [hiderName, hider] : hiders) {
    for (const auto& f : finders) {
      SCOPED_TRACE(::testing::Message() << f.finder << ", hiding " << hiderName);
      // Checked first with everything on, so that a miss afterwards is due to the hiding and not
      // to a finder that never works.
      EXPECT_TRUE(f.finds(this));
      (this->*hider)->SetActive(false);
      EXPECT_EQ(f.seesInactive, f.finds(this));
      (this->*hider)->SetActive(true);
    }
  }
}

TEST_F(FindTest, TagsFindEveryActiveHolderInCreationOrder) {
  EXPECT_EQ(world, GameObject::FindWithTag("Zone"));
  EXPECT_EQ((std::vector<GameObject*>{world, room}), GameObject::FindGameObjectsWithTag("Zone"));
  // Takes Room out as well, though its own switch is still on, because its parent is now off.
  world->SetActive(false);
  EXPECT_EQ(nullptr, GameObject::FindWithTag("Zone"));
  EXPECT_TRUE(GameObject::FindGameObjectsWithTag("Zone").empty());
  world->SetActive(true);
  EXPECT_TRUE(GameObject::FindGameObjectsWithTag("Nothing").empty());
  EXPECT_TRUE(room->CompareTag("Zone"));
}

// The finders step over switched-off objects eight at a time: whichever of a long row are on,
// at either side of each step, at the ends or none at all, they are found, in creation order.
TEST_F(FindTest, TagsFindTheActiveAmongManySwitchedOffWhereverTheyStand) {
  std::vector<GameObject*> row;
  for (int i = 0; i < 37; ++i) {
    row.push_back(GameObject::Create("Piece " + std::to_string(i)));
    row.back()->tag = "Piece";
  }
  // The fixture's five objects come first: a step of eight ends between the row's 2 and 3, 10
  // and 11, 18 and 19, 26 and 27, 34 and 35.
  const std::vector<std::vector<int>> cases = {
      {}, {0}, {36}, {2}, {3}, {2, 3}, {10, 11, 12}, {0, 4, 18, 26, 27, 36}, {29, 30, 31, 32, 33, 34, 35, 36}};
  // The cases reuse one row, so each also switches off what the one before left on. The case {2,
  // 3} puts the active pieces at places 7 and 8 of the world's list, counted from 0, on either
  // side of the first step. With 42 objects, the last two pieces fall in a step that is not full.
  for (const std::vector<int>& on : cases) {
    std::vector<GameObject*> expected;
    for (int i = 0; i < 37; ++i) {
      const bool active = std::find(on.begin(), on.end(), i) != on.end();
      row[static_cast<std::size_t>(i)]->SetActive(active);
      if (active) expected.push_back(row[static_cast<std::size_t>(i)]);
    }
    std::string name = "on:";
    for (int i : on) name += " " + std::to_string(i);
    EXPECT_EQ(expected, GameObject::FindGameObjectsWithTag("Piece")) << name;
    // The case with nothing on has no front element to read, so null is picked before front() is
    // called.
    EXPECT_EQ(expected.empty() ? nullptr : expected.front(), GameObject::FindWithTag("Piece")) << name;
  }
}

// The finders read activity from the world's own list before they visit an object: the list must
// follow reparenting, objects made under an inactive parent, and destroys closing it up.
TEST_F(FindTest, FindersFollowActivityThroughReparentingAndDestroys) {
  using List = std::vector<GameObject*>;
  attic->SetActive(false);
  GameObject* early = GameObject::Create("Early");
  GameObject* late = GameObject::Create("Late");
  // Born under an inactive parent, so it must be left out from the start without ever having been
  // switched off.
  GameObject* born = GameObject::Create("Born", attic->transform());
  for (GameObject* go : {early, late, born}) go->tag = "Seen";
  EXPECT_EQ((List{early, late}), GameObject::FindGameObjectsWithTag("Seen"));
  // Late's own switch is not touched; moving it under the inactive Attic is enough to hide it.
  late->transform()->SetParent(attic->transform());
  EXPECT_EQ((List{early}), GameObject::FindGameObjectsWithTag("Seen"));
  // Early and Lamp both stand before Late and Born in creation order, so removing them shifts the
  // places of the two that stay.
  Destroy(early);
  Destroy(lamp);
  engine.RunFrames(1);
  EXPECT_EQ(nullptr, GameObject::FindWithTag("Seen"));
  EXPECT_EQ(nullptr, FindObjectOfType<Marker>());
  attic->SetActive(true);
  // Reparenting does not change the order of the answer: Late was created before Born.
  EXPECT_EQ((List{late, born}), GameObject::FindGameObjectsWithTag("Seen"));
  EXPECT_EQ(born, GameObject::Find("World/Attic/Born"));
  // Becomes a root, so switching Attic off next no longer reaches it, while Late goes dark again.
  born->transform()->SetParent(nullptr);
  attic->SetActive(false);
  EXPECT_EQ((List{born}), GameObject::FindGameObjectsWithTag("Seen"));
  EXPECT_EQ(born, GameObject::Find("Born"));
  EXPECT_EQ(nullptr, GameObject::Find("Late"));
}

// Child lists keep inactive children in their places, so an index means the same whether a child
// is on or off.
TEST_F(FindTest, ChildrenByIndexIncludeInactiveOnesInOrder) {
  attic->SetActive(false);
  ASSERT_EQ(2, world->transform()->childCount());
  EXPECT_EQ(room->transform(), world->transform()->GetChild(0));
  EXPECT_EQ(attic->transform(), world->transform()->GetChild(1));
  EXPECT_EQ(box->transform(), attic->transform()->Find("Box"));
  // Moves the inactive Attic from index 1 to 0, which pushes Room from 0 to 1.
  attic->transform()->SetAsFirstSibling();
  EXPECT_EQ(attic->transform(), world->transform()->GetChild(0));
  EXPECT_EQ(1, room->transform()->GetSiblingIndex());
  EXPECT_EQ(world->transform(), box->transform()->root());
  // Box is a grandchild of World, so IsChildOf looks up the whole chain of parents.
  EXPECT_TRUE(box->transform()->IsChildOf(world->transform()));
  EXPECT_FALSE(world->transform()->IsChildOf(box->transform()));
}

// Until the frame ends, a destroyed object is still found like any other; afterwards the global
// finders and the parent's child list have all let go of it.
TEST_F(FindTest, DestroyedObjectsAreFoundUntilTheEndOfTheFrameOnly) {
  Destroy(lamp);
  EXPECT_EQ(lamp, GameObject::Find("Lamp"));
  Frames(1);
  EXPECT_EQ(nullptr, GameObject::Find("Lamp"));
  EXPECT_EQ(nullptr, FindObjectOfType<Marker>());
  EXPECT_EQ(nullptr, room->transform()->Find("Lamp"));
}

#ifndef NDEBUG
// Room has one child, so 1 is the first index out of range. Built only where NDEBUG is not
// defined, as the check is expected to stop the program.
TEST_F(FindTest, ChildIndexOutOfRangeIsAProgrammingError) {
  EXPECT_DEATH(room->transform()->GetChild(1), "out of range");
}
#endif

}  // namespace
}  // namespace qb::enginetest
