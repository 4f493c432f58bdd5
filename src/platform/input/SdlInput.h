#pragma once
// Window input as the game reads it: the mouse or the first finger as the primary pointer
// (pixels of the drawable, origin bottom left), Escape and the Android back key as key 27.
#include <SDL2/SDL.h>

#include "platform/engine/Input.h"

namespace qb {

class SdlInput : public InputSource {
 public:
  // `window` and `drawable` sizes convert SDL's window units into drawable pixels.
  void SetSizes(int windowW, int windowH, int drawableW, int drawableH);
  // Feeds one SDL event (call for every event between two Polls).
  void Handle(const SDL_Event& e);
  void Poll(InputState& state) override;

 private:
  Vector2 ToPixels(float x, float y) const;
  bool down_ = false;
  bool pressedSincePoll_ = false;
  bool releasedSincePoll_ = false;
  Vector2 position_{};
  SDL_FingerID finger_ = -1;
  bool fingerActive_ = false;
  std::set<int> keys_;
  int windowW_ = 540, windowH_ = 960, drawableW_ = 540, drawableH_ = 960;
};

}  // namespace qb
