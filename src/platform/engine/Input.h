#pragma once
// The primary pointer and the keys, as game code reads them each frame. Positions are
// pixels with the origin at the bottom left of the screen.
#include <deque>
#include <functional>
#include <set>
#include <vector>

#include "platform/engine/Math.h"

namespace qb {

enum class KeyCode : int { None = 0, Escape = 27, Space = 32, Return = 13 };

struct PointerState {
  bool held = false;
  bool pressed = false;   // went down this frame
  bool released = false;  // went up this frame
  Vector2 position{};
};

struct InputState {
  PointerState pointer;
  std::set<int> keysDown;  // pressed this frame
};

// Where a frame's input comes from: a window, a script, or nothing.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // Fills the state for the new frame; the previous frame's state is passed in.
  virtual void Poll(InputState& state) = 0;
};

class NullInputSource : public InputSource {
 public:
  void Poll(InputState& state) override {
    state.pointer.pressed = state.pointer.released = false;
    state.keysDown.clear();
  }
};

// A queue of per-frame actions for tests and demos: each call below takes one frame of its
// own (Wait takes `frames`); each Poll applies the next frame's actions, nothing once empty.
class ScriptedInput : public InputSource {
 public:
  ScriptedInput& Press(Vector2 at);
  ScriptedInput& MoveTo(Vector2 at);
  ScriptedInput& Release();
  ScriptedInput& Key(KeyCode key);
  // Frames with no new action (the pointer keeps its state).
  ScriptedInput& Wait(int frames = 1);
  // A drag from `from` to `to` over `frames` frames, pressed at the start and released at the end.
  ScriptedInput& Drag(Vector2 from, Vector2 to, int frames);
  // An action of the current frame that other code decides on the fly.
  ScriptedInput& Then(std::function<void(InputState&)> action);
  bool Empty() const { return frames_.empty(); }
  void Poll(InputState& state) override;

 private:
  std::deque<std::vector<std::function<void(InputState&)>>> frames_;
};

class Input {
 public:
  // Button 0 is the primary pointer (mouse button or first touch).
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static bool GetMouseButton(int button);
  static Vector3 mousePosition();
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyDown(int keyCode);
  static const InputState& state();
};

}  // namespace qb
