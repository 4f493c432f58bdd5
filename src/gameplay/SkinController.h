#pragma once
// The skin shop: two catalogues (hole skins and runner skins, the runner's kind being "Ball"),
// each a grid of entries with a tab. Skin 0 of each is always available; the others unlock when
// the saved level reaches a threshold (announced once by the unlock panel, with a sound and an
// offer to use the skin at once) or by watching a rewarded ad. A chosen skin is applied at once:
// the hole's picture, or a new runner object.
//
// The controller sits on the skin panel, so its sync (unlock flags, level ladders, grids) runs
// each time the panel opens; the game controller also runs it when the play scene starts, so a
// skin the level has reached is announced whether or not the shop is ever opened. The unlock panel
// stands on the canvas beside the shop for that reason. Scene layouts it counts on (children from 0):
//   UnlockPanel: 2 the hole preview (its child 0 carries the Image), 3 the runner preview Image,
//                5 the use button, 6 the close button.
//   each grid entry: 0 carries the Text label, 1 the lock overlay; the entry's Button is on an
//                object named with the entry's index ("0", "1", ...), bound to Select_Hole or
//                Select_Ball.
// Everything runs on the main thread.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/render/Sprite.h"

namespace qb {
class Image;
}

namespace quembly {

class SkinController : public qb::Component {
 public:
  // Fields in the game's declaration order.
  static qb::Ref<SkinController> Instance;
  qb::Ref<qb::GameObject> UnlockPanel;
  qb::Ref<qb::GameObject> Hole_Panel;
  qb::Ref<qb::GameObject> Ball_Panel;
  qb::Ref<qb::Image> HoleBtn_Image;
  qb::Ref<qb::Image> BallBtn_Image;
  std::vector<std::shared_ptr<qb::Sprite>> Holes;    // preview of each hole skin, by index
  std::vector<std::shared_ptr<qb::Sprite>> Players;  // preview of each runner skin, by index
  std::string name;                                  // kind of the skin waiting for a video unlock: "Hole" or "Ball"
  int index = 0;                                     // and its index

  // The kinds, as the unlock keys spell them.
  static constexpr const char* kHole = "Hole";
  static constexpr const char* kBall = "Ball";

  // Level thresholds of the skins that unlock by level, ascending: {level, skin index}.
  struct Rung {
    int level;
    int skin;
  };
  static const std::vector<Rung>& HoleLadder();
  static const std::vector<Rung>& BallLadder();
  // Skins that only a rewarded ad unlocks.
  static bool IsVideoHole(int i) { return i == 2 || i == 6; }
  static bool IsVideoBall(int i) { return i == 2 || i == 3 || i == 7; }

  void Awake() override;
  // The sync (Sync).
  void OnEnable() override;
  void OnDisable() override;

  // Skin 0 of both kinds marked available, then both ladders with their grid refresh. Needs no
  // Awake: the game controller runs it on the closed shop at the play scene's start.
  void Sync();
  // Announce every skin whose threshold the saved level ("Current_Level", default 1) has reached
  // and not yet announced, lower thresholds first; then refresh that grid.
  void Unlock_Hole();
  void Unlock_Ball();
  // Lock overlays and the "Using" label from the stored flags and selection.
  void Hole_Status();
  void Ball_Status();
  // Announces skin i of `kind` ("Hole" or "Ball") unless its unlock flag already holds 1: stores
  // the flag, plays the unlock sound, fades the unlock panel in with the skin's preview and binds
  // the panel's use and close buttons to that skin.
  void Open_UnlockPanel(int i, std::string kind);
  // Applies skin i of `kind`, refreshes its grid and fades the unlock panel out.
  void Use(int i, std::string kind);
  // Tabs.
  void Enable_HolePanel();
  void Enable_BallPanel();
  // Grid taps: the selected control's name is the skin index. An available skin is applied; a
  // locked video skin starts a video unlock; a locked level skin only clicks.
  void Select_Hole();
  void Select_Ball();
  // Shows a rewarded ad for the skin in `name` and `index`, or, with none loaded, asks for one
  // and shows the no-internet notice for 2 s.
  void Watch_Video_For_Unlock();
  // The pending-reward callback of a video unlock: with the reward earned, unlocks and applies
  // the skin and clears the callback; without, leaves everything (the callback too) as it was.
  void HandleRewardBasedVideoClosed();

  qb::Routine Set_False_NoInternet();
  // Makes the new runner at the end of the frame.
  qb::Routine asd();

 private:
  void Status(qb::GameObject* grid, const char* kind, const char* currentKey);
  void Select(const char* kind);
  void ApplyHole();
  // Makes skin i of `kind` the one in use: stored, shown (the hole's picture, or a new runner,
  // made at once or, with `runnerAtEndOfFrame`, at the end of the frame) and its grid refreshed.
  void Apply(int i, const std::string& kind, bool runnerAtEndOfFrame);
  // Fades the unlock panel in or out, on the game controller: the panel outlives the shop, and
  // is announced when the shop has never been opened.
  void FadeUnlockPanel(bool in);
  bool noticeShown_ = false;
};

}  // namespace quembly
