#pragma once
// The start scene's controller: opens the play scene half a second after it starts, or at once
// when the tap-to-play control is pressed. It neither fetches nor stores the level script.
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

namespace quembly {

class StartingGuidManager : public qb::Component {
 public:
  void Start() override;
  // Waits 0.5 s, then starts loading "PlayScene".
  qb::Routine LoadScene();
  // Starts loading "PlayScene" at once; the timed load is called off, so the scene loads once.
  void TapToPlayBtnClick();
};

}  // namespace quembly
