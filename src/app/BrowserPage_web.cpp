#include "app/BrowserPage.h"

#include <emscripten.h>

#include "app/Autopilot.h"
#include "platform/engine/Input.h"
#include "platform/render/Window.h"

namespace quembly {

bool PageAsksForCoach() {
  return EM_ASM_INT({ return new URLSearchParams(window.location.search).has('coach') ? 1 : 0; }) != 0;
}

void PublishFrame(double milliseconds, const std::string& scene, int level) {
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
}

struct BrowserCoach::State {
  qb::ScriptedInput finger;
  Autopilot pilot{finger};
  qb::InputState seen;
  int presses = 0;
};

BrowserCoach::BrowserCoach() : state_(std::make_unique<State>()) {}

BrowserCoach::~BrowserCoach() = default;

void BrowserCoach::BeforeFrame(const qb::Window& window) {
  State& s = *state_;
  s.pilot.BeforeFrame();
  s.finger.Poll(s.seen);
  // A tap can begin and end between two looks of the check: it counts the presses as well.
  if (s.seen.pointer.pressed) ++s.presses;
  // The autopilot works in drawable pixels with y up; the page in CSS pixels with y down.
  const float sx = static_cast<float>(window.windowWidth()) / static_cast<float>(window.drawableWidth());
  const float sy = static_cast<float>(window.windowHeight()) / static_cast<float>(window.drawableHeight());
  const qb::Vector2 at = s.seen.pointer.position;
  EM_ASM({
    var c = Module.quemblyCoach || (Module.quemblyCoach = {});
    c.held = $0 != 0;
    c.x = $1;
    c.y = $2;
    c.presses = $3;
  }, s.seen.pointer.held ? 1 : 0, at.x * sx, (static_cast<float>(window.drawableHeight()) - at.y) * sy, s.presses);
  for (const LevelOutcome& o : s.pilot.TakeOutcomes()) {
    EM_ASM({
      var seen = Module.quemblyOutcomes || (Module.quemblyOutcomes = []);
      seen.push([ $0, $1 != 0 ]);
    }, o.level, o.won ? 1 : 0);
  }
}

}  // namespace quembly
