#pragma once

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Weak.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiElement.h"

namespace velmora {

// A control that can be switched off, by itself or by any group around it, and that
// may tint a graphic to show its state.
class Selectable : public UiElement,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
  public:
    enum class Transition { None, ColorTint };
    enum class State { Normal, Highlighted, Pressed, Disabled };
    struct Colors {
        Color normal = Color::White();
        Color highlighted{0.96f, 0.96f, 0.96f, 1};
        Color pressed{0.78f, 0.78f, 0.78f, 1};
        Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
    };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    Colors colors;
    // Tinted graphic; the node's own graphic when none is set.
    WeakRef<Graphic> targetGraphic;

    // Interactable itself, enabled, active, and not inside a non-interactable group.
    bool IsInteractable() const;
    State currentState() const;
    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    // The group flags may change at any time: the look is brought up to date every
    // frame instead of being pushed by every group.
    void LateUpdate() override { ApplyTransition(); }
    void ApplyTransition();

  private:
    Graphic* Target() const;
    bool pointerInside_ = false;
    bool pointerDown_ = false;
};

// A tap target. A tap on a button that is not interactable (or sits in a group that
// is not) does nothing, although the touch stops at it.
class Button : public Selectable, public IPointerClickHandler {
  public:
    Event<> onClick;
    void OnPointerClick(PointerEventData& data) override;
};

}  // namespace velmora
