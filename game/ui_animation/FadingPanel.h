#pragma once

#include <functional>

#include "engine/scene/Node.h"
#include "engine/tween/Easing.h"
#include "engine/tween/Tween.h"

namespace velmora {

class Canvas;
class CanvasGroup;
class GraphicRaycaster;

// What a panel that shows and hides with a fade of its canvas group shares: finding
// its canvas, group and raycaster, starting out of sight, one fade at a time bound to
// the panel (a panel destroyed mid-fade is never called back), and touches taken only
// once it is fully shown.
class FadingPanel : public Behaviour {
  public:
    // What a fade switches while it runs, besides the group's alpha.
    enum class TouchGate {
        None,          // touches follow the group as it is
        Raycaster,     // the node's raycaster is off until fully shown
        Interactable,  // the group is not interactable until fully shown
    };
    struct FadeStyle {
        float seconds = 0.4f;
        Ease ease = Ease::Linear;
        TouchGate gate = TouchGate::None;
        // Hidden panels leave the drawing: the canvas goes off once faded out.
        bool canvasOffWhenHidden = false;
    };

    Canvas* canvas = nullptr;
    CanvasGroup* canvasGroup = nullptr;
    GraphicRaycaster* raycaster = nullptr;

    bool IsFading() const { return fade_.IsActive(); }

  protected:
    // Finds the parts on the panel's node (adds a group when there is none).
    void ConnectFade(const FadeStyle& style);
    // Out of sight and untouchable: canvas off, alpha 0, the gate closed.
    void StartHidden();
    // Shows (false when already shown): canvas on, gate closed, fade to 1, gate open,
    // then `shown`.
    bool FadeShow(std::function<void()> shown = {});
    // Hides (false when already hidden): gate closed, fade to 0, then `hidden`.
    bool FadeHide(std::function<void()> hidden = {});
    // The bare fade, without the shown flag or the gate: replaces the running one.
    void FadeTo(float alpha, float seconds, std::function<void()> done = {});
    bool FadeShown() const { return shown_; }
    // For panels whose fade time is a setting that may change after they woke.
    void SetFadeSeconds(float seconds) { style_.seconds = seconds; }

  private:
    void SetGate(bool open);

    FadeStyle style_;
    TweenHandle fade_;
    bool shown_ = false;
};

}  // namespace velmora
