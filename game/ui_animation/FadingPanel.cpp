/*
 * Keeps a shown flag, a touch gate and a single fade tween in step for derived panels. ConnectFade
 * has to run first, since the other methods work on the parts and the style it stores. FadeShow
 * and FadeHide flip the flag, close the gate and leave the rest to the completion of FadeTo.
 */
#include "game/ui_animation/FadingPanel.h"

#include <utility>

#include "engine/ui/Canvas.h"

namespace velmora {

void FadingPanel::ConnectFade(const FadeStyle& style) {
    style_ = style;
    Node* n = node();
    if (!n)
        return;
    canvas = n->GetComponent<Canvas>();
    canvasGroup = n->GetComponent<CanvasGroup>();
    if (!canvasGroup)
        canvasGroup = n->AddComponent<CanvasGroup>();
    raycaster = n->GetComponent<GraphicRaycaster>();
}

void FadingPanel::StartHidden() {
    shown_ = false;
    if (canvas)
        canvas->SetEnabled(false);
    if (canvasGroup)
        canvasGroup->alpha = 0;
    SetGate(false);
}

// Only the part named by the style is switched; the other keeps whatever state it has.
void FadingPanel::SetGate(bool open) {
    switch (style_.gate) {
        case TouchGate::None:
            break;
        case TouchGate::Raycaster:
            if (raycaster)
                raycaster->SetEnabled(open);
            break;
        case TouchGate::Interactable:
            if (canvasGroup)
                canvasGroup->interactable = open;
            break;
    }
}

bool FadingPanel::FadeShow(std::function<void()> shown) {
    if (shown_)
        return false;
    // Set when the fade begins, not when it ends, so a FadeHide during the fade-in is accepted and
    // turns it round.
    shown_ = true;
    if (canvas)
        canvas->SetEnabled(true);
    SetGate(false);
    FadeTo(1, style_.seconds, [this, shown = std::move(shown)] {
        // The gate opens before the callback, which therefore finds the panel ready for touches.
        SetGate(true);
        if (shown)
            shown();
    });
    return true;
}

bool FadingPanel::FadeHide(std::function<void()> hidden) {
    if (!shown_)
        return false;
    shown_ = false;
    SetGate(false);
    FadeTo(0, style_.seconds, [this, hidden = std::move(hidden)] {
        // Waits for the end of the fade, as switching the canvas off earlier would cut it short.
        if (style_.canvasOffWhenHidden && canvas)
            canvas->SetEnabled(false);
        if (hidden)
            hidden();
    });
    return true;
}

void FadingPanel::FadeTo(float alpha, float seconds, std::function<void()> done) {
    fade_.Stop();
    if (!canvasGroup)
        return;
    // Bound to this panel as well as to its group: the completion reaches into both.
    fade_ = Tweens::Fade(canvasGroup, alpha, seconds).SetEase(style_.ease).BindTo(this);
    if (done)
        fade_.OnComplete(std::move(done));
}

}  // namespace velmora
