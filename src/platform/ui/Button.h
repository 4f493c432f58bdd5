#pragma once
// A control that runs its onClick listeners when the pointer goes down and comes up over it.
//
// It tints its target graphic (by default the Graphic on its own object): normalColor at rest,
// pressedColor while held down, disabledColor when not interactable. It is not interactable when
// `interactable` is false or a CanvasGroup above it says so; it then ignores the pointer but still
// catches it, so nothing behind it is pressed either.
//
// onClick: scene builders bind with onClick.AddPersistent(fn); code that rebinds at run time uses
// AddListener and RemoveAllListeners, which leaves the scene's bindings in place.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiEvent.h"

namespace qb {

class Button : public Component {
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;  // empty: the Graphic on this object
  Color normalColor = Color::white();
  Color pressedColor = Color(0.78f, 0.78f, 0.78f, 1);
  Color disabledColor = Color(0.78f, 0.78f, 0.78f, 0.5f);
  UiEvent<> onClick;

  // Its own flag and every enabled CanvasGroup above it.
  bool IsInteractable() const;
  // Held down by the pointer now.
  bool pressed() const { return pressed_; }

  // Puts the tint for the current state on the target graphic (the UI does this every frame).
  void ApplyTint();

  void OnDisable() override;

 private:
  friend class UiSystem;
  Graphic* Target() const;
  bool pressed_ = false;
};

}  // namespace qb
