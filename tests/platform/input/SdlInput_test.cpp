/*
 * Feeds hand-made SDL events to SdlInput and checks the InputState that comes out. Handle takes
 * events as they arrive, and Poll turns what has gathered since the last Poll into one frame's
 * state. Presses, releases and key presses last for a single Poll, while held and the position
 * carry over. Mouse and finger positions both end up as drawable pixels counted from the bottom
 * left, for which SetSizes has to be called first.
 */
#include <gtest/gtest.h>

#include "platform/input/SdlInput.h"

using namespace qb;

namespace {

// SDL_Event is a union, so just the member that belongs to the type is filled in; the rest stays
// zero.
SDL_Event Mouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
  }
  return e;
}

// SDL gives finger positions as fractions of the window, 0 to 1 from the top left, not as pixels.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event Key(SDL_Keycode k) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = k;
  return e;
}

}  // namespace

TEST(SdlInput, MouseGivesBottomLeftPixels) {
  SdlInput in;
  in.SetSizes(540, 960, 540, 960);
  InputState s;
  in.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 100, 10));
  in.Poll(s);
  EXPECT_TRUE(s.pointer.pressed);
  EXPECT_TRUE(s.pointer.held);
  EXPECT_FLOAT_EQ(s.pointer.position.x, 100);
  EXPECT_FLOAT_EQ(s.pointer.position.y, 950);  // 10 px below the top edge

  in.Handle(Mouse(SDL_MOUSEMOTION, 120, 30));
  in.Poll(s);
  EXPECT_FALSE(s.pointer.pressed);
  EXPECT_TRUE(s.pointer.held);
  EXPECT_FLOAT_EQ(s.pointer.position.y, 930);

  in.Handle(Mouse(SDL_MOUSEBUTTONUP, 120, 30));
  in.Poll(s);
  EXPECT_TRUE(s.pointer.released);
  EXPECT_FALSE(s.pointer.held);
}

// The sizes are the window's, then the drawable's. The factor of 2 takes x from 270 to 540, and y
// from 480 to 960, which from the bottom is 1920 - 960 = 960.
TEST(SdlInput, HighDensityScalesToDrawablePixels) {
  SdlInput in;
  in.SetSizes(540, 960, 1080, 1920);
  InputState s;
  in.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 270, 480));
  in.Poll(s);
  EXPECT_FLOAT_EQ(s.pointer.position.x, 540);
  EXPECT_FLOAT_EQ(s.pointer.position.y, 960);
}

// Both edges must survive into the one Poll, or a quick tap would be lost. No sizes are set, since
// no position is checked.
TEST(SdlInput, TapWithinOneFrameIsPressAndRelease) {
  SdlInput in;
  InputState s;
  in.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 5, 5));
  in.Handle(Mouse(SDL_MOUSEBUTTONUP, 5, 5));
  in.Poll(s);
  EXPECT_TRUE(s.pointer.pressed);
  EXPECT_TRUE(s.pointer.released);
  EXPECT_FALSE(s.pointer.held);
  in.Poll(s);
  EXPECT_FALSE(s.pointer.pressed);
  EXPECT_FALSE(s.pointer.released);
}

TEST(SdlInput, FirstFingerSteersAndASecondIsIgnored) {
  SdlInput in;
  in.SetSizes(540, 960, 540, 960);
  InputState s;
  in.Handle(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f));
  in.Handle(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f));
  in.Poll(s);
  EXPECT_TRUE(s.pointer.pressed);
  EXPECT_FLOAT_EQ(s.pointer.position.x, 270);
  EXPECT_FLOAT_EQ(s.pointer.position.y, 480);
  in.Handle(Finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f));  // the second finger moves: no effect
  in.Handle(Finger(SDL_FINGERUP, 8, 0.1f, 0.1f));
  in.Poll(s);
  EXPECT_TRUE(s.pointer.held);
  EXPECT_FALSE(s.pointer.released);
  EXPECT_FLOAT_EQ(s.pointer.position.x, 270);
  // The lift brings a position of its own, which counts: 0.25 * 540 = 135 and (1 - 0.75) * 960 =
  // 240.
  in.Handle(Finger(SDL_FINGERUP, 7, 0.25f, 0.75f));
  in.Poll(s);
  EXPECT_TRUE(s.pointer.released);
  EXPECT_FLOAT_EQ(s.pointer.position.x, 135);
  EXPECT_FLOAT_EQ(s.pointer.position.y, 240);
}

// No key-up is sent: the second Poll alone must clear the key. A new SdlInput for each key keeps
// the first from hiding a miss by the second.
TEST(SdlInput, EscapeAndBackAreKey27ForOneFrame) {
  for (SDL_Keycode k : {SDLK_ESCAPE, SDLK_AC_BACK}) {
    SdlInput in;
    InputState s;
    in.Handle(Key(k));
    in.Poll(s);
    EXPECT_EQ(s.keysDown.count(27), 1u);
    in.Poll(s);
    EXPECT_EQ(s.keysDown.count(27), 0u);
  }
}
