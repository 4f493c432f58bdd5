/*
 * Answers the game's pointer and key queries from the current Engine's input state, and plays
 * scripted input into such a state. The static readers keep no copy of their own. The script
 * builders only append closures to a queue, one entry per frame; nothing changes until Poll takes
 * the front entry and runs it.
 */
#include "platform/engine/Input.h"

#include "platform/engine/Engine.h"

namespace qb {

bool Input::GetMouseButtonDown(int b) { return b == 0 && state().pointer.pressed; }
bool Input::GetMouseButtonUp(int b) { return b == 0 && state().pointer.released; }
bool Input::GetMouseButton(int b) { return b == 0 && state().pointer.held; }
Vector3 Input::mousePosition() {
  auto p = state().pointer.position;
  return {p.x, p.y, 0};
}
bool Input::GetKeyDown(KeyCode k) { return GetKeyDown(static_cast<int>(k)); }
bool Input::GetKeyDown(int k) { return state().keysDown.count(k) > 0; }
const InputState& Input::state() { return Engine::Current().input(); }

ScriptedInput& ScriptedInput::Press(Vector2 at) {
  frames_.push_back({[at](InputState& s) {
    s.pointer.held = true;
    s.pointer.pressed = true;
    s.pointer.position = at;
  }});
  return *this;
}

ScriptedInput& ScriptedInput::MoveTo(Vector2 at) {
  frames_.push_back({[at](InputState& s) { s.pointer.position = at; }});
  return *this;
}

ScriptedInput& ScriptedInput::Release() {
  frames_.push_back({[](InputState& s) {
    s.pointer.held = false;
    s.pointer.released = true;
  }});
  return *this;
}

ScriptedInput& ScriptedInput::Key(KeyCode key) {
  frames_.push_back({[key](InputState& s) { s.keysDown.insert(static_cast<int>(key)); }});
  return *this;
}

ScriptedInput& ScriptedInput::Wait(int frames) {
  for (int i = 0; i < frames; ++i) frames_.push_back({});
  return *this;
}

// Queues frames + 2 entries: with frames = 4 and x from 0 to 100, the polls give a press at 0,
// moves to 25, 50, 75 and 100, then the release.
ScriptedInput& ScriptedInput::Drag(Vector2 from, Vector2 to, int frames) {
  Press(from);
  for (int i = 1; i <= frames; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(frames);
    MoveTo(from + (to - from) * t);
  }
  return Release();
}

ScriptedInput& ScriptedInput::Then(std::function<void(InputState&)> action) {
  frames_.push_back({std::move(action)});
  return *this;
}

void ScriptedInput::Poll(InputState& state) {
  // Only the one-frame flags are reset; held and position carry over, so a drag stays down between
  // moves.
  state.pointer.pressed = false;
  state.pointer.released = false;
  state.keysDown.clear();
  if (frames_.empty()) return;
  // Taken off the queue before running, so an action may queue further frames without disturbing
  // this loop.
  auto actions = std::move(frames_.front());
  frames_.pop_front();
  for (auto& a : actions)
    if (a) a(state);
}

}  // namespace qb
