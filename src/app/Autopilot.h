#pragma once
// A player for demos and for checking levels: it sees what a person sees on the screen (the runner,
// the hole and the obstacles through the main camera, and which panels are up) and acts only with
// the pointer, as one finger would. It never reads or writes the game's own state to decide.
#include <memory>
#include <vector>

#include "platform/engine/Input.h"

namespace qb {
class GameObject;
}

namespace quembly {

// A person's limits the pilot keeps to: it acts on a block no sooner than kReactionSeconds after the
// block first shows on screen, and moves the finger at most kFingerPixelsPerSecond, gaining or losing
// speed at most kFingerPixelsPerSecond2, in every drag (the tutorial's too).
namespace autopilot {
inline constexpr float kReactionSeconds = 0.25f;
inline constexpr float kFingerPixelsPerSecond = 500.0f;
inline constexpr float kFingerPixelsPerSecond2 = 5000.0f;
}  // namespace autopilot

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
  float seconds = 0;         // the runner's rolling time toward the flag (tutorial holds and panels left out)
  int inWay = 0;             // obstacles seen in the runner's way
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
  struct View;
  struct Seen;
  struct State;
  // The phases of a frame, in the order BeforeFrame runs them; each panel phase returns true
  // when it used the frame.
  void ReadLabels(const View& v);
  void Watch(const View& v);
  bool AnswerPanels(const View& v);
  bool PlayTutorial(const View& v);
  bool PressPlay(const View& v);
  void Steer(const View& v);
  Seen* CarryStuck(const View& v);
  Seen* ChooseTarget(const View& v, float& wayKey);
  void Finish(bool won, qb::GameObject* endPanel);
  bool Tap(qb::GameObject* control);
  // The finger: put down, lifted, and moved within a hand's speed and acceleration.
  void Put(qb::Vector2 at);
  void Lift();
  qb::Vector2 Glide(qb::Vector2 to, float frameSeconds, qb::Vector2& speed) const;
  void MoveFinger(qb::Vector2 at, qb::Vector2 speed);
  void Brake(float frameSeconds);
  bool GlideTo(qb::Vector2 to, float frameSeconds);  // true once there and at rest

  qb::ScriptedInput& input_;
  AutopilotDef def_;
  std::unique_ptr<State> state_;
};

}  // namespace quembly
