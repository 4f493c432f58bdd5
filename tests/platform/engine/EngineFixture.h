#pragma once
// Shared pieces of the engine tests: one Engine per test, a journal of every callback
// with the frame it came in, and a probe component that writes to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"

namespace qb::enginetest {

constexpr float kFrame = 0.02f;

// Lines "<frame> <who> <what>" in the order things happened. The frame is Time::frameCount():
// 0 before the first frame, then the number of the frame being run (or last run).
class Journal {
 public:
  void Add(std::string_view who, std::string_view what) {
    entries_.push_back({Time::frameCount(), std::string(who), std::string(what)});
    lines_.push_back(std::to_string(Time::frameCount()) + " " + std::string(who) + " " + std::string(what));
  }
  const std::vector<std::string>& lines() const { return lines_; }
  // The lines of one name, as "<frame> <what>".
  std::vector<std::string> Of(std::string_view who) const {
    std::vector<std::string> out;
    for (const auto& e : entries_)
      if (e.who == who) out.push_back(std::to_string(e.frame) + " " + e.what);
    return out;
  }
  bool Has(std::string_view line) const { return std::find(lines_.begin(), lines_.end(), line) != lines_.end(); }
  int Count(std::string_view who, std::string_view what) const {
    int n = 0;
    for (const auto& e : entries_)
      if (e.who == who && e.what == what) ++n;
    return n;
  }
  // Frame of the first "<who> <what>", or -1.
  long long FirstFrame(std::string_view who, std::string_view what) const {
    for (const auto& e : entries_)
      if (e.who == who && e.what == what) return static_cast<long long>(e.frame);
    return -1;
  }
  void Clear() {
    entries_.clear();
    lines_.clear();
  }

  // The last `n` of `lines` (all of them when there are fewer).
  static std::vector<std::string> Tail(const std::vector<std::string>& lines, std::size_t n) {
    return {lines.end() - static_cast<long>(std::min(n, lines.size())), lines.end()};
  }
  // The lines whose event contains `part`.
  std::vector<std::string> With(std::string_view part) const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].what.find(part) != std::string::npos) out.push_back(lines_[i]);
    return out;
  }

 private:
  struct Entry {
    std::uint64_t frame;
    std::string who, what;
  };
  std::vector<Entry> entries_;
  std::vector<std::string> lines_;
};

// Records every lifecycle callback under its object's name. Hooks let a test act from inside
// a callback, where game code acts.
class Probe : public Component {
 public:
  explicit Probe(Journal* journal) : journal_(journal) {}

  std::function<void(Probe&)> onAwake, onStart, onUpdate, onLateUpdate, onFixedUpdate;

  void Awake() override { Note("Awake", onAwake); }
  void OnEnable() override { Note("OnEnable", nullptr); }
  void OnDisable() override { Note("OnDisable", nullptr); }
  void Start() override { Note("Start", onStart); }
  void FixedUpdate() override { Note("FixedUpdate", onFixedUpdate); }
  void Update() override { Note("Update", onUpdate); }
  void LateUpdate() override { Note("LateUpdate", onLateUpdate); }
  void OnDestroy() override { Note("OnDestroy", nullptr); }
  void OnApplicationFocus(bool focused) override { Note(focused ? "focus gained" : "focus lost", nullptr); }

  Journal& journal() { return *journal_; }
  const std::string& who() const { return gameObject()->name; }

 private:
  void Note(std::string_view what, const std::function<void(Probe&)>& hook) {
    journal_->Add(gameObject()->name, what);
    if (hook) hook(*this);
  }
  Journal* journal_;
};

// A component with no behaviour of its own: hosts routines and delayed calls.
class Host : public Component {};

// A local whose destruction tells that a routine's frame has been released.
struct FrameProbe {
  explicit FrameProbe(int* released) : released_(released) {}
  FrameProbe(const FrameProbe&) = delete;
  FrameProbe& operator=(const FrameProbe&) = delete;
  ~FrameProbe() { ++*released_; }
  int* released_;
};

// Writes "<what>" once per frame at the routine stage, until stopped.
inline Routine EveryFrame(Journal* journal, std::string who, std::string what) {
  for (;;) {
    co_await NextFrame();
    journal->Add(who, what);
  }
}

class EngineTest : public ::testing::Test {
 protected:
  static EngineDef Def() {
    EngineDef def;
    def.seed = 1234;
    return def;
  }

  // A new active root (or child) object carrying a Probe.
  Probe* MakeProbe(std::string name, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(std::move(name), parent);
    return go->AddComponent<Probe>(&journal);
  }

  Host* MakeHost(std::string name) { return GameObject::Create(std::move(name))->AddComponent<Host>(); }

  void Frames(int count, float dt = kFrame) { engine.RunFrames(count, dt); }
  std::uint64_t frame() const { return Time::frameCount(); }

  // Declared before the engine: components still write to it while the engine shuts down.
  Journal journal;
  Engine engine{Def()};
};

}  // namespace qb::enginetest
