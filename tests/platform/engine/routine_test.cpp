// Routines: when they run and resume, how they stop, and what happens to their frames.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "EngineFixture.h"
#include "platform/log/Log.h"

namespace qb::enginetest {
namespace {

using Lines = std::vector<std::string>;

// Checks the engine's coroutines by starting small routines on host components, running frames and
// comparing the journal with the exact frames expected. StartCoroutine runs a routine up to its
// first wait; later frames resume it when that wait is over. Further tests nest routines, stop
// them, take their host away or let them throw. Whether a routine's frame was released is seen
// from locals whose destructors leave a trace, such as a count or a string. A frame advances
// scaled time by 0.02 s at scale 1, from which the expected frame numbers follow.
class RoutineTest : public EngineTest {};

// The name is taken by value so that it lives in the routine's own frame; a reference could dangle
// once the routine has waited.
Routine Steps(Journal* j, std::string who) {
  j->Add(who, "before");
  co_await NextFrame();
  j->Add(who, "after");
}

// The routine is started after frame 2, so its first line carries a 2 although no frame is
// running. The second part comes one frame later, and the finished routine is no longer counted.
TEST_F(RoutineTest, RunsAtOnceUpToItsFirstWait) {
  Host* h = MakeHost("h");
  Frames(2);
  RoutineId id = h->StartCoroutine(Steps(&journal, "r"));
  EXPECT_EQ((Lines{"2 r before"}), journal.lines());
  EXPECT_TRUE(h->IsRoutineRunning(id));
  Frames(1);
  EXPECT_EQ((Lines{"2 r before", "3 r after"}), journal.lines());
  EXPECT_FALSE(h->IsRoutineRunning(id));
  EXPECT_EQ(0u, engine.world().RoutineCount());
}

Routine WaitThenNote(Journal* j, std::string who, float seconds) {
  co_await WaitForSeconds(seconds);
  j->Add(who, "resumed");
}

// WaitForSeconds counts scaled time from the frame the routine is started in, whichever
// stage starts it.
enum class StartedIn { Start, Update, LateUpdate, BetweenFrames };

// Each wait is 0.5 s, so frames = 0.5 / (0.02 * timeScale), rounded up. Scale 1 gives 25 and scale
// 0.5 gives 50; scale 2 gives 12.5, and the wait is over on the 13th frame.
struct SecondsCase {
  float timeScale;
  StartedIn stage;
  int framesLater;  // -1: never
};

const SecondsCase kSecondsCases[] = {
    {1.0f, StartedIn::Start, 25},         {1.0f, StartedIn::Update, 25}, {1.0f, StartedIn::LateUpdate, 25},
    {1.0f, StartedIn::BetweenFrames, 25}, {0.5f, StartedIn::Update, 50}, {0.5f, StartedIn::Start, 50},
    {2.0f, StartedIn::Update, 13},        {0.0f, StartedIn::Update, -1}, {0.0f, StartedIn::BetweenFrames, -1},
};

// Starts the same wait from each stage and expects the same number of frames after the starting
// one, whichever stage that was.
TEST_F(RoutineTest, WaitForSecondsResumesAfterThatMuchScaledTime) {
  for (const auto& c : kSecondsCases) {
    SCOPED_TRACE(::testing::Message() << "time scale " << c.timeScale << ", stage " << static_cast<int>(c.stage));
    Time::SetTimeScale(c.timeScale);
    journal.Clear();
    // Between frames the wait counts from the frame that has just run; in the other stages it
    // counts from the one about to run. After frame 10, a wait of 25 ends in frame 35 in the first
    // case and in frame 36 in the others.
    const std::uint64_t startFrame = frame() + (c.stage == StartedIn::BetweenFrames ? 0 : 1);
    auto begin = [](Probe& p) { p.StartCoroutine(WaitThenNote(&p.journal(), "w", 0.5f)); };
    // Update and LateUpdate come round every frame, so the start has to be limited to one of them.
    // Start uses begin directly.
    auto once = [begin, startFrame](Probe& p) {
      if (Time::frameCount() == startFrame) begin(p);
    };
    Probe* p = MakeProbe("p");
    switch (c.stage) {
      case StartedIn::Start:
        p->onStart = begin;
        break;
      case StartedIn::Update:
        p->onUpdate = once;
        break;
      case StartedIn::LateUpdate:
        p->onLateUpdate = once;
        break;
      case StartedIn::BetweenFrames:
        begin(*p);
        break;
    }
    // Five frames more than needed, so that a late resume is reported with its frame number
    // instead of as missing. For a wait that must not end, 200 frames are tried.
    Frames(c.framesLater < 0 ? 200 : c.framesLater + 5);
    long long expected = c.framesLater < 0 ? -1 : static_cast<long long>(startFrame) + c.framesLater;
    EXPECT_EQ(expected, journal.FirstFrame("w", "resumed"));
    // The probe goes before the next case, which makes another one and reads the same journal
    // names.
    Destroy(p->gameObject());
    Time::SetTimeScale(1);
    Frames(1);
  }
}

// Ten frames use up 0.2 s, a hundred frozen ones add nothing, and the remaining 0.3 s take fifteen
// more: 10 + 100 + 15 = 125.
TEST_F(RoutineTest, FrozenTimeHoldsAWaitThatGoesOnWhenTimeDoes) {
  Host* h = MakeHost("h");
  h->StartCoroutine(WaitThenNote(&journal, "w", 0.5f));
  Frames(10);  // 0.2 s of the wait gone
  Time::SetTimeScale(0);
  Frames(100);
  EXPECT_TRUE(journal.lines().empty());
  Time::SetTimeScale(1);
  Frames(15);
  EXPECT_EQ(125, journal.FirstFrame("w", "resumed"));
}

Routine RealWait(Journal* j, float seconds) {
  co_await WaitForSecondsRealtime(seconds);
  j->Add("w", "resumed");
}

// Measured against the real clock, so the test looks at the time passed and not at a frame number.
TEST_F(RoutineTest, RealtimeWaitGoesOnAtTimeScaleZero) {
  Host* h = MakeHost("h");
  Time::SetTimeScale(0);
  // Taken before the routine starts, so the time measured cannot come out shorter than the wait
  // itself.
  auto begun = std::chrono::steady_clock::now();
  h->StartCoroutine(RealWait(&journal, 0.05f));
  // Sleeping alone would not do: the wait is checked when a frame runs. The limit of 200 rounds,
  // at least a second in all, ends the test if the routine never resumes.
  for (int i = 0; i < 200 && journal.lines().empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Frames(1);
  }
  ASSERT_EQ(1u, journal.lines().size());
  EXPECT_GE(std::chrono::steady_clock::now() - begun, std::chrono::milliseconds(50));
}

Routine EndOfFrameNote(Journal* j) {
  co_await WaitForEndOfFrame();
  j->Add("r", "end of frame");
}

// A routine started in Update must get its line after LateUpdate of that same frame, not a frame
// later.
TEST_F(RoutineTest, EndOfFrameWaitResumesAfterRenderOfTheSameFrame) {
  Probe* p = MakeProbe("p");
  p->onUpdate = [](Probe& self) {
    if (Time::frameCount() == 2) self.StartCoroutine(EndOfFrameNote(&self.journal()));
  };
  Frames(2);
  EXPECT_EQ((Lines{"2 p Update", "2 p LateUpdate", "2 r end of frame"}), Journal::Tail(journal.lines(), 3));
  journal.Clear();
  // Started between frames it waits for the end of the next one.
  p->StartCoroutine(EndOfFrameNote(&journal));
  // The frame that has just ended does not count: a routine started after it has to wait for the
  // next one.
  EXPECT_TRUE(journal.lines().empty());
  Frames(1);
  EXPECT_EQ("3 r end of frame", journal.lines().back());
}

// Takes a pointer because the condition is read again at each check, and the test changes the flag
// in between.
Routine UntilFlag(Journal* j, const bool* flag) {
  j->Add("r", "waiting");
  co_await WaitUntil([flag] { return *flag; });
  j->Add("r", "resumed");
}

// Two runs: one with the condition true from the beginning, which must pass straight through
// inside StartCoroutine, and one where it turns true in a later frame.
TEST_F(RoutineTest, WaitUntilResumesAtTheFirstRoutineStageWhereItHolds) {
  bool flag = true;
  Probe* p = MakeProbe("p");
  p->StartCoroutine(UntilFlag(&journal, &flag));
  EXPECT_EQ((Lines{"0 p Awake", "0 p OnEnable", "0 r waiting", "0 r resumed"}), journal.lines())
      << "a condition that already holds does not wait";

  flag = false;
  journal.Clear();
  p->StartCoroutine(UntilFlag(&journal, &flag));
  p->onUpdate = [&flag](Probe&) {
    // Set during Update, and the routine is expected to go on in frame 4 itself, so conditions are
    // checked after Update.
    if (Time::frameCount() == 4) flag = true;
  };
  Frames(6);
  EXPECT_EQ(4, journal.FirstFrame("r", "resumed"));
  EXPECT_EQ(1, journal.Count("r", "resumed"));
  EXPECT_TRUE(journal.Has("4 r resumed"));
}

// The flag is shared so that its use count tells how many copies of the condition are alive.
Routine UntilShared(std::shared_ptr<bool> flag) {
  auto raised = [flag] { return *flag; };
  // A named lambda is passed, so the wait holds a copy of its own beside the one in the routine's
  // frame.
  co_await WaitUntil(raised);
  // Keeps the routine alive for one more frame, so that dropping the condition can be told apart
  // from releasing the whole frame.
  co_await NextFrame();
}

TEST_F(RoutineTest, WaitUntilLetsGoOfItsConditionOnceItHolds) {
  Host* h = MakeHost("h");
  auto flag = std::make_shared<bool>(false);
  h->StartCoroutine(UntilShared(flag));
  Frames(2);
  EXPECT_EQ(4, flag.use_count()) << "ours, the parameter, the named lambda, the pending condition";
  *flag = true;
  Frames(1);
  EXPECT_EQ(3, flag.use_count()) << "the condition is dropped once it has held";
  Frames(1);
  EXPECT_EQ(1, flag.use_count()) << "the ended routine's frame holds nothing";
}

// The probe is a local of the routine, so it goes when the routine ends or is torn down, and that
// is noted through released.
Routine Inner(Journal* j, int* released, int frames) {
  FrameProbe probe(released);
  j->Add("inner", "begins");
  for (int i = 0; i < frames; ++i) co_await NextFrame();
  j->Add("inner", "ends");
}

Routine Outer(Journal* j, int* released, int frames) {
  j->Add("outer", "begins");
  co_await Inner(j, released, frames);
  j->Add("outer", *released == 1 ? "goes on, inner released" : "goes on, inner still held");
  co_await NextFrame();
  j->Add("outer", "ends");
}

// The inner routine takes two frames and ends in frame 2. The outer one goes on in that same
// frame, without losing one at the handover, and its own wait takes it to frame 3.
TEST_F(RoutineTest, AwaitedRoutineRunsToItsEndInsideTheOuterOne) {
  Host* h = MakeHost("h");
  int released = 0;
  RoutineId id = h->StartCoroutine(Outer(&journal, &released, 2));
  Frames(4);
  EXPECT_EQ(
      (Lines{"0 outer begins", "0 inner begins", "2 inner ends", "2 outer goes on, inner released", "3 outer ends"}),
      journal.lines());
  EXPECT_FALSE(h->IsRoutineRunning(id));

  journal.Clear();
  // With 0 frames the inner loop has no turn, so everything up to the outer routine's own wait
  // happens inside this call.
  h->StartCoroutine(Outer(&journal, &released, 0));
  EXPECT_EQ((Lines{"4 outer begins", "4 inner begins", "4 inner ends", "4 outer goes on, inner still held"}),
            journal.lines())
      << "an inner routine that never waits does not hold the outer one up";
}

Routine DeepInner(Journal* j) {
  co_await WaitForSeconds(0.1f);
  co_await WaitForEndOfFrame();
  j->Add("deep", "done");
}
Routine Middle(Journal* j) {
  co_await DeepInner(j);
  co_await NextFrame();
  j->Add("middle", "done");
}
Routine Top(Journal* j) {
  co_await Middle(j);
  j->Add("top", "done");
}

// The 0.1 s take five frames, and the wait for the end of the frame finishes within frame 5.
// Middle then waits for frame 6, and Top goes on in that frame as soon as Middle is done.
TEST_F(RoutineTest, NestedRoutinesWaitWithEveryKindOfWait) {
  Host* h = MakeHost("h");
  h->StartCoroutine(Top(&journal));
  Frames(8);
  EXPECT_EQ((Lines{"5 deep done", "6 middle done", "6 top done"}), journal.lines());
}

// Two routines share a name on one host, and a second host uses the same name. After two frames
// the name is stopped on a alone, so its two counts stay at 2 while the others reach 5.
TEST_F(RoutineTest, StopByNameStopsEveryRoutineOfThatNameOnThatHostOnly) {
  Host* a = MakeHost("a");
  Host* b = MakeHost("b");
  a->StartCoroutine("blink", EveryFrame(&journal, "a1", "blink"));
  a->StartCoroutine("blink", EveryFrame(&journal, "a2", "blink"));
  RoutineId other = a->StartCoroutine("other", EveryFrame(&journal, "a", "other"));
  b->StartCoroutine("blink", EveryFrame(&journal, "b", "blink"));
  Frames(2);
  a->StopCoroutine("blink");
  Frames(3);
  EXPECT_EQ(2, journal.Count("a1", "blink"));
  EXPECT_EQ(2, journal.Count("a2", "blink"));
  EXPECT_EQ(5, journal.Count("a", "other"));
  EXPECT_EQ(5, journal.Count("b", "blink"));
  EXPECT_TRUE(a->IsRoutineRunning(other));
  // A name that nothing runs under is no error and must leave the other routines as they are.
  a->StopCoroutine("nothing by that name");
  EXPECT_TRUE(a->IsRoutineRunning(other));
}

// Stopping by id after one frame leaves the second routine running for another, hence one tick
// against two.
TEST_F(RoutineTest, StopByIdAndStopAll) {
  Host* a = MakeHost("a");
  RoutineId first = a->StartCoroutine(EveryFrame(&journal, "first", "tick"));
  RoutineId second = a->StartCoroutine(EveryFrame(&journal, "second", "tick"));
  Frames(1);
  a->StopCoroutine(first);
  EXPECT_FALSE(a->IsRoutineRunning(first));
  EXPECT_TRUE(a->IsRoutineRunning(second));
  Frames(1);
  a->StopAllCoroutines();
  Frames(2);
  EXPECT_EQ(1, journal.Count("first", "tick"));
  EXPECT_EQ(2, journal.Count("second", "tick"));
  EXPECT_FALSE(a->IsRoutineRunning(second));
}

// Has no end of its own, so its frame can be released only by the engine letting go of it. The
// seconds flag picks the kind of wait; 0.02 s is one frame at scale 1, so both kinds tick at the
// same pace.
Routine HeldForever(Journal* j, std::string who, int* released, bool seconds) {
  FrameProbe probe(released);
  for (;;) {
    if (seconds) {
      co_await WaitForSeconds(0.02f);
    } else {
      co_await NextFrame();
    }
    j->Add(who, "tick");
  }
}

// One way for a routine to lose its host, either directly or through the parent, paired with the
// kind of wait the routine is in when it happens.
struct HostLossCase {
  const char* how;
  bool secondsWait;
  void (*lose)(Component* host);
};

const HostLossCase kHostLossCases[] = {
    {"object destroyed", false, [](Component* h) { Destroy(h->gameObject()); }},
    {"component destroyed", false, [](Component* h) { Destroy(h); }},
    {"parent destroyed", true, [](Component* h) { Destroy(h->transform()->parent()->gameObject()); }},
    {"object deactivated", true, [](Component* h) { h->gameObject()->SetActive(false); }},
    {"parent deactivated", false, [](Component* h) { h->transform()->parent()->gameObject()->SetActive(false); }},
};

// After the loss there may be one more tick, but no more once the next frame has ended, and the
// routine's frame must be released exactly once.
TEST_F(RoutineTest, RoutineOfALostHostNeverResumesAndReleasesItsFrame) {
  for (const auto& c : kHostLossCases) {
    SCOPED_TRACE(c.how);
    journal.Clear();
    GameObject* parent = GameObject::Create("parent");
    Ref<GameObject> parentRef(parent);
    Host* h = GameObject::Create("h", parent->transform())->AddComponent<Host>();
    int released = 0;
    h->StartCoroutine(HeldForever(&journal, "h", &released, c.secondsWait));
    Frames(2);
    c.lose(h);
    Frames(1);  // destruction lands at the end of this frame
    const int ticks = journal.Count("h", "tick");
    // Two ticks from the frames before the loss, and perhaps a third: a destroyed host lives until
    // the end of the frame, so its routine may still be resumed in it.
    EXPECT_LE(ticks, 3);
    EXPECT_EQ(1, released);
    Frames(5);
    EXPECT_EQ(ticks, journal.Count("h", "tick"));
    EXPECT_EQ(1, released);
    // Where the case destroyed the parent itself, the ref is empty and there is nothing left to
    // clean up.
    if (parentRef) Destroy(parentRef.get());
    Frames(1);
  }
}

// A local that reads its host as it goes, as a guard restoring the host's state would.
struct HostReader {
  Component* host;
  std::string* lastWords;
  // Runs when the routine's frame is torn down. If the host went first, this would read freed
  // memory, so the order is part of what is tested.
  ~HostReader() { *lastWords = host->gameObject()->name + " still readable"; }
};

Routine Guarded(Component* host, std::string* lastWords) {
  HostReader reader{host, lastWords};
  for (;;) co_await NextFrame();
}

// Pins the order of teardown: the routine's frame goes first, its host after it. The string starts
// out empty, so the text also proves that the destructor ran.
TEST_F(RoutineTest, FrameOfADestroyedHostIsReleasedWhileTheHostCanStillBeRead) {
  std::string lastWords;
  Host* h = MakeHost("guarded");
  h->StartCoroutine(Guarded(h, &lastWords));
  Frames(1);
  Destroy(h->gameObject());
  Frames(1);
  EXPECT_EQ("guarded still readable", lastWords);
}

// Loses its host, or just itself, while it is the code being run. A coroutine may be destroyed
// only while it is suspended, so it has to be allowed to reach its next wait before its frame
// goes.
Routine StopsItself(Journal* j, Component* host, int* released, int how) {
  FrameProbe probe(released);
  j->Add("r", "runs");
  co_await NextFrame();
  switch (how) {
    case 0:
      // Must match the name that the test starts this routine under.
      host->StopCoroutine("self");
      break;
    case 1:
      host->StopAllCoroutines();
      break;
    case 2:
      Destroy(host->gameObject());
      break;
    case 3:
      host->gameObject()->SetActive(false);
      break;
    case 4:
      Destroy(host);
      break;
  }
  j->Add("r", "goes on to its next wait");
  // The routine is over once it gets here; the line after this wait must not appear in the
  // journal.
  co_await NextFrame();
  j->Add("r", "resumed after stopping");
}

// Whichever way it is stopped, the routine must finish the stretch it is in, not resume after it,
// and release its frame once.
TEST_F(RoutineTest, RoutineThatStopsOrDestroysItsOwnHostIsSafe) {
  const char* hows[] = {"StopCoroutine(name)", "StopAllCoroutines", "Destroy(object)", "SetActive(false)",
                        "Destroy(component)"};
  for (int how = 0; how < 5; ++how) {
    SCOPED_TRACE(hows[how]);
    journal.Clear();
    Host* h = MakeHost("h");
    // Watches the object, since after some of the cases the pointer h no longer points to a living
    // component.
    Ref<GameObject> object(h->gameObject());
    int released = 0;
    h->StartCoroutine("self", StopsItself(&journal, h, &released, how));
    Frames(4);
    EXPECT_EQ(1, journal.Count("r", "goes on to its next wait"));
    EXPECT_EQ(0, journal.Count("r", "resumed after stopping"));
    EXPECT_EQ(1, released);
    if (object) Destroy(object.get());
    Frames(1);
  }
}

Routine Throws(Journal* j, bool beforeFirstWait) {
  // This throw happens inside StartCoroutine, before the caller has an id back.
  if (beforeFirstWait) throw std::runtime_error("boom before waiting");
  co_await NextFrame();
  j->Add("r", "about to throw");
  throw std::runtime_error("boom in a routine");
  co_await NextFrame();
  j->Add("r", "after the throw");
}

// Covers a throw inside StartCoroutine and one in a later frame. Both are logged as errors and end
// their own routine; the sibling routine and the host's Update still run in all three frames.
TEST_F(RoutineTest, ExceptionIsLoggedAndEndsTheRoutineOnly) {
  LogCapture log;
  Probe* p = MakeProbe("p");
  p->StartCoroutine(EveryFrame(&journal, "sibling", "tick"));
  RoutineId thrower = p->StartCoroutine(Throws(&journal, false));
  RoutineId early = p->StartCoroutine(Throws(&journal, true));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "boom before waiting"));
  EXPECT_FALSE(p->IsRoutineRunning(early));
  Frames(3);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "boom in a routine"));
  EXPECT_EQ(1, journal.Count("r", "about to throw"));
  EXPECT_EQ(0, journal.Count("r", "after the throw"));
  EXPECT_FALSE(p->IsRoutineRunning(thrower));
  EXPECT_EQ(3, journal.Count("sibling", "tick"));
  EXPECT_EQ(3, journal.Count("p", "Update"));
}

Routine InnerThrows() {
  co_await NextFrame();
  throw std::runtime_error("boom inside");
}
Routine OuterOfThrower(Journal* j) {
  co_await InnerThrows();
  j->Add("outer", "went on after a failed inner routine");
  co_await NextFrame();
  j->Add("outer", "still going");
}
// The exception comes out of the co_await itself, so an ordinary try block around it is enough.
Routine OuterCatches(Journal* j) {
  try {
    co_await InnerThrows();
  } catch (const std::runtime_error& e) {
    j->Add("outer", std::string("caught ") + e.what());
  }
  // C++ does not allow co_await inside a catch handler, so a wait that follows a failure has to
  // stand after it.
  co_await NextFrame();
  j->Add("outer", "goes on");
}

// An exception passes from the inner routine to the one awaiting it. Uncaught, it ends both and is
// logged once, not once for each level; caught, it leaves no trace in the log.
TEST_F(RoutineTest, ExceptionInAnAwaitedRoutineEndsTheOuterOneTooUnlessCaught) {
  LogCapture log;
  Host* h = MakeHost("h");
  RoutineId id = h->StartCoroutine(OuterOfThrower(&journal));
  Frames(3);
  EXPECT_TRUE(journal.lines().empty());
  EXPECT_EQ(1, log.Count("boom inside"));
  EXPECT_FALSE(h->IsRoutineRunning(id));

  log.Clear();
  // Started after frame 3, so the inner routine throws in frame 4 and the outer one, having caught
  // it, goes on in frame 5.
  h->StartCoroutine(OuterCatches(&journal));
  Frames(3);
  EXPECT_EQ((Lines{"4 outer caught boom inside", "5 outer goes on"}), journal.lines());
  EXPECT_EQ(0, log.Count("boom inside")) << "a caught exception is the routine's own business";
}

// The refusal gives the id 0 and logs the object's name. Calling Steps only builds the routine:
// its first line is missing from the journal, so not even the part before the first wait has run.
TEST_F(RoutineTest, StartOnAnInactiveObjectIsRefusedAndLogged) {
  LogCapture log;
  Host* h = MakeHost("sleepy");
  h->gameObject()->SetActive(false);
  RoutineId id = h->StartCoroutine("nap", Steps(&journal, "r"));
  EXPECT_EQ(0u, id);
  EXPECT_TRUE(journal.lines().empty());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "sleepy"));
  Frames(2);
  EXPECT_TRUE(journal.lines().empty());
}

// The new routine runs up to its first wait in the middle of the one that starts it. It must not
// be resumed again in frame 1, though the engine is still resuming routines at that point.
TEST_F(RoutineTest, RoutineStartedByARoutineRunsAtOnceAndIsResumedFromTheNextFrame) {
  Host* h = MakeHost("h");
  // What the lambda needs comes in as parameters, which are copied into the routine's frame;
  // captures would stay in the lambda object and be lost if that went first.
  auto starter = [](Journal* j, Component* host) -> Routine {
    co_await NextFrame();
    j->Add("starter", "starts another");
    host->StartCoroutine(Steps(j, "started"));
    j->Add("starter", "goes on");
  };
  h->StartCoroutine(starter(&journal, h));
  Frames(3);
  EXPECT_EQ((Lines{"1 starter starts another", "1 started before", "1 starter goes on", "2 started after"}),
            journal.lines());
}

}  // namespace
}  // namespace qb::enginetest
