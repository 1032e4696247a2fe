#pragma once

#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"

namespace velmora {

// Shows and hides one panel with a combined fade, slide and scale, all driven by one
// progress value: 0 hidden, 1 shown. The panel's owner calls FadeIn/FadeOut and
// listens to OnPanelShow/OnPanelHide.
//
// The references are found and the initial progress applied in Awake, so set the
// fields before the panel's node becomes active (build the panel inactive, then
// switch it on).
class CanvasPanelAnimation : public Behaviour {
  public:
    // After a fade-out has finished.
    std::function<void()> OnPanelHide;
    // Whenever the progress is set to exactly 1.
    std::function<void()> OnPanelShow;

    float animationProgress = 0;
    // The part that moves and scales.
    WeakRef<Node> content;
    WeakRef<CanvasGroup> canvasGroup;                // found on creation
    std::vector<WeakRef<CanvasGroup>> childsGroups;  // found on creation; copy the alpha
    WeakRef<Canvas> canvas;                          // found on creation; on only while visible

    Vec2 visibleAnchoredPosition{0, 0};
    Vec2 hidedAnchoredPosition{0, 0};
    Ease fadeInEaseType = Ease::Linear;
    Ease fadeOutEaseType = Ease::Linear;
    bool visibleOnStart = false;
    bool destroyOnHide = false;
    float animationTime = 0.35f;
    float delay = 0.1f;
    float alphaAnimationScale = 1;
    float minimalAnimationScale = 0.7f;
    float maximalAnimationScale = 1;
    bool ignoreTimeScale = false;

    // Whether the panel's group accepts input now.
    bool Interactable() const;
    bool Visible() const { return animationProgress > 0; }

    // Each stops a running fade and goes from the current progress.
    void FadeIn();
    void FadeOut();
    void SetAnimationProgress(float progress);
    // Completion of FadeOut.
    void OnPanelHided();

    // Finds the group, the groups below and the drawing surface; safe to call again.
    void DefineConnections();

  protected:
    void Awake() override;

  private:
    void Fade(float to, Ease ease, bool hiding);

    TweenHandle fade_;
};

}  // namespace velmora
