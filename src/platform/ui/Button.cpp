/*
 * Chooses the tint a button's graphic shows and stores it on that graphic; being disabled outranks
 * not being interactable, which outranks being pressed.
 */
#include "platform/ui/Button.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/CanvasGroup.h"

namespace qb {

bool Button::IsInteractable() const { return interactable && CanvasGroup::EffectOn(gameObject()).interactable; }

Graphic* Button::Target() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return GetComponent<Graphic>();
}

void Button::ApplyTint() {
  Graphic* g = Target();
  if (!g) return;
  if (!isActiveAndEnabled())
    g->stateTint_ = Color::white();
  else if (!IsInteractable())
    g->stateTint_ = disabledColor;
  else
    g->stateTint_ = pressed_ ? pressedColor : normalColor;
}

void Button::OnDisable() {
  // Otherwise a button disabled while held would still count as pressed when enabled again.
  pressed_ = false;
  if (Graphic* g = Target()) g->stateTint_ = Color::white();
}

}  // namespace qb
