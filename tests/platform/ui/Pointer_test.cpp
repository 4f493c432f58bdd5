// What the pointer does to controls: which one is hit, when a click happens, which control is
// selected, listeners kept across RemoveAllListeners, drags, and that the game sees the pointer too.
#include <functional>

#include "UiFixture.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/ui/EventTrigger.h"

namespace qb::uitest {
namespace {

// Two overlapping buttons: Front is drawn after Back, so it is on top where they overlap.
struct TwoButtons : UiStage {
  // Both are centred, so the middle lies in both, while a point between 100 and 200 units out
  // along an axis lies in Back alone. Creation order makes Front the later sibling.
  TwoButtons() {
    back = MakeButton("Back", canvasObject->transform(), {0, 0}, {400, 400});
    front = MakeButton("Front", canvasObject->transform(), {0, 0}, {200, 200});
  }
  Button* back = nullptr;
  Button* front = nullptr;
};

class HitTest : public ::testing::Test, public TwoButtons {};

// A plain TEST with its own suite name, because GoogleTest does not let TEST and TEST_F share a
// suite. The stage is built inside the loop instead of by a fixture, as the cases rearrange it in
// ways that must not carry over.
TEST(HitTesting, TheTopmostActiveRaycastTargetTakesTheClick) {
  using T = TwoButtons;
  struct Case {
    const char* what;
    // Changes the fresh stage before the single tap at the centre, where Front and Back overlap.
    std::function<void(T&)> arrange;
    const char* clicked;  // nullptr: no button
  };
  const Case cases[] = {
      {"the one drawn last wins", [](T&) {}, "Front"},
      {"an inactive control is not there", [](T& t) { t.front->gameObject()->SetActive(false); }, "Back"},
      {"a disabled graphic is not there", [](T& t) { t.front->GetComponent<Image>()->SetEnabled(false); }, "Back"},
      {"a graphic that is no raycast target lets the pointer through",
       [](T& t) { t.front->GetComponent<Image>()->raycastTarget = false; }, "Back"},
      {"sibling order decides, not creation order", [](T& t) { t.front->transform()->SetAsFirstSibling(); }, "Back"},
      {"a control that is not interactable still catches the pointer", [](T& t) { t.front->interactable = false; },
       nullptr},
      {"a group that is not interactable still catches the pointer",
       [](T& t) {
         // Blocking raycasts is left at its default here. The group therefore refuses the click
         // yet still hides Back from the pointer, which is why no button is expected.
         auto* g = t.front->gameObject()->AddComponent<CanvasGroup>();
         g->interactable = false;
       },
       nullptr},
      {"an invisible group that blocks raycasts still counts",
       [](T& t) { t.front->gameObject()->AddComponent<CanvasGroup>()->alpha = 0; }, "Front"},
      {"an invisible group that does not block raycasts lets the pointer through",
       [](T& t) {
         auto* g = t.front->gameObject()->AddComponent<CanvasGroup>();
         // Alpha is set to 0 here as well, but the case above shows that alone does not let the
         // pointer through. It is blocksRaycasts that decides.
         g->alpha = 0;
         g->blocksRaycasts = false;
       },
       "Back"},
      {"a group several levels up passes the pointer through its whole subtree",
       [](T& t) {
         // Holder is created after Back, so Front stays on top in drawing order after the move. A
         // click on Back can then come only from the group two levels up. Holder and Mid have no
         // RectTransform and so leave Front centred.
         GameObject* holder = GameObject::Create("Holder", t.canvasObject->transform());
         GameObject* mid = GameObject::Create("Mid", holder->transform());
         t.front->transform()->SetParent(mid->transform(), false);
         holder->AddComponent<CanvasGroup>()->blocksRaycasts = false;
       },
       "Back"},
      {"a disabled group component has no effect",
       [](T& t) {
         auto* g = t.front->gameObject()->AddComponent<CanvasGroup>();
         g->blocksRaycasts = false;
         // Were the disabled group still read, its blocksRaycasts = false would send the click to
         // Back.
         g->SetEnabled(false);
       },
       "Front"},
      {"a canvas of a higher sort order is on top whatever the order made",
       [](T& t) {
         // The canvases get orders 1, 0 and -1, and the lowest is made last. Neither first made
         // nor last made would pick Overlay, so the result rests on sortOrder.
         GameObject* over = GameObject::Create("Over");
         over->AddComponent<Canvas>()->sortOrder = 1;
         t.MakeButton("Overlay", over->transform(), {0, 0}, {100, 100});
         t.canvas->sortOrder = 0;
         // A later canvas with a lower order stays below.
         GameObject* under = GameObject::Create("Under");
         under->AddComponent<Canvas>()->sortOrder = -1;
         t.MakeButton("Underlay", under->transform(), {0, 0}, {100, 100});
       },
       "Overlay"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TwoButtons t;
    c.arrange(t);
    t.Tap(t.ScreenAt({0, 0}));
    // Summed over all the names so that a second control clicked by the same tap is noticed, not
    // just the expected one.
    int total = 0;
    for (auto& [name, n] : t.clicks) total += n;
    if (c.clicked) {
      EXPECT_EQ(t.clicks[c.clicked], 1);
      EXPECT_EQ(total, 1) << "only one control clicked";
    } else {
      EXPECT_EQ(total, 0);
    }
  }
}

TEST_F(HitTest, OutsideTheFrontButtonTheBackOneIsHit) {
  // Back reaches 200 units from the centre and Front 100, so 150 is in Back alone and 300 is
  // outside both.
  Tap(ScreenAt({150, 0}));  // inside Back only
  EXPECT_EQ(clicks["Back"], 1);
  EXPECT_EQ(clicks["Front"], 0);
  Tap(ScreenAt({300, 0}));  // outside both
  // Still 1 from the first tap: the second one added nothing.
  EXPECT_EQ(clicks["Back"], 1);
  EXPECT_EQ(ui.Raycast(ScreenAt({300, 0})), nullptr);
  // The list runs from the topmost down, and it includes controls that are covered by others.
  auto all = ui.RaycastAll(ScreenAt({0, 0}));
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->gameObject(), front->gameObject());
  EXPECT_EQ(all[1]->gameObject(), back->gameObject());
}

TEST_F(HitTest, ALabelOnAButtonPassesThePressToTheButton) {
  // The label is a child of Front and drawn over it, so it is what the pointer hits. The press
  // then has to climb to the parent to find a handler.
  GameObject* label = Element("Label", front->transform(), {0, 0}, {150, 50});
  label->AddComponent<Image>();  // a raycast target of its own, with no handler
  Tap(ScreenAt({0, 0}));
  EXPECT_EQ(clicks["Front"], 1);
}

class ClickTest : public UiTest {
 protected:
  void SetUp() override {
    // A and B lie apart on either side of the centre, so a gesture can start on one and end on the
    // other, or pass over empty space above them.
    a = MakeButton("A", canvasObject->transform(), {-300, 0});
    b = MakeButton("B", canvasObject->transform(), {300, 0});
  }
  Button* a = nullptr;
  Button* b = nullptr;
};

TEST_F(ClickTest, AClickIsAPressAndAReleaseOnTheSameButton) {
  struct Case {
    const char* what;
    Vector2 press, release;  // units from the centre
    int clicksA, clicksB;
  };
  const Case cases[] = {
      {"press and release on A", {-300, 0}, {-300, 0}, 1, 0},
      {"moving about inside A still clicks", {-350, -20}, {-250, 30}, 1, 0},
      {"press on A, release on B", {-300, 0}, {300, 0}, 0, 0},
      {"press on B, release on A", {300, 0}, {-300, 0}, 0, 0},
      {"press on nothing, release on A", {0, 500}, {-300, 0}, 0, 0},
      {"press on A, release on nothing", {-300, 0}, {0, 500}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The stage is shared by all the cases, so the counts start again from nothing for each.
    clicks.clear();
    input.Press(ScreenAt(c.press)).MoveTo(ScreenAt(c.release)).Release();
    // The script plays one step a frame: press, move and release take three, which leaves one to
    // spare.
    Frames(4);
    EXPECT_EQ(clicks["A"], c.clicksA);
    EXPECT_EQ(clicks["B"], c.clicksB);
  }
}

TEST_F(ClickTest, PressAndReleaseInOneFrameClicks) {
  // Sets both edges in a single frame with held already false, as a very quick tap would. The
  // press has to be handled before the release, and a UI that looked at held alone would miss the
  // tap.
  input.Then([&](InputState& s) {
    s.pointer.pressed = s.pointer.released = true;
    s.pointer.held = false;
    s.pointer.position = ScreenAt({-300, 0});
  });
  Frames(1);
  EXPECT_EQ(clicks["A"], 1);
}

TEST_F(ClickTest, TheHeldButtonShowsItsPressedTint) {
  a->pressedColor = Color(0.5f, 0.5f, 0.5f, 1);
  a->GetComponent<Image>()->color = Color(1, 0, 0, 1);
  // Three scripted frames: the press, a wait, the release. Running one stops while the button is
  // down, and the two run later finish the gesture.
  input.Press(ScreenAt({-300, 0})).Wait(1).Release();
  Frames(1);
  RenderFrame held = Collect();
  ASSERT_EQ(held.ui.size(), 2u);
  EXPECT_TRUE(a->pressed());
  // The tint multiplies the image's own colour: red 1 * 0.5 = 0.5 and green 0 * 0.5 = 0. Had it
  // replaced the colour, green would be 0.5. A was made first, so its quad is at index 0.
  EXPECT_FLOAT_EQ(held.ui[0].color.r, 0.5f);
  EXPECT_FLOAT_EQ(held.ui[0].color.g, 0.0f);
  EXPECT_FLOAT_EQ(held.ui[1].color.r, 1.0f) << "the other button keeps its colour";
  Frames(2);
  EXPECT_FALSE(a->pressed());
  EXPECT_FLOAT_EQ(Collect().ui[0].color.r, 1.0f);

  // The disabled tint shows at the next collection without a frame in between. The image's alpha
  // is 1, so the product is the alpha of disabledColor.
  a->interactable = false;
  EXPECT_FLOAT_EQ(Collect().ui[0].color.a, a->disabledColor.a);
}

TEST_F(ClickTest, TheClickedControlIsSelectedAndAPressElsewhereClearsIt) {
  GameObject* seenInHandler = nullptr;
  // Runs inside the click, so it proves that the selection is set before onClick is raised.
  // Checking after the tap could not tell the two orders apart.
  a->onClick.AddPersistent([&] { seenInHandler = events->currentSelectedGameObject(); });
  Tap(ScreenAt({-300, 0}));
  EXPECT_EQ(seenInHandler, a->gameObject()) << "a toggle's handler reads the control being clicked";
  EXPECT_EQ(events->currentSelectedGameObject(), a->gameObject());

  Tap(ScreenAt({300, 0}));
  EXPECT_EQ(events->currentSelectedGameObject(), b->gameObject());

  // B is selected at this point, so the refused press has to clear the old selection as well as
  // not make a new one.
  b->interactable = false;
  Tap(ScreenAt({300, 0}));
  EXPECT_EQ(events->currentSelectedGameObject(), nullptr) << "a control that refuses the press is not selected";

  events->SetSelectedGameObject(a->gameObject());
  EXPECT_EQ(events->currentSelectedGameObject(), a->gameObject());
  Tap(ScreenAt({0, 700}));  // empty space
  EXPECT_EQ(events->currentSelectedGameObject(), nullptr);

  // Selected from code once more, as the tap on empty space has just cleared it. A frame is run
  // after Destroy before the selection is read.
  events->SetSelectedGameObject(a->gameObject());
  Destroy(a->gameObject());
  Frames(1);
  EXPECT_EQ(events->currentSelectedGameObject(), nullptr) << "a destroyed control is not left selected";
}

TEST_F(ClickTest, PersistentListenersOutliveRemoveAllListeners) {
  std::vector<std::string> calls;
  Button* c = MakeButton("C", canvasObject->transform(), {0, -400});
  c->onClick.AddPersistent([&] { calls.push_back("scene"); });
  c->onClick.AddListener([&] { calls.push_back("runtime 1"); });
  // The id singles out this listener, so the removal further down leaves "runtime 1" and the
  // scene's listener in place.
  ListenerId second = c->onClick.AddListener([&] { calls.push_back("runtime 2"); });
  Tap(ScreenAt({0, -400}));
  EXPECT_EQ(calls, (std::vector<std::string>{"scene", "runtime 1", "runtime 2"}));

  calls.clear();
  c->onClick.RemoveListener(second);
  Tap(ScreenAt({0, -400}));
  EXPECT_EQ(calls, (std::vector<std::string>{"scene", "runtime 1"}));

  calls.clear();
  c->onClick.RemoveAllListeners();
  // The second call finds no runtime listeners left. It must change nothing, and in particular
  // must not reach the persistent ones.
  c->onClick.RemoveAllListeners();
  Tap(ScreenAt({0, -400}));
  EXPECT_EQ(calls, (std::vector<std::string>{"scene"}));
  // One for each of the three taps, counted by the listener that MakeButton added, which neither
  // kind of removal touched.
  EXPECT_EQ(clicks["C"], 3) << "the fixture's own scene binding stayed as well";
}

TEST_F(ClickTest, AListenerAddedDuringAClickRunsFromTheNextOne) {
  int later = 0;
  // The outer listener adds another at each click. The first tap adds one that does not run yet,
  // so later stays 0. The second tap runs that one and adds a further one that waits, giving 1. If
  // additions joined the click in progress, the first check would already see 1.
  a->onClick.AddListener([&] { a->onClick.AddListener([&] { ++later; }); });
  Tap(ScreenAt({-300, 0}));
  EXPECT_EQ(later, 0);
  Tap(ScreenAt({-300, 0}));
  EXPECT_EQ(later, 1);
}

TEST_F(ClickTest, AHandlerMayHideItsOwnPanel) {
  // Switches off the object whose click is still being delivered, so the UI has to cope with the
  // control going inactive under it. The second tap then finds nothing to hit, and the count stays
  // at 1.
  a->onClick.AddListener([&] { a->gameObject()->SetActive(false); });
  Tap(ScreenAt({-300, 0}));
  EXPECT_FALSE(a->gameObject()->activeSelf());
  Tap(ScreenAt({-300, 0}));
  EXPECT_EQ(clicks["A"], 1);
}

// Notes whether the game code saw the press in the frame the UI took it.
class PressWatcher : public Component {
 public:
  int seen = 0;
  void Update() override {
    // True in the frame the button goes down and not while it is held, so one tap adds exactly
    // one.
    if (Input::GetMouseButtonDown(0)) ++seen;
  }
};

TEST_F(ClickTest, TheGameSeesThePressTheUiTook) {
  auto* watcher = GameObject::Create("Watcher")->AddComponent<PressWatcher>();
  Tap(ScreenAt({-300, 0}));
  EXPECT_EQ(clicks["A"], 1);
  EXPECT_EQ(watcher->seen, 1);
  // The press is left held at first, because IsPointerOverGameObject is expected to be true only
  // while the pointer is down on a control. Release then clears it, and a press on empty space
  // never sets it.
  input.Press(ScreenAt({-300, 0}));
  Frames(1);
  EXPECT_TRUE(events->IsPointerOverGameObject());
  input.Release();
  Frames(2);
  EXPECT_FALSE(events->IsPointerOverGameObject()) << "the pointer is up again";
  input.Press(ScreenAt({0, 700}));
  Frames(1);
  EXPECT_FALSE(events->IsPointerOverGameObject()) << "held over nothing";
  input.Release();
  Frames(1);
}

TEST(UiWithoutEventSystem, TakesNoInputAndSaysSoOnce) {
  // Declared first so that it is listening before the engine and the UI exist, and is destroyed
  // after them. The test builds its own engine because the fixture comes with an event system.
  LogCapture log;
  ScriptedInput input;
  Engine engine;
  engine.SetInputSource(&input);
  UiSystem ui(engine, CollectByHand());
  GameObject* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<Canvas>();
  GameObject* go = GameObject::Create("Button", canvas->transform());
  // Far larger than the screen needs, so the presses at 270, 480 are sure to fall on the button
  // and the missing clicks cannot be put down to a miss.
  go->AddComponent<RectTransform>()->sizeDelta = {2000, 4000};
  go->AddComponent<Image>();
  int clicked = 0;
  go->AddComponent<Button>()->onClick.AddPersistent([&] { ++clicked; });
  input.Press({270, 480}).Release().Press({270, 480}).Release();
  engine.RunFrames(4);
  EXPECT_EQ(clicked, 0);
  // Four frames and two presses pass without an event system, yet the message appears a single
  // time.
  EXPECT_EQ(log.Count("no EventSystem"), 1);

  // Adding one brings the UI to life.
  GameObject::Create("EventSystem")->AddComponent<EventSystem>();
  // The same canvas and button are used, and clicked is still 0, so the one click comes from this
  // press. The earlier ones are not replayed.
  input.Press({270, 480}).Release();
  engine.RunFrames(2);
  EXPECT_EQ(clicked, 1);
}

// A drag area with a journal of its events.
class DragTest : public UiTest {
 protected:
  void SetUp() override {
    // 1080x1920 units fill the 540x960 screen, so the drags below may start anywhere. The image is
    // fully transparent but has to be there as the raycast target that catches the pointer.
    GameObject* area = Element("DragArea", canvasObject->transform(), {0, 0}, {1080, 1920});
    area->AddComponent<Image>()->color = Color::clear();
    trigger = area->AddComponent<EventTrigger>();
    trigger->onBeginDrag.AddPersistent([&](const PointerEventData& e) { Note("begin", e); });
    trigger->onDrag.AddPersistent([&](const PointerEventData& e) { Note("drag", e); });
    trigger->onEndDrag.AddPersistent([&](const PointerEventData& e) { Note("end", e); });
    trigger->onPointerDown.AddPersistent([&](const PointerEventData& e) { Note("down", e); });
    trigger->onPointerUp.AddPersistent([&](const PointerEventData& e) { Note("up", e); });
  }
  // Keeps copies of the values with the frame they came in, so the tests can check order and
  // timing after the whole gesture has been played.
  struct Event {
    std::string what;
    std::uint64_t frame;
    Vector2 position, delta, pressPosition;
  };
  void Note(const char* what, const PointerEventData& e) {
    events_.push_back({what, Time::frameCount(), e.position, e.delta, e.pressPosition});
  }
  int Count(const std::string& what) const {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (auto& e : events_) n += e.what == what;
    return n;
  }
  std::vector<std::string> Sequence() const {
    std::vector<std::string> out;
    for (auto& e : events_) out.push_back(e.what);
    return out;
  }

  EventTrigger* trigger = nullptr;
  std::vector<Event> events_;
};

TEST_F(DragTest, BeginsOnceMovesEveryFrameWithItsDeltaAndEndsOnce) {
  // Ten frames of 30 pixels up each, then the release.
  input.Drag({200, 100}, {200, 400}, 10);
  // One frame for the press, ten for the moves and one for the release. The points here are pixels
  // from the bottom-left, not canvas units.
  Frames(12);
  // These stop the test on a wrong count, since the code below reads the journal by index.
  ASSERT_EQ(Count("begin"), 1);
  ASSERT_EQ(Count("drag"), 10);
  ASSERT_EQ(Count("end"), 1);
  std::vector<std::string> expected{"down", "begin"};
  for (int i = 0; i < 10; ++i) expected.push_back("drag");
  // The pointer going up is reported before the end of the drag.
  expected.insert(expected.end(), {"up", "end"});
  EXPECT_EQ(Sequence(), expected);

  std::uint64_t previous = 0;
  for (const Event& e : events_) {
    // The press position must stay at the start through the whole gesture, the end included, and
    // not follow the pointer.
    EXPECT_EQ(e.pressPosition, Vector2(200, 100)) << e.what;
    if (e.what != "drag") continue;
    EXPECT_FLOAT_EQ(e.delta.x, 0);
    EXPECT_NEAR(e.delta.y, 30, 1e-3f);
    // 0 stands for no move seen yet, so the first one has nothing to be compared with.
    if (previous) {
      EXPECT_EQ(e.frame, previous + 1) << "one move a frame";
    }
    previous = e.frame;
  }
  EXPECT_EQ(events_[1].frame, events_[2].frame) << "the first move comes with the begin";
  EXPECT_NEAR(events_.back().position.y, 400, 1e-3f);
}

TEST_F(DragTest, AHeldPointerThatStaysStillSendsNoMoves) {
  // Nine scripted frames: press, move, five still ones, move, release. Only the two that change
  // the position may send a drag, and the pause must not end it or begin a second one.
  input.Press({200, 100}).MoveTo({200, 160}).Wait(5).MoveTo({200, 190}).Release();
  Frames(10);
  EXPECT_EQ(Count("begin"), 1);
  EXPECT_EQ(Count("drag"), 2);
  EXPECT_EQ(Count("end"), 1);
}

TEST_F(DragTest, AMoveShorterThanTheThresholdIsNoDrag) {
  // 4 across and 5 up is about 6.4 pixels from the press, below the default threshold. Down and up
  // still arrive, since the threshold concerns drags alone.
  input.Press({200, 100}).MoveTo({204, 105}).Release();
  Frames(4);
  EXPECT_EQ(Count("begin"), 0);
  EXPECT_EQ(Count("drag"), 0);
  EXPECT_EQ(Count("end"), 0);
  EXPECT_EQ(Count("up"), 1);

  // With no threshold a single pixel is enough. The journal is emptied first, as the short gesture
  // above left its down and up in it.
  events->pixelDragThreshold = 0;
  events_.clear();
  input.Press({200, 100}).MoveTo({201, 100}).Release();
  Frames(4);
  EXPECT_EQ(Sequence(), (std::vector<std::string>{"down", "begin", "drag", "up", "end"}));
}

TEST_F(DragTest, ADragStartedOnAButtonOverTheAreaCancelsTheClick) {
  // Skip is a child of the drag area. It takes the press itself, while the drag goes to the
  // nearest ancestor that handles drags, so one gesture involves two objects.
  MakeButton("Skip", trigger->transform(), {0, 0});
  Vector2 at = ScreenAt({0, 0});
  input.Drag(at, at + Vector2(0, 200), 5);
  Frames(7);
  EXPECT_EQ(clicks["Skip"], 0);
  EXPECT_EQ(Count("begin"), 1);
  EXPECT_EQ(Count("end"), 1);

  // Shows that the click was lost to the drag and not to the button's place inside the area. The
  // count goes from 0 to 1.
  Tap(at);
  EXPECT_EQ(clicks["Skip"], 1) << "a plain tap on it still clicks";
}

TEST_F(DragTest, ATriggerWithoutDragListenersLeavesTheDragToTheOneAbove) {
  GameObject* inner = Element("Inner", trigger->transform(), {0, 0}, {300, 300});
  inner->AddComponent<Image>();
  int downs = 0;
  // It listens for the press alone. Each kind of event is matched on its own: the press stops at
  // Inner, while the drag passes it by because nothing there listens for one.
  inner->AddComponent<EventTrigger>()->onPointerDown.AddPersistent([&](const PointerEventData&) { ++downs; });
  Vector2 at = ScreenAt({0, 0});
  // Four moves of 25 pixels. Inner is 150 pixels wide on screen, so the last one lies outside it,
  // and the area still gets all four.
  input.Drag(at, at + Vector2(100, 0), 4);
  Frames(6);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(Count("down"), 0) << "the press went to the inner trigger";
  EXPECT_EQ(Count("begin"), 1);
  EXPECT_EQ(Count("drag"), 4);
}

TEST_F(DragTest, ADisabledTriggerHearsNothing) {
  // The listeners stay attached and the image still catches the pointer, yet not even the press
  // may reach the journal.
  trigger->SetEnabled(false);
  input.Drag({200, 100}, {200, 400}, 5);
  Frames(7);
  EXPECT_TRUE(events_.empty());
}

}  // namespace
}  // namespace qb::uitest
