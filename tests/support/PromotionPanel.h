#pragma once
// The cross-promotion panel as a scene lays it out, bare: a hidden promotion panel with a button,
// a second (download) button, the picture and video slots and a video player. For tests of the
// panel's routine that need no canvas around it.
#include "services/CustomAds.h"

namespace quembly::test {

CustomAds* MakeBarePromotionPanel();

}  // namespace quembly::test
