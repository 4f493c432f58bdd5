#pragma once
// The scene's point of contact with UI input: which control is selected, how far a press must
// move to become a drag, and whether the pointer is over the UI. The UiSystem does the event work
// and reads its settings from the current EventSystem; with none in the scene the UI takes no
// input (as on the usual engine), which is logged once.
//
// The selected control is the Button last pressed while interactable (so inside its onClick
// handler it is the button being clicked); a press on anything else clears it. Game code may set
// it too.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace qb {

class GameObject;

class EventSystem : public Component {
 public:
  float pixelDragThreshold = 10;  // screen pixels from the press before a drag begins

  // The most recently enabled EventSystem that is still enabled, or null.
  static EventSystem* current();

  GameObject* currentSelectedGameObject() const { return selected_.get(); }
  void SetSelectedGameObject(GameObject* object) { selected_.Reset(object); }
  // Whether a raycast target was under the pointer at this frame's input step.
  bool IsPointerOverGameObject() const { return pointerOverUi_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class UiSystem;
  Ref<GameObject> selected_;
  bool pointerOverUi_ = false;
};

}  // namespace qb
