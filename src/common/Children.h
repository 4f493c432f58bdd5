#pragma once
// Reaching into the scene's layouts by child index, as the controllers that count on them do:
// a missing parent or an index past the last child reads as no child, never a fault.
namespace qb {
class GameObject;
}

namespace quembly {

// Child `index` of `parent` (counted from 0), or nullptr when there is no such child.
qb::GameObject* ChildOf(qb::GameObject* parent, int index);
// Sets child `index` of `parent` active or inactive; does nothing when there is no such child.
void SetChildActive(qb::GameObject* parent, int index, bool active);

}  // namespace quembly
