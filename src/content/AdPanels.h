#pragma once
// The play scene's two ad slots, laid out on its canvas (1080 x 1920 reference units, portrait):
//
//   - the native ad strip along the bottom edge, where the banner would sit (the ad manager sends
//     banner requests to it when the remote configuration chooses "native"): icon, "Ad" badge,
//     headline, body, a call-to-action pill and the ad-choices logo, in the small layout. It stays
//     hidden until an ad has arrived;
//   - the cross-promotion card at the left edge, over the 3D view: the promoted game's picture or
//     video and a "GET" button, both opening its store link, with a close control. It shows only
//     once its content has arrived, and only while the level waits for its start (start and
//     continue panels): it fades out when play begins and stays away for the rest of the load.
//
// Both sit just above the start and continue panels in the canvas's drawing order, so every panel
// that opens over them (tutorial, death, win, settings, skins, pause) draws over them too.
#include "platform/engine/GameObject.h"

namespace quembly {

class AdmobNativeAds;
class CustomAds;
struct PlayUi;

struct AdPanels {
  AdmobNativeAds* native = nullptr;  // on "Canvas/NativeAd"; its `nativObject` is "Panel" below
  CustomAds* promotion = nullptr;    // on "Canvas/CrossPromotion"; the card is "Slot/custom_ad"
};

// Builds both slots on `ui.canvas`. Expects the play, start and continue panels to be built.
AdPanels BuildAdPanels(const PlayUi& ui);

}  // namespace quembly
