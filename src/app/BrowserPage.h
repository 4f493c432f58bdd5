#pragma once
// The web build's ties to its page (web build only). The page script and the browser check read
// what the game publishes on the page's Module object:
//   quemblyScene        the active scene's name, each frame
//   quemblyLevel        the level the store holds as the current one, each frame
//   quemblyFirstPlay    performance.now() of the first frame of the play scene
//   quemblyFrames       frames run so far
//   quemblyFrameMs      the CPU time of each frame in milliseconds (the last 2000)
//   quemblyCoach        with ?coach in the page's address: where the autopilot would put its finger,
//                       {held, x, y, presses} in the canvas's CSS pixels, for a check that plays with real
//                       touch events; the game itself still reads only the page's own touches
//   quemblyOutcomes     with ?coach: the levels the coach saw end, [[level, won], ...]
#include <memory>
#include <string>

namespace qb {
class Window;
}

namespace quembly {

class Autopilot;

// True when the page's address asks for the coach (?coach).
bool PageAsksForCoach();

// Publishes one frame's CPU time, the active scene and the stored current level.
void PublishFrame(double milliseconds, const std::string& scene, int level);

class BrowserCoach {
 public:
  BrowserCoach();
  ~BrowserCoach();
  BrowserCoach(const BrowserCoach&) = delete;
  BrowserCoach& operator=(const BrowserCoach&) = delete;

  // Before each frame: looks at the screen as the autopilot does and publishes where its finger
  // would be.
  void BeforeFrame(const qb::Window& window);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace quembly
