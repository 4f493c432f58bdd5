// Delayed calls by name: timing in scaled time, cancelling, and their tie to the component.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/log/Log.h"

namespace qb::enginetest {
namespace {

// Writes each call that reaches it into the journal, so a test can read off the frame in which a
// delayed call fired.
class Bell : public Component {
 public:
  explicit Bell(Journal* j) : j_(j) {}
  void Ring() { j_->Add(gameObject()->name, "Ring"); }
  void Chime() { j_->Add(gameObject()->name, "Chime"); }
  // Re-arms from inside a delayed call.
  void Echo() {
    j_->Add(gameObject()->name, "Echo");
    // The count goes up before the test, so the first and second calls re-arm and the third does
    // not: three lines in all.
    if (++echoes < 3) Invoke("Echo", 0.1f);
  }
  // Cancels itself from inside its own repeating call.
  void Once() {
    j_->Add(gameObject()->name, "Once");
    CancelInvoke("Once");
  }
  int echoes = 0;

 private:
  Journal* j_;
};
// Ties the strings given to Invoke to the methods; a name that is not listed here cannot be
// resolved for a Bell.
const InvokeTable<Bell> kBellCalls{
    {"Ring", &Bell::Ring}, {"Chime", &Bell::Chime}, {"Echo", &Bell::Echo}, {"Once", &Bell::Once}};

// A class with no table at all.
class Mute : public Component {};

class InvokeTest : public EngineTest {
 protected:
  Bell* MakeBell(std::string name = "bell") {
    return GameObject::Create(std::move(name))->AddComponent<Bell>(&journal);
  }
};

Routine SleepFor(float seconds) { co_await WaitForSeconds(seconds); }

// A frame lasts 0.02 s here. The ring is due 0.3 s after it is asked for, so 10 frames later 0.1 s
// is left, which at half speed takes 0.2 real seconds. With the ring cancelled, the sleeping
// routine is next, with 1.0 - 0.2 = 0.8 s to go.
TEST_F(InvokeTest, TheNextTimedWaitIsTheEarliestRoutineOrDelayedCallStillWaiting) {
  EXPECT_TRUE(std::isinf(engine.SecondsToNextTimedWait())) << "nothing waits";
  Frames(1);
  Host* h = MakeHost("h");
  h->StartCoroutine(SleepFor(1.0f));
  h->StartCoroutine(EveryFrame(&journal, "h", "frame"));  // a frame's wait is not a timed one
  EXPECT_NEAR(engine.SecondsToNextTimedWait(), 1.0, 1e-6);
  Bell* b = MakeBell();
  b->Invoke("Ring", 0.3f);
  EXPECT_NEAR(engine.SecondsToNextTimedWait(), 0.3, 1e-6);
  Frames(10);  // 0.2 s
  EXPECT_NEAR(engine.SecondsToNextTimedWait(), 0.1, 1e-4);
  Time::SetTimeScale(0.5f);
  EXPECT_NEAR(engine.SecondsToNextTimedWait(), 0.2, 1e-4) << "in real seconds, at half speed";
  Time::SetTimeScale(0);
  EXPECT_TRUE(std::isinf(engine.SecondsToNextTimedWait())) << "time stands still";
  Time::SetTimeScale(1);
  b->CancelInvoke("Ring");
  EXPECT_NEAR(engine.SecondsToNextTimedWait(), 0.8, 1e-4);
  Frames(40);  // past the routine's second: it has ended
  EXPECT_TRUE(std::isinf(engine.SecondsToNextTimedWait()));
  h->StartCoroutine(SleepFor(2.0f));
  h->StopAllCoroutines();
  EXPECT_TRUE(std::isinf(engine.SecondsToNextTimedWait())) << "a stopped routine waits for nothing";
}

// The frame count runs from the frame that asks. At 0.02 s a frame, a delay of 0.5 s takes 25
// frames at normal speed and 50 at half speed. At double speed it takes 12.5, so the call comes in
// the 13th, the first frame at or past its time.
struct DelayCase {
  float timeScale;
  float delay;
  int framesLater;  // -1: never
};

const DelayCase kDelayCases[] = {
    {1.0f, 0.5f, 25}, {0.5f, 0.5f, 50}, {2.0f, 0.5f, 13},
    {0.0f, 0.5f, -1}, {1.0f, 0.0f, 0},  // at this frame's delayed-call stage when asked before it
    {1.0f, 0.1f, 5},
};

TEST_F(InvokeTest, FiresAfterTheDelayInScaledTime) {
  for (const auto& c : kDelayCases) {
    SCOPED_TRACE(::testing::Message() << "time scale " << c.timeScale << ", delay " << c.delay);
    journal.Clear();
    Time::SetTimeScale(c.timeScale);
    Bell* bell = MakeBell();
    Probe* asker = MakeProbe("asker");
    // The request is made from Update of the coming frame, which runs before that frame's delayed
    // calls. That is why a zero delay can still fire in the same frame.
    const std::uint64_t asked = frame() + 1;
    asker->onUpdate = [bell, asked, delay = c.delay](Probe&) {
      if (Time::frameCount() == asked) bell->Invoke("Ring", delay);
    };
    // The asking frame is the first of these, so the call falls in frame framesLater + 1 of the
    // run; the two frames left over would show a second, unwanted ring.
    Frames(c.framesLater < 0 ? 200 : c.framesLater + 3);
    // Frame numbers keep rising from case to case, so the expected frame is worked out from the
    // asking one.
    long long expected = c.framesLater < 0 ? -1 : static_cast<long long>(asked) + c.framesLater;
    EXPECT_EQ(expected, journal.FirstFrame("bell", "Ring"));
    EXPECT_LE(journal.Count("bell", "Ring"), 1);
    EXPECT_EQ(c.framesLater < 0, bell->IsInvoking("Ring"));
    Destroy(bell->gameObject());
    Destroy(asker->gameObject());
    Time::SetTimeScale(1);
    // Destroyed objects go at the end of a frame, so this one clears both away before the next
    // case makes another "bell".
    Frames(1);
  }
}

TEST_F(InvokeTest, CancelAndIsInvoking) {
  Bell* bell = MakeBell();
  bell->Invoke("Ring", 0.1f);
  bell->Invoke("Chime", 0.1f);
  EXPECT_TRUE(bell->IsInvoking("Ring"));
  EXPECT_TRUE(bell->IsInvoking("Chime"));
  EXPECT_FALSE(bell->IsInvoking("Echo"));
  bell->CancelInvoke("Ring");
  EXPECT_FALSE(bell->IsInvoking("Ring"));
  EXPECT_TRUE(bell->IsInvoking("Chime"));
  Frames(10);
  EXPECT_EQ(0, journal.Count("bell", "Ring"));
  EXPECT_EQ(1, journal.Count("bell", "Chime"));
  EXPECT_FALSE(bell->IsInvoking("Chime")) << "a one-shot call is over once it has fired";

  bell->Invoke("Ring", 0.1f);
  bell->InvokeRepeating("Chime", 0.1f, 0.1f);
  bell->CancelInvoke();
  EXPECT_FALSE(bell->IsInvoking("Ring"));
  EXPECT_FALSE(bell->IsInvoking("Chime"));
  Frames(20);
  EXPECT_EQ(0, journal.Count("bell", "Ring"));
  // Still the one chime from the first half: the journal is not cleared in between, so a second
  // would mean the cancelled repeat had fired.
  EXPECT_EQ(1, journal.Count("bell", "Chime"));
}

// Both components share a class and a call name, so only the component itself can tell the two
// pending calls apart.
TEST_F(InvokeTest, CancelTouchesOnlyThatComponent) {
  Bell* a = MakeBell("a");
  Bell* b = MakeBell("b");
  a->Invoke("Ring", 0.1f);
  b->Invoke("Ring", 0.1f);
  a->CancelInvoke("Ring");
  EXPECT_TRUE(b->IsInvoking("Ring"));
  Frames(6);
  EXPECT_EQ(0, journal.Count("a", "Ring"));
  EXPECT_EQ(1, journal.Count("b", "Ring"));
}

struct DeathCase {
  const char* how;
  void (*kill)(Bell* bell);
};

const DeathCase kDeathCases[] = {
    {"component destroyed", [](Bell* b) { Destroy(b); }},
    {"object destroyed", [](Bell* b) { Destroy(b->gameObject()); }},
    {"parent destroyed", [](Bell* b) { Destroy(b->transform()->parent()->gameObject()); }},
};

// The chime repeats every 0.02 s, once a frame, which makes it a frame-by-frame sign of life. The
// ring would be due after 10 frames, well within the 20 that follow the kill, so its absence shows
// that the pending call was dropped.
TEST_F(InvokeTest, DelayedCallsDieWithTheirComponent) {
  for (const auto& c : kDeathCases) {
    SCOPED_TRACE(c.how);
    journal.Clear();
    GameObject* parent = GameObject::Create("parent");
    Bell* bell = GameObject::Create("bell", parent->transform())->AddComponent<Bell>(&journal);
    bell->Invoke("Ring", 0.2f);
    bell->InvokeRepeating("Chime", 0.0f, 0.02f);
    Frames(2);
    EXPECT_EQ(2, journal.Count("bell", "Chime"));
    c.kill(bell);
    Frames(1);  // still alive during this frame
    EXPECT_EQ(3, journal.Count("bell", "Chime"));
    Frames(20);
    EXPECT_EQ(3, journal.Count("bell", "Chime"));
    EXPECT_EQ(0, journal.Count("bell", "Ring"));
    // The parent outlives the first two kinds of death but not the third, hence the lookup by name
    // instead of the old pointer.
    if (GameObject* p = GameObject::Find("parent")) Destroy(p);
    Frames(1);
  }
}

// The delay of 0.1 s is 5 frames and the period of 0.2 s is 10, so rings fall in frames 5, 15 and
// so on up to 55. The next would be due in frame 65, which the 50 paused frames would reach if
// they counted.
TEST_F(InvokeTest, InvokeRepeatingFiresFirstAfterTheDelayThenEveryPeriod) {
  Bell* bell = MakeBell();
  bell->InvokeRepeating("Ring", 0.1f, 0.2f);  // asked at time 0
  Frames(60);
  std::vector<std::string> got = journal.Of("bell");
  EXPECT_EQ((std::vector<std::string>{"5 Ring", "15 Ring", "25 Ring", "35 Ring", "45 Ring", "55 Ring"}), got);
  EXPECT_TRUE(bell->IsInvoking("Ring"));
  Time::SetTimeScale(0);
  Frames(50);
  EXPECT_EQ(6, journal.Count("bell", "Ring")) << "a paused game rings no bell";
}

// Each echo measures its 0.1 s from the call that armed it, giving frames 5, 10 and 15. Without
// its own cancel, the other call would repeat in every one of the 30 frames.
TEST_F(InvokeTest, CallsMayReArmOrCancelThemselves) {
  Bell* bell = MakeBell();
  bell->Invoke("Echo", 0.1f);
  bell->InvokeRepeating("Once", 0.0f, 0.02f);
  Frames(30);
  EXPECT_EQ((std::vector<std::string>{"1 Once", "5 Echo", "10 Echo", "15 Echo"}), journal.Of("bell"));
  EXPECT_FALSE(bell->IsInvoking("Echo"));
  EXPECT_FALSE(bell->IsInvoking("Once"));
}

TEST_F(InvokeTest, ContinuesOnADisabledComponentAndAnInactiveObject) {
  // Only destruction ends a delayed call: hiding a panel must not lose the call it scheduled.
  Bell* bell = MakeBell();
  bell->Invoke("Ring", 0.1f);
  bell->SetEnabled(false);
  bell->gameObject()->SetActive(false);
  Frames(6);
  EXPECT_EQ(1, journal.Count("bell", "Ring"));
}

#ifdef NDEBUG
TEST_F(InvokeTest, UnknownNameIsLoggedAndIgnored) {
  LogCapture log;
  Bell* bell = MakeBell();
  bell->Invoke("Rnig", 0.1f);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "'Rnig'"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "'bell'"));
  EXPECT_FALSE(bell->IsInvoking("Rnig"));
  Mute* mute = GameObject::Create("mute")->AddComponent<Mute>();
  // Drops the errors about the first name, so the next check can only be met by the Mute call.
  log.Clear();
  mute->InvokeRepeating("Ring", 0.1f, 0.1f);  // another class's name does not resolve
  EXPECT_TRUE(log.Contains(LogLevel::Error, "'Ring'"));
  Frames(10);
  EXPECT_EQ(0, journal.Count("bell", "Ring"));
  EXPECT_EQ(0, journal.Count("mute", "Ring"));
}
#else
// EXPECT_DEATH runs its statement in a child process, so this process lives on and can go on to
// the second case.
TEST_F(InvokeTest, UnknownNameFailsLoudlyInDebugBuilds) {
  Bell* bell = MakeBell();
  EXPECT_DEATH(bell->Invoke("Rnig", 0.1f), "did not register");
  Mute* mute = GameObject::Create("mute")->AddComponent<Mute>();
  EXPECT_DEATH(mute->Invoke("Ring", 0.1f), "did not register");
}
#endif

}  // namespace
}  // namespace qb::enginetest
