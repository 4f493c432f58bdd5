/*
 * Resolves where a UI element lands on the screen. SpaceOf climbs the parents until it meets a
 * root canvas or the top of the tree, then Child applies one layout step per level on the way back
 * down. The rect queries all go through that walk and nothing is cached, so each call costs time
 * in proportion to the depth.
 */
#include "platform/ui/RectTransform.h"

#include <cmath>

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"

namespace qb {

Rect2D RectSpace::ToScreen(const Rect2D& local) const {
  Vector2 a = ToScreen(Vector2{local.x, local.y});
  Vector2 b = ToScreen(Vector2{local.x + local.width, local.y + local.height});
  // Either corner may be the lower one. With origin 100 and scale -2, local 0 to 10 lands on 100
  // and 80, giving x 80 and width 20.
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

RectSpace RectSpace::Child(const RectTransform* child, Vector3 childLocalScale) const {
  if (!child) return *this;
  Vector2 parentMin{rect.x, rect.y};
  Vector2 parentSize{rect.width, rect.height};
  // Stretched from anchor 0 to 1 in a parent 1080 wide, a sizeDelta of -40 gives 1040; with equal
  // anchors the size is sizeDelta alone.
  Vector2 size{parentSize.x * (child->anchorMax.x - child->anchorMin.x) + child->sizeDelta.x,
               parentSize.y * (child->anchorMax.y - child->anchorMin.y) + child->sizeDelta.y};
  // The pivot's place among the anchors, then the offset from there.
  Vector2 anchorAtPivot{
      parentMin.x + parentSize.x * (child->anchorMin.x + (child->anchorMax.x - child->anchorMin.x) * child->pivot.x),
      parentMin.y + parentSize.y * (child->anchorMin.y + (child->anchorMax.y - child->anchorMin.y) * child->pivot.y)};
  Vector2 pivotInParent = anchorAtPivot + child->anchoredPosition;

  RectSpace out;
  // Placed with the parent's scale; the child's own scale enters only below, so scaling an element
  // leaves its pivot where it is.
  out.origin = ToScreen(pivotInParent);
  out.scale = {scale.x * childLocalScale.x, scale.y * childLocalScale.y};
  out.rect = {-child->pivot.x * size.x, -child->pivot.y * size.y, size.x, size.y};
  return out;
}

void RectTransform::Stretch(float inset) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {0, 0};
  sizeDelta = {-2 * inset, -2 * inset};
}

Rect2D RectTransform::rect() const { return Space().rect; }

RectSpace RectTransform::Space() const { return SpaceOf(gameObject()); }

Rect2D RectTransform::GetWorldRect() const {
  RectSpace s = Space();
  return s.ToScreen(s.rect);
}

Rect2D RectTransform::GetScreenRectTopLeft() const {
  return ToTopLeft(GetWorldRect(), static_cast<float>(Screen::height()));
}

bool RectTransform::ContainsScreenPoint(Vector2 p) const {
  Rect2D r = GetWorldRect();
  // Edges count as inside, so a point on the border shared by two neighbours is in both.
  return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

RectSpace RectTransform::SpaceOf(const GameObject* object) {
  float w = static_cast<float>(Screen::width());
  float h = static_cast<float>(Screen::height());
  if (Canvas* canvas = object->GetComponent<Canvas>(); canvas && canvas->isRootCanvas()) {
    float s = canvas->scaleFactor();
    RectSpace space;
    space.origin = {w * 0.5f, h * 0.5f};
    space.scale = {s, s};
    // Centred on the origin, so it maps back onto the whole screen: 2160 pixels at scale 2 gives x
    // -540 and width 1080, landing on 0 to 2160.
    space.rect = {-w / s * 0.5f, -h / s * 0.5f, w / s, h / s};
    return space;
  }
  const Transform* parent = object->transform()->parent();
  if (!parent) {
    RectSpace screen;
    screen.rect = {0, 0, w, h};
    return screen;
  }
  // A nested canvas also comes through here and is laid out like any other child.
  return SpaceOf(parent->gameObject()).Child(object->GetComponent<RectTransform>(), object->transform()->localScale());
}

}  // namespace qb
