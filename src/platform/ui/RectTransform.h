#pragma once
// The layout of a UI element: where its rectangle sits inside its parent's.
//
// Units are the canvas's reference units (the layout is written for a 1080 x 1920 screen and the
// canvas scales it to the real one). The maths is the usual one:
//   - the anchors are fractions of the parent's rect (0,0 bottom-left .. 1,1 top-right); when
//     anchorMin == anchorMax the element keeps its own size, otherwise it stretches with the parent
//   - size = (anchorMax - anchorMin) * parent size + sizeDelta
//   - the pivot (fractions of the element's own rect) is placed at
//     lerp(anchorMin point, anchorMax point, pivot) + anchoredPosition
// The object's Transform local scale (x, y) scales the element about its pivot, and its children
// with it; the Transform's local position and rotation are not used by the UI.
//
// An object of a canvas tree without a RectTransform fills its parent's rect exactly. On a root
// canvas's object the rect is the whole canvas, whatever the fields say.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/render/RenderFrame.h"

namespace qb {

class GameObject;
class RectTransform;

// Where an element's rect lands on the screen. `rect` is in the element's own units, relative to
// its pivot (so rect.x = -pivot.x * width); a point p of it is at origin + scale * p on the screen,
// in pixels with the origin at the bottom-left (the pointer's space).
struct RectSpace {
  Vector2 origin;
  Vector2 scale{1, 1};
  Rect2D rect;

  Vector2 ToScreen(Vector2 local) const { return {origin.x + scale.x * local.x, origin.y + scale.y * local.y}; }
  // A rect of local units as screen pixels (bottom-left origin); a negative scale is folded in.
  Rect2D ToScreen(const Rect2D& local) const;
  // The space of a child element whose layout is `child` (null: the child fills this rect).
  RectSpace Child(const RectTransform* child, Vector3 childLocalScale) const;
};

// Converts a rect from pointer space (pixels, origin bottom-left, y up) to the renderer's overlay
// space (pixels, origin top-left, y down) of a screen `screenHeight` pixels tall.
inline Rect2D ToTopLeft(const Rect2D& r, float screenHeight) {
  return {r.x, screenHeight - (r.y + r.height), r.width, r.height};
}

class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{};
  Vector2 sizeDelta{100, 100};

  void SetAnchors(Vector2 min, Vector2 max) {
    anchorMin = min;
    anchorMax = max;
  }
  // Fills the parent's rect, `inset` units in from each side.
  void Stretch(float inset = 0);

  // The element's rect in its own units, relative to its pivot.
  Rect2D rect() const;
  // Where it lands on the screen now (walks up to the canvas; the screen size is Screen's).
  RectSpace Space() const;
  // Its rect on the screen in pixels, origin bottom-left (compare with pointer positions).
  Rect2D GetWorldRect() const;
  // The same rect in the renderer's overlay space (origin top-left, y down).
  Rect2D GetScreenRectTopLeft() const;
  bool ContainsScreenPoint(Vector2 pointerPosition) const;

  // The layout space of any object of a canvas tree; an object outside every canvas gets the
  // whole screen at scale 1.
  static RectSpace SpaceOf(const GameObject* object);
};

}  // namespace qb
