#pragma once
// The web build's ties to its page (web build only). The page script and the browser check read
// what the game publishes on the page's Module object:
//   quemblyScene        the active scene's name, each frame
//   quemblyLevel        the level the store holds as the current one, each frame
//   quemblyFirstPlay    performance.now() of the first frame of the play scene
//   quemblyFrames       frames run so far
//   quemblyFrameMs      the CPU time of each frame in milliseconds (the last 2000)
//   quemblyCoachQueue   with ?coach in the page's address: what the autopilot's finger does,
//                       ['down' | 'move' | 'up', x, y] in the canvas's CSS pixels, for a check that
//                       plays with real touch events. The game itself still reads only the page's
//                       own touches: it waits, frame after frame, until the check has taken the
//                       entry off the queue and sent it, so the touch lands in the frame the
//                       autopilot meant it for.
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

  // Whether the game may run its next frame: not while an instruction waits to be sent.
  bool MayStep();
  // Before a new frame: looks at the screen as the autopilot does and queues what its finger does.
  // True when the frame may run at once; false when it waits for the instruction (see MayStep).
  bool BeforeFrame(const qb::Window& window);
  // Whether a frame is owed to the last instruction, once it has been sent.
  bool stepOwed() const { return stepOwed_; }

 private:
  struct State;
  std::unique_ptr<State> state_;
  bool stepOwed_ = false;
};

}  // namespace quembly
