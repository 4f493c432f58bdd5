#pragma once
// The loader scene's controller: picks the shadow quality from the device's memory, fetches the
// level script (the shipped copy when the fetch fails), stores it for the level builder, and a
// second later opens the play scene.
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

namespace quembly {

class LoadingScreenController : public qb::Component {
 public:
  // Shadow quality, then the LoadingLevel routine.
  void Start() override;
  // Fetch, store, wait 1 s, load "PlayScene". No time-out of its own: the HTTP client's apply.
  qb::Routine LoadingLevel();

  // Shadow quality for `memoryMB` of memory: 0 below 1800 MB, 1 below 3800 MB, 2 from there on.
  static int ShadowQualityFor(int memoryMB);
};

}  // namespace quembly
