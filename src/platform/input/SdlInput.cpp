/*
 * Turns SDL mouse, finger and key events into one pointer and a set of pressed keys. Handle
 * gathers events until Poll hands them over and clears what is reported once: the press and
 * release marks and the keys. The held state and the position carry over from one Poll to the
 * next.
 */
#include "platform/input/SdlInput.h"

namespace qb {

// A window size of zero or less becomes 1, so ToPixels never divides by zero; a missing drawable
// size takes the window's, which gives a scale of 1.
void SdlInput::SetSizes(int windowW, int windowH, int drawableW, int drawableH) {
  windowW_ = windowW > 0 ? windowW : 1;
  windowH_ = windowH > 0 ? windowH : 1;
  drawableW_ = drawableW > 0 ? drawableW : windowW_;
  drawableH_ = drawableH > 0 ? drawableH : windowH_;
}

// SDL counts y downwards from the top, so y is flipped. With a 540x960 window and a 1080x1920
// drawable, (100, 200) becomes (200, 1520).
Vector2 SdlInput::ToPixels(float x, float y) const {
  float sx = static_cast<float>(drawableW_) / static_cast<float>(windowW_);
  float sy = static_cast<float>(drawableH_) / static_cast<float>(windowH_);
  return {x * sx, static_cast<float>(drawableH_) - y * sy};
}

void SdlInput::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      // SDL can also report a touch as a mouse event; skipping those keeps one touch from counting
      // twice.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      down_ = true;
      // Kept until Poll, so a press and release between two Polls are both reported although down_
      // is false again.
      pressedSincePoll_ = true;
      position_ = ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      down_ = false;
      releasedSincePoll_ = true;
      position_ = ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      position_ = ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      break;
    case SDL_FINGERDOWN:
      // Only the first finger steers: a second one is ignored until the first lifts.
      if (fingerActive_) break;
      fingerActive_ = true;
      finger_ = e.tfinger.fingerId;
      down_ = true;
      pressedSincePoll_ = true;
      // Finger coordinates run from 0 to 1 across the window, so they are scaled to window units
      // before ToPixels.
      position_ = ToPixels(e.tfinger.x * static_cast<float>(windowW_), e.tfinger.y * static_cast<float>(windowH_));
      break;
    case SDL_FINGERMOTION:
      if (!fingerActive_ || e.tfinger.fingerId != finger_) break;
      position_ = ToPixels(e.tfinger.x * static_cast<float>(windowW_), e.tfinger.y * static_cast<float>(windowH_));
      break;
    case SDL_FINGERUP:
      if (!fingerActive_ || e.tfinger.fingerId != finger_) break;
      fingerActive_ = false;
      down_ = false;
      releasedSincePoll_ = true;
      position_ = ToPixels(e.tfinger.x * static_cast<float>(windowW_), e.tfinger.y * static_cast<float>(windowH_));
      break;
    case SDL_KEYDOWN:
      // A key held down counts once, at its first press.
      if (e.key.repeat) break;
      if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
        keys_.insert(static_cast<int>(KeyCode::Escape));
      } else if (e.key.keysym.sym == SDLK_SPACE) {
        keys_.insert(static_cast<int>(KeyCode::Space));
      } else if (e.key.keysym.sym == SDLK_RETURN) {
        keys_.insert(static_cast<int>(KeyCode::Return));
      }
      break;
    default:
      break;
  }
}

void SdlInput::Poll(InputState& state) {
  state.pointer.pressed = pressedSincePoll_;
  state.pointer.released = releasedSincePoll_;
  state.pointer.held = down_;
  state.pointer.position = position_;
  state.keysDown = std::move(keys_);
  // A moved-from set has unspecified contents; clearing it makes sure no key is reported twice.
  keys_.clear();
  pressedSincePoll_ = releasedSincePoll_ = false;
}

}  // namespace qb
