#pragma once
// The win screen's actions: rate the game (a connectivity probe, then the store page), skip the
// rating prompt, come back from the store, and share the store link.
//
// Rating counts only when the probe (an HTTPS GET of the build's probe address) answers without
// an error: then the prompt fades out and the win panel in when the player returns to the game,
// and "RateDone" = 1 keeps the prompt away for good. The store page opens either way. The fades
// run on this object.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace quembly {

class ShareAndRate : public qb::Component {
 public:
  // Fields in the game's declaration order.
  std::string subject = "Velmora";
  std::string body;             // the store page address of the running build, unless the scene sets one
  bool _ratebtn_click = false;  // the rate button was pressed and the probe answered
  // Where the device's notice after a share is shown (a toast with a Text below it); may be empty.
  qb::Ref<qb::GameObject> shareNotice;

  ShareAndRate();

  // The rate button: starts CheckInternet.
  void RateUs();
  // Click; probe; on success _ratebtn_click and "RateDone" = 1; then, in every case, the store
  // page opens through the device's safe opener.
  qb::Routine CheckInternet();
  // The prompt's skip button: click; the prompt fades out, the win panel in.
  void Skip();
  // Coming back to the game after a successful rate, with the prompt up: as Skip, without the
  // click. Losing focus does nothing.
  void OnApplicationFocus(bool focused) override;
  // The share button: click, then ShareAndroidText.
  void OnAndroidTextSharingClick();
  // At the end of the frame, hands `subject` and `body` (as they are) to the device's share
  // facility; a notice the device leaves (the desktop's "copied") shows for two seconds.
  qb::Routine ShareAndroidText();

 private:
  qb::Routine ShowNotice(std::string text);
};

}  // namespace quembly
