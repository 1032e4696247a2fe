#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Node.h"
#include "engine/scene/Weak.h"

namespace velmora {

// The state of the one pointer (finger or mouse) as handlers see it. Positions are in
// screen layout units.
struct PointerEventData {
    Vec2 position;
    Vec2 delta;          // motion since the previous event of this press (zero on the press)
    Vec2 pressPosition;  // where the current press began
    // The node whose handler got the press (or would get the click), the node first
    // hit by the press, the node that receives drag events, and the topmost node hit
    // under the pointer now.
    WeakRef<Node> pointerPress;
    WeakRef<Node> rawPointerPress;
    WeakRef<Node> pointerDrag;
    WeakRef<Node> pointerEnter;
    bool pressed = false;
    bool dragging = false;
    bool eligibleForClick = false;
    int clickCount = 0;  // 2 for the second of two quick clicks on the same node
};

// A component implements the interfaces of the events it wants. Each event goes to
// the first enabled component implementing it, looking from the node hit upwards.
class IPointerDownHandler {
  public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler {
  public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
// Enter and exit go to every node between the one hit and the common ancestor of
// the previous and the new node under the pointer, not only the first.
class IPointerEnterHandler {
  public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};
class IPointerExitHandler {
  public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& data) = 0;
};
class IPointerClickHandler {
  public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
// Sent on press, after the down event, to the node that would receive a drag: a scroll
// view stops its inertia here without taking the press from a button inside it.
class IInitializePotentialDragHandler {
  public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
class IBeginDragHandler {
  public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class IDragHandler {
  public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
class IEndDragHandler {
  public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};

// The first enabled component on the node implementing the interface.
template <typename I>
I* HandlerOn(const Node& node) {
    for (auto& c : node.components()) {
        if (!c->isActiveAndEnabled())
            continue;
        if (auto* h = dynamic_cast<I*>(c.get()))
            return h;
    }
    return nullptr;
}
// The node itself or its nearest ancestor with such a handler.
template <typename I>
Node* HandlerNodeFrom(Node* node) {
    for (Node* n = node; n; n = n->parent())
        if (HandlerOn<I>(*n))
            return n;
    return nullptr;
}

}  // namespace velmora
