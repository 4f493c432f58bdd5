#pragma once
// Group settings over a subtree of a canvas: panels fade by this alpha.
//   alpha           multiplies the opacity of every graphic below (nested groups multiply)
//   interactable    false makes every control below refuse input
//   blocksRaycasts  false lets the pointer pass through every graphic below, as if they were not
//                   there; an invisible (alpha 0) group still catches the pointer while this is true
// A disabled CanvasGroup component has no effect.
#include "platform/engine/Component.h"

namespace qb {

class GameObject;
class CanvasGroup;

// What the groups over one object add up to.
struct GroupEffect {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;

  // This effect combined with one more group below it.
  GroupEffect With(const CanvasGroup& group) const;
};

class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;

  // The combined effect of the enabled groups on `object` and on its ancestors up to (and
  // including) its root canvas. Looked up anew on every call.
  static GroupEffect EffectOn(const GameObject* object);
  // The effect of the enabled groups on `object` alone, added to `above`.
  static GroupEffect Apply(GroupEffect above, const GameObject* object);
};

}  // namespace qb
