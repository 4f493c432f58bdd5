#pragma once
// Pointer callbacks on any UI object with a raycast target on it or below it: a drag area (the
// tutorial's "drag here"), a press-and-hold zone.
//
//   onPointerDown   the pointer went down over it
//   onPointerUp     the pointer that went down over it came up (wherever it is then)
//   onPointerClick  down and up both over it
//   onBeginDrag     once, when the pointer held down over it has moved past the drag threshold
//   onDrag          every later frame in which the held pointer moved (and on the frame the drag
//                   begins), with the move in `delta`
//   onEndDrag       once, when the pointer comes up after a drag began
// Only an EventTrigger with drag listeners takes drags; one without lets them reach a drag handler
// further up. A disabled trigger is passed over.
#include "platform/engine/Component.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/UiEvent.h"

namespace qb {

class EventTrigger : public Component {
 public:
  UiEvent<const PointerEventData&> onPointerDown;
  UiEvent<const PointerEventData&> onPointerUp;
  UiEvent<const PointerEventData&> onPointerClick;
  UiEvent<const PointerEventData&> onBeginDrag;
  UiEvent<const PointerEventData&> onDrag;
  UiEvent<const PointerEventData&> onEndDrag;

  bool HandlesDrag() const { return onBeginDrag.HasListeners() || onDrag.HasListeners() || onEndDrag.HasListeners(); }
};

}  // namespace qb
