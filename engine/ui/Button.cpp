/*
 * Turns two pointer flags and the interactable checks into a tint on a graphic. Each pointer
 * handler records its flag and calls ApplyTransition, which asks currentState for the state
 * afresh; no state is stored that could go stale. The tint lands in the graphic's stateTint, which
 * the draw list multiplies with the graphic's own colour.
 */
#include "engine/ui/Button.h"

#include "engine/ui/Canvas.h"

namespace velmora {

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && EffectiveInteractable(*node());
}

Selectable::State Selectable::currentState() const {
    // The order sets the priority: a held control whose group is switched off reads Disabled, and
    // one held with the pointer slid off it reads Normal until the pointer returns.
    if (!IsInteractable())
        return State::Disabled;
    if (pointerDown_ && pointerInside_)
        return State::Pressed;
    if (pointerInside_)
        return State::Highlighted;
    return State::Normal;
}

Graphic* Selectable::Target() const {
    if (Graphic* g = targetGraphic.Get())
        return g;
    return node() ? node()->GetComponent<Graphic>() : nullptr;
}

void Selectable::ApplyTransition() {
    if (transition != Transition::ColorTint)
        return;
    Graphic* g = Target();
    if (!g)
        return;
    switch (currentState()) {
        case State::Normal:
            g->stateTint = colors.normal;
            break;
        case State::Highlighted:
            g->stateTint = colors.highlighted;
            break;
        case State::Pressed:
            g->stateTint = colors.pressed;
            break;
        case State::Disabled:
            g->stateTint = colors.disabled;
            break;
    }
}

void Selectable::OnEnable() {
    ApplyTransition();
}

void Selectable::OnDisable() {
    // Hover updates skip components that are off, so a flag kept here could still be set when the
    // control comes back on.
    pointerDown_ = pointerInside_ = false;
    if (transition == Transition::ColorTint)
        if (Graphic* g = Target())
            g->stateTint = colors.normal;
}

void Selectable::OnPointerDown(PointerEventData&) {
    pointerDown_ = true;
    ApplyTransition();
}
void Selectable::OnPointerUp(PointerEventData&) {
    pointerDown_ = false;
    ApplyTransition();
}
void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    ApplyTransition();
}
void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    ApplyTransition();
}

void Button::OnPointerClick(PointerEventData&) {
    if (IsInteractable())
        onClick.Invoke();
}

}  // namespace velmora
