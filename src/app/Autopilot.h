#pragma once
// A player for demos and for checking levels: it sees what a person sees on the screen (the runner,
// the hole and the obstacles through the main camera, and which panels are up) and acts only with
// the pointer, as one finger would. It never reads or writes the game's own state to decide.
#include <memory>
#include <vector>

#include "platform/engine/Input.h"

namespace quembly {

struct AutopilotDef {
  bool declineOnDeath = true;  // on the death panel press "No thanks" once it shows; false: let the countdown run out
  bool steer = true;           // false: park the hole at the side of the track, so the runner meets what is ahead
};

struct LevelOutcome {
  int level = 0;
  bool won = false;
  int score = 0;
  int best = 0;
  int pieces = 0;
  long long frames = 0;
  float tightestMargin = 0;  // seconds between the hole clearing an obstacle and the runner reaching it (min)
  int standing = 0;          // obstacles left standing when the level ended
  bool broken = false;       // it ended with no platform piece laid: never counted as won
};

class Autopilot {
 public:
  explicit Autopilot(qb::ScriptedInput& input, AutopilotDef def = {});
  ~Autopilot();
  Autopilot(const Autopilot&) = delete;
  Autopilot& operator=(const Autopilot&) = delete;

  // Once before each engine frame: looks at what is on screen (runner, hole, obstacles in screen space; which
  // panels are shown) and queues pointer input for the frame, as a finger would.
  void BeforeFrame();
  // Levels that ended since the last call.
  std::vector<LevelOutcome> TakeOutcomes();

 private:
  struct State;
  qb::ScriptedInput& input_;
  AutopilotDef def_;
  std::unique_ptr<State> state_;
};

}  // namespace quembly
