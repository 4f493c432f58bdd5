#pragma once
// The menu layer beside play: the device's back key (Escape on the desktop), the exit panel that
// pauses the level, the sound and vibration toggles, the privacy-policy page and quitting.
//
// Back key, the first rule that matches, against the current GameManager:
//   1. the settings panel is open            -> close it
//   2. the skin panel is open                -> close it
//   3. the win panel has begun to fade in    -> next level
//   4. exit panel hidden, and a level under way or lost -> show the exit panel: its toggles show
//      the stored settings, the time scale goes to 0 (the death countdown stands still behind
//      it) and the runner is disabled
//   5. exit panel shown                      -> hide it, enable the runner, time scale 1
// The exit panel is switched at once, without a fade.
//
// A toggle is a button whose child 0 is the "on" picture and child 1 the "off" picture. The
// toggle handlers act on the selected control (the button just pressed), so the same two serve the
// settings panel's toggles and the exit panel's own (child 0's children 2 and 3 of the panel).
// A setting is on when it holds exactly 1; pressing a toggle that holds anything else turns it on.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace quembly {

class MenuController : public qb::Component {
 public:
  // Fields in the game's declaration order.
  static qb::Ref<MenuController> Instance;
  qb::Ref<qb::GameObject> VibrationBtn;    // the settings panel's vibration toggle
  qb::Ref<qb::GameObject> SoundBtn;        // the settings panel's sound toggle
  qb::Ref<qb::GameObject> levelExitPanel;  // the exit panel that pauses the level

  // Registers as Instance.
  void Awake() override;
  // Shows the stored settings on the settings panel's toggles.
  void Start() override;
  // The back key, once per frame in which Escape (27) went down.
  void Update() override;

  // Shows "Viberation" on `vibratebtn` and "Sound" on `soundbtn`; writes nothing. Either may be
  // null (that toggle is left alone).
  void Check_Vibration_Sound_OnOff(qb::GameObject* vibratebtn, qb::GameObject* soundbtn);
  // Vibration toggle: click; on -> off, or anything else -> on with a 100 ms vibration.
  void ViberationOnOff();
  // Sound toggle: on -> off silently, or anything else -> on, then a click (heard).
  void SoundOnOff();
  // Exit panel, resume: click; panel hidden; runner enabled; time scale 1.
  void levelexitpanelclose();
  // Exit panel, confirm: click; time scale 1; the level ends and restarts from its beginning.
  void levelexitpanelok();
  // Click; then the privacy-policy page opens in the browser.
  void Open_PrivacyPolicy();
  // Quits the application at once, silently.
  void ExitGame_Yes();
  // Click; time scale 1; no panel changes.
  void ExitGame_No();
};

}  // namespace quembly
