#pragma once
// Moments of the game worth a picture, found by watching the scene as it runs rather than by
// counting frames, so the pictures stay right when levels, timings or effects change:
//
//   start     the start panel, once its fade has ended
//   play      a second and a half into play, the play panel faded in and no tutorial step up
//   swallow   a row going down: just after the score rose by three or more within a second
//   sink      the frame after a block's centre went below the track surface inside the hole
//   hit       0.28 s after the runner hit an obstacle, as it shows again after its first blink
//   win       half a second after the runner reached the finish line
//   winpanel  the win panel, once its fade has ended
//   death     the death panel, once its fade has ended
//   shop      the skin shop on its balls tab (pressed through the pointer from the start panel)
//   settings  the settings panel (pressed through the pointer from the start panel)
//
// Every moment but start, shop and settings needs the game to be played (--autoplay); hit
// needs a runner that meets an obstacle (--autoplay-no-steer). Main thread only.
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Ref.h"

namespace quembly {

enum class Moment { Start, Play, Swallow, Sink, Hit, Win, WinPanel, Death, Shop, Settings };

std::optional<Moment> ParseMoment(std::string_view name);
// The names ParseMoment knows, for the usage text: "start, play, ...".
const char* MomentNames();
// Whether the moment is reached by pressing controls rather than by play.
bool MomentNeedsTaps(Moment m);

class MomentWatcher {
 public:
  // `taps` receives the presses of the shop and settings moments (the engine's input source
  // then); other moments press nothing.
  MomentWatcher(Moment moment, qb::ScriptedInput* taps);

  // Before every frame: queues a press when the moment needs one now.
  void BeforeFrame();
  // After every frame: true once the moment has come, so the next frame is the picture.
  bool AfterFrame();

 private:
  bool Watch();

  Moment moment_;
  qb::ScriptedInput* taps_;
  int countdown_ = -1;                             // frames still to run once the moment was seen; -1: not yet seen
  int presses_ = 0;                                // shop and settings: controls pressed so far
  int gap_ = 0;                                    // frames since the last press
  std::vector<std::pair<long long, int>> scores_;  // swallow: (frame, score) of each rise
  long long frame_ = 0;
  int lastScore_ = -1;
  std::unordered_map<const qb::GameObject*, std::pair<qb::Ref<qb::GameObject>, float>> heights_;  // sink
};

}  // namespace quembly
