/*
 * Both functions share one bounds check: ChildOf answers nullptr for a bad request, and
 * SetChildActive relies on that.
 */
#include "common/Children.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace quembly {

qb::GameObject* ChildOf(qb::GameObject* parent, int index) {
  // The null test comes first because childCount is read through the parent.
  if (!parent || index < 0 || index >= parent->transform()->childCount()) return nullptr;
  return parent->transform()->GetChild(index)->gameObject();
}

void SetChildActive(qb::GameObject* parent, int index, bool active) {
  if (qb::GameObject* child = ChildOf(parent, index)) child->SetActive(active);
}

}  // namespace quembly
