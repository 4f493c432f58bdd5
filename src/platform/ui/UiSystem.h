#pragma once
// The UI's place in the engine's frame. Make one next to the engine (`UiSystem ui(engine);`); it
// adds itself to the engine and takes itself out when destroyed.
//
// Input (the engine's input stage, before Start and Update): the primary pointer is hit-tested
// against the active raycast-target graphics of the enabled canvases; the topmost one (the one
// drawn last) wins. A graphic under a CanvasGroup that does not block raycasts is passed through;
// an invisible group still blocks when it does. From the graphic hit, the events go to the nearest
// Button or EventTrigger at or above it: press, release, click (press and release on the same
// control), and drags on the nearest EventTrigger with drag listeners. A drag that begins on
// something other than the pressed control cancels that press's click. Nothing is consumed: game
// code still sees the same press through Input.
//
// Drawing: Collect() appends the overlay quads of every enabled canvas (by sort order, each tree
// in sibling order) to a frame. With a RenderSystem running, the UiSystem hands itself to it as an
// overlay and the frame is filled at render time; otherwise call Collect() before rendering.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/render/RenderFrame.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/TextsAhead.h"

namespace qb {

class Graphic;
class RenderSystem;

struct UiSystemDef {
  bool drawThroughRenderSystem = true;  // join the current RenderSystem as its overlay
  // Where the texts laid out in the opening frame of the second scene loaded are kept for the
  // next start to paint ahead (TextsAhead.h); written in the frame after, when they changed.
  // Empty: not kept.
  std::string keptTextsFile;
};

class UiSystem : public EngineSystem {
 public:
  explicit UiSystem(Engine& engine, const UiSystemDef& def = {});
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  // The UiSystem most recently made and still alive, or null (the rule of ServiceSlot.h).
  static UiSystem* Current();

  void OnInput() override;
  void AfterLateUpdate() override;
  void OnSceneLoaded() override;

  // Appends this frame's UI quads to `frame` (sized by frame.width and height when set, else by
  // the screen). Texture pointers in the quads stay valid until the end of the frame.
  void Collect(RenderFrame& frame);

  // The topmost raycast target at a point (screen pixels, bottom-left), or null.
  Graphic* Raycast(Vector2 screenPoint) const;
  // Every raycast target at the point, topmost first.
  std::vector<Graphic*> RaycastAll(Vector2 screenPoint) const;

 private:
  void HookRenderSystem();
  void Press(const PointerEventData& base, GameObject* hovered);
  void Move(PointerEventData& data);
  void Release(PointerEventData& data, GameObject* hovered);

  Engine& engine_;
  UiSystemDef def_;
  std::shared_ptr<UiSystem*> self_;  // read by the overlay handed to a RenderSystem
  RenderSystem* hookedTo_ = nullptr;
  bool warnedNoEventSystem_ = false;
  bool noteOpening_ = false;  // the coming Collect is the kept scene's opening frame
  bool keepOwed_ = false;     // what it laid out is to be written
  std::vector<KeptText> opening_;

  // The pointer's gesture in progress.
  bool tracking_ = false;
  Ref<GameObject> press_;
  Ref<GameObject> drag_;
  bool dragging_ = false;
  bool eligibleForClick_ = false;
  Vector2 pressPosition_{};
  Vector2 lastPosition_{};
};

}  // namespace qb
