#pragma once

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Weak.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiElement.h"

namespace velmora {

// A scroll view: dragging moves `content` inside `viewport` (its own node when none
// is set); after release the content glides on and slows down. The content must be
// a child of the viewport, unscaled and unrotated. Drags reach the scroll view through
// the graphics under it, so give the viewport a graphic (a transparent image will do)
// for touches between the rows.
class ScrollRect : public UiElement,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
  public:
    enum class MovementType {
        Unrestricted,
        Elastic,  // may be pulled past the edges and springs back
        Clamped,  // never leaves the edges
    };

    WeakRef<Node> content;
    WeakRef<Node> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;  // seconds, roughly, of the spring back
    bool inertia = true;
    // Fraction of the velocity left after one second of gliding.
    float decelerationRate = 0.135f;
    // Units per second, in the viewport's space; may be set to fling the content.
    Vec2 velocity;
    // The renderer clips the content to the viewport, and touches outside the
    // viewport do not reach it; also while the component is switched off.
    bool clipping = true;
    // Raised with the normalised position whenever the content moves.
    Event<Vec2> onValueChanged;

    UiRole uiRole() const override { return UiRole::Scroll; }

    // 0..1 on each axis: 0 shows the left / bottom edge of the content, 1 the right /
    // top. An axis where the content is not larger than the viewport reads 0.
    Vec2 normalizedPosition() const;
    void SetNormalizedPosition(Vec2 position);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float x);
    void SetVerticalNormalizedPosition(float y);
    void StopMovement() { velocity = {}; }
    bool dragging() const { return dragging_; }
    // The viewport's rectangle on screen.
    Rect ClipRect() const;

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;

  protected:
    void OnDisable() override;
    void LateUpdate() override;

  private:
    Node* ViewNode() const;
    // Content and view rectangles in the viewport's local space.
    Rect ContentBounds() const;
    Rect ViewBounds() const;
    // How far the content must move (for a proposed shift) to sit back inside.
    Vec2 CalculateOffset(Vec2 delta) const;
    void SetContentPosition(Vec2 position);
    Vec2 LocalPointer(Vec2 screen) const;

    bool dragging_ = false;
    Vec2 pointerStart_;
    Vec2 contentStart_;
    Vec2 prevPosition_;
    bool hasPrev_ = false;
    Vec2 springVelocity_;
};

}  // namespace velmora
