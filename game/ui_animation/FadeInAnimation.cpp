/*
 * Start hides the group and begins a delayed fade to full alpha; Completed then tells the
 * listeners and gives input back if it was taken away.
 */
#include "game/ui_animation/FadeInAnimation.h"

#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"

namespace velmora {

void FadeInAnimation::Start() {
    // A group assigned before Start wins over the node's own.
    if (!canvasGroup)
        canvasGroup = node()->GetComponent<CanvasGroup>();
    CanvasGroup* group = canvasGroup.Get();
    if (!group) {
        // Listeners still hear the end, on time, so a screen waiting for it goes on.
        Log::Warning("FadeInAnimation on '" + node()->name() + "' has no CanvasGroup");
        fade_ = Tweens::Value(this, 0.f, 1.f, fadeInTime).SetDelay(kStartDelay).OnComplete([this] {
            Completed();
        });
        return;
    }
    group->alpha = 0;
    if (changeInteraction)
        group->interactable = false;
    fade_ =
        Tweens::Fade(group, 1.f, fadeInTime).BindTo(this).SetDelay(kStartDelay).OnComplete([this] {
            Completed();
        });
}

void FadeInAnimation::Completed() {
    // A listener may destroy this component, so the token is checked before any member is read.
    // Input comes back after the listeners have run.
    auto token = lifetime().Token();
    OnFadeInCompleted.Invoke();
    if (token.expired() || !changeInteraction)
        return;
    if (CanvasGroup* group = canvasGroup.Get())
        group->interactable = true;
}

}  // namespace velmora
