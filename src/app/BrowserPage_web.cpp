/*
 * Trades state with the page's script through the Module object: each frame's figures go out, and
 * in coach mode so do an autopilot's finger moves. The coach polls a finger of its own, turns any
 * change since the last poll into one queue entry and holds the frame back until the page has
 * emptied the queue. MayStep has to come before BeforeFrame, since it creates the queue and clears
 * the owed step.
 */
#include "app/BrowserPage.h"

#include <emscripten.h>

#include "app/Autopilot.h"
#include "platform/engine/Input.h"
#include "platform/render/Window.h"

namespace quembly {

bool PageAsksForCoach() {
  // clang-format off
  return EM_ASM_INT({ return new URLSearchParams(window.location.search).has('coach') ? 1 : 0; }) != 0;
  // clang-format on
}

void PublishFrame(double milliseconds, const std::string& scene, int level) {
  // clang-format off
  EM_ASM({
    var scene = UTF8ToString($1);
    Module.quemblyLevel = $2;
    Module.quemblyFrames = (Module.quemblyFrames || 0) + 1;
    Module.quemblyScene = scene;
    if (scene === 'PlayScene' && Module.quemblyFirstPlay === undefined) Module.quemblyFirstPlay = performance.now();
    var f = Module.quemblyFrameMs || (Module.quemblyFrameMs = []);
    f.push($0);
    if (f.length > 2000) f.splice(0, f.length - 2000);
  }, milliseconds, scene.c_str(), level);
  // clang-format on
}

struct BrowserCoach::State {
  // Declared before the pilot, which is constructed with a reference to it.
  qb::ScriptedInput finger;
  Autopilot pilot{finger};
  qb::InputState seen;
};

namespace {

// Creates the queue on first use, so the push in BeforeFrame finds an array.
int QueuedInstructions() {
  // clang-format off
  return EM_ASM_INT({ return (Module.quemblyCoachQueue || (Module.quemblyCoachQueue = [])).length; });
  // clang-format on
}

}  // namespace

BrowserCoach::BrowserCoach() : state_(std::make_unique<State>()) {}

BrowserCoach::~BrowserCoach() = default;

bool BrowserCoach::MayStep() {
  if (QueuedInstructions() > 0) return false;
  stepOwed_ = false;
  return true;
}

bool BrowserCoach::BeforeFrame(const qb::Window& window) {
  State& s = *state_;
  // Copied before Poll overwrites the state, to compare this frame with the last.
  const bool wasHeld = s.seen.pointer.held;
  const qb::Vector2 was = s.seen.pointer.position;
  s.pilot.BeforeFrame();
  s.finger.Poll(s.seen);
  // The autopilot works in drawable pixels with y up; the page in CSS pixels with y down.
  const float sx = static_cast<float>(window.windowWidth()) / static_cast<float>(window.drawableWidth());
  // With a window 800 high and a drawable 1600 high, sy is 0.5, so y = 400 from the bottom becomes
  // (1600 - 400) * 0.5 = 600 from the top.
  const float sy = static_cast<float>(window.windowHeight()) / static_cast<float>(window.drawableHeight());
  const qb::Vector2 at = s.seen.pointer.position;
  const qb::PointerState& p = s.seen.pointer;
  // 0 press, 1 move, 2 lift.
  int kind = -1;
  if (p.pressed || (p.held && !wasHeld)) {
    kind = 0;
  } else if (p.released || (!p.held && wasHeld)) {
    kind = 2;
  } else if (p.held && (at.x != was.x || at.y != was.y)) {
    // A held finger that has not moved leaves kind at -1: nothing is queued and the frame runs at
    // once.
    kind = 1;
  }
  if (kind >= 0) {
    // clang-format off
    EM_ASM({ Module.quemblyCoachQueue.push([ [ 'down', 'move', 'up' ][$0], $1, $2 ]); }, kind, at.x * sx,
           (static_cast<float>(window.drawableHeight()) - at.y) * sy);
    // clang-format on
    stepOwed_ = true;
  }
  for (const LevelOutcome& o : s.pilot.TakeOutcomes()) {
    // clang-format off
    EM_ASM({
      var seen = Module.quemblyOutcomes || (Module.quemblyOutcomes = []);
      seen.push([ $0, $1 != 0 ]);
    }, o.level, o.won ? 1 : 0);
    // clang-format on
  }
  return !stepOwed_;
}

}  // namespace quembly
