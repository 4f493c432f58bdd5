#pragma once
// UI-internal: the one walk over a canvas tree that drawing and hit testing share, so "last drawn"
// and "topmost hit" always agree. Active objects only, each before its children, children in
// sibling order; every node comes with its layout space and the canvas groups above it.
#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace qb::ui_detail {

struct UiNode {
  GameObject* object = nullptr;
  RectSpace space;
  GroupEffect group;
};

// `visit(const UiNode&)` returns false to skip the node's children.
template <typename Visit>
void WalkNode(const UiNode& node, Visit& visit) {
  if (!visit(node)) return;
  for (Transform* t : node.object->transform()->children()) {
    GameObject* child = t->gameObject();
    if (!child->activeSelf() || child->destroyed()) continue;
    UiNode next;
    next.object = child;
    next.space = node.space.Child(child->GetComponent<RectTransform>(), t->localScale());
    next.group = CanvasGroup::Apply(node.group, child);
    WalkNode(next, visit);
  }
}

template <typename Visit>
void WalkCanvas(Canvas* canvas, Visit&& visit) {
  UiNode root;
  root.object = canvas->gameObject();
  root.space = RectTransform::SpaceOf(root.object);
  root.group = CanvasGroup::Apply(GroupEffect{}, root.object);
  WalkNode(root, visit);
}

}  // namespace qb::ui_detail
