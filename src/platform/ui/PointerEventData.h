#pragma once
// What a pointer event tells its handler. Positions are screen pixels with the origin at the
// bottom-left, as Input reports them. The object pointers are valid during the call only.
#include "platform/engine/Math.h"

namespace qb {

class GameObject;

struct PointerEventData {
  Vector2 position;                    // where the pointer is now
  Vector2 delta;                       // moved since the previous frame
  Vector2 pressPosition;               // where it went down
  bool dragging = false;               // a drag has begun (the pointer went past the drag threshold)
  GameObject* pointerPress = nullptr;  // the control that took the press, if any
  GameObject* pointerDrag = nullptr;   // the object receiving the drag, if any
  GameObject* hovered = nullptr;       // the topmost raycast target under the pointer now, if any
};

}  // namespace qb
