/*
 * Folds the enabled groups on an object and its ancestors into one effect, walking upwards.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"

namespace qb {

GroupEffect GroupEffect::With(const CanvasGroup& g) const {
  // Clamped before multiplying, so a group set to 3 counts as 1 and cannot undo another's fade.
  return {alpha * Mathf::Clamp01(g.alpha), interactable && g.interactable, blocksRaycasts && g.blocksRaycasts};
}

GroupEffect CanvasGroup::Apply(GroupEffect above, const GameObject* object) {
  for (const CanvasGroup* g : object->GetComponents<CanvasGroup>())
    if (g->enabled()) above = above.With(*g);
  return above;
}

GroupEffect CanvasGroup::EffectOn(const GameObject* object) {
  GroupEffect e;
  for (const Transform* t = object->transform(); t; t = t->parent()) {
    const GameObject* go = t->gameObject();
    e = Apply(e, go);
    // Tested after Apply so the root canvas's own groups count; a nested canvas does not end the
    // walk.
    if (Canvas* c = go->GetComponent<Canvas>(); c && c->isRootCanvas()) break;
  }
  return e;
}

}  // namespace qb
