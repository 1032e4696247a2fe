/*
 * Maps one progress number onto a panel's alpha, position, scale, input and canvas.
 * SetAnimationProgress is the single place that applies it: Awake calls it once with the starting
 * value, and the tween made by Fade calls it on its steps. The end of a fade-out goes to
 * OnPanelHided, which tells the listener and may then destroy the node.
 */
#include "game/ui_animation/CanvasPanelAnimation.h"

namespace velmora {

bool CanvasPanelAnimation::Interactable() const {
    CanvasGroup* group = canvasGroup.Get();
    return group && group->interactable;
}

void CanvasPanelAnimation::DefineConnections() {
    canvasGroup = node()->GetComponent<CanvasGroup>();
    canvas = node()->GetComponent<Canvas>();
    // Emptied first so that a repeated call doesn't list a group twice.
    childsGroups.clear();
    for (CanvasGroup* g : node()->GetComponentsInChildren<CanvasGroup>(true))
        if (g != canvasGroup.Get())
            childsGroups.emplace_back(g);
}

void CanvasPanelAnimation::Awake() {
    DefineConnections();
    SetAnimationProgress(visibleOnStart ? 1.f : 0.f);
}

void CanvasPanelAnimation::SetAnimationProgress(float progress) {
    animationProgress = progress;
    // With a scale of 2 the panel is already opaque at progress 0.5, while the slide and zoom
    // still run on to 1.
    float alpha = Clamp01(alphaAnimationScale * progress);
    CanvasGroup* group = canvasGroup.Get();
    if (group) {
        group->alpha = alpha;
        // Half-shown panels never take touches.
        group->interactable = progress == 1.f;
    }
    if (Node* c = content.Get()) {
        c->rect().anchoredPosition =
            Lerp(hidedAnchoredPosition, visibleAnchoredPosition, Clamp01(progress));
        // Unclamped, so an overshooting ease overshoots the size too.
        float scale =
            minimalAnimationScale + (maximalAnimationScale - minimalAnimationScale) * progress;
        c->rect().localScale = {scale, scale, scale};
    }
    // A panel that is destroyed on hiding keeps its canvas on even at progress 0.
    if (Canvas* surface = canvas.Get())
        surface->SetEnabled(destroyOnHide || progress > 0);
    float groupAlpha = group ? group->alpha : alpha;
    for (auto& g : childsGroups)
        if (CanvasGroup* child = g.Get())
            child->alpha = groupAlpha;
    // Comes last, so the handler finds the panel fully applied and nothing here touches it
    // afterwards.
    if (progress == 1.f && OnPanelShow) {
        auto show = OnPanelShow;  // the handler may replace itself
        show();
    }
}

void CanvasPanelAnimation::Fade(float to, Ease ease, bool hiding) {
    fade_.Stop();
    // Starts from the current progress but takes the full animationTime, so a fade from 0.5 moves
    // at half the usual pace.
    fade_ = Tweens::Value(this, animationProgress, to, animationTime,
                          [this, hiding](float p) {
                              // A fade-out's first step may land on the progress it
                              // starts from; re-applying 1 there would announce a show
                              // as the panel begins to hide, on some frame rates only.
                              if (hiding && p == animationProgress)
                                  return;
                              SetAnimationProgress(p);
                          })
                .BindTo(this)
                .SetDelay(delay)
                .SetEase(ease)
                .SetIgnoreTimeScale(ignoreTimeScale);
    if (hiding)
        fade_.OnComplete([this] { OnPanelHided(); });
}

void CanvasPanelAnimation::FadeIn() {
    Fade(1.f, fadeInEaseType, false);
}

void CanvasPanelAnimation::FadeOut() {
    Fade(0.f, fadeOutEaseType, true);
}

void CanvasPanelAnimation::OnPanelHided() {
    // The handler may destroy this component; the token, taken beforehand, tells without touching
    // a member.
    auto token = lifetime().Token();
    if (OnPanelHide) {
        auto hide = OnPanelHide;
        hide();
    }
    if (token.expired())
        return;
    if (destroyOnHide)
        Destroy(node());
}

}  // namespace velmora
