/*
 * Moves the content node by changing its anchored position, from two sources that take turns.
 * While a drag lasts, the pointer handlers place the content relative to where the drag began, and
 * LateUpdate only measures the speed. After release, LateUpdate glides with that speed or springs
 * back to an edge. Both paths ask CalculateOffset how far the content is out of bounds and move it
 * through SetContentPosition, which raises the change event.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/ui/Traversal.h"

namespace velmora {
namespace {

// Turns the distance pulled past an edge into the smaller distance shown, which approaches
// viewSize but never reaches it. With a view of 100, a pull of 50 gives (1 - 1 / 1.275) * 100,
// about 21.6.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0)
        return 0;
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
           (overStretching < 0 ? -1.f : 1.f);
}

// A critically damped spring towards the target: the elastic spring back.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    float exp = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    float out = target + (change + temp) * exp;
    // Reaching or passing the target ends the motion there, so the spring never swings to the
    // other side.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = 0;
    }
    return out;
}

float Get(Vec2 v, int axis) {
    return axis == 0 ? v.x : v.y;
}
void Set(Vec2& v, int axis, float value) {
    (axis == 0 ? v.x : v.y) = value;
}

}  // namespace

Node* ScrollRect::ViewNode() const {
    if (Node* v = viewport.Get())
        return v;
    return node();
}

Rect ScrollRect::ViewBounds() const {
    Node* v = ViewNode();
    return v ? v->LocalRect() : Rect{};
}

Rect ScrollRect::ContentBounds() const {
    Node* c = content.Get();
    Node* v = ViewNode();
    if (!c || !v)
        return {};
    // A direct child needs only its own transform, which saves inverting the world matrix.
    Affine m =
        c->parent() == v ? c->LocalToParent() : v->LocalToWorld().Inverse() * c->LocalToWorld();
    Rect b = BoundsOf(m, c->LocalRect());
    // Content smaller than the view counts as view-sized, kept at its pivot's side,
    // so a short list stays where its pivot puts it.
    Rect view = ViewBounds();
    Vec2 pivot = c->rect().pivot;
    // For example, content 40 high with pivot y 1 at the top of a view from 0 to 100 has b.y 60;
    // it becomes 0 with height 100, so no edge counts as exposed.
    if (b.width < view.width) {
        b.x -= (view.width - b.width) * pivot.x;
        b.width = view.width;
    }
    if (b.height < view.height) {
        b.y -= (view.height - b.height) * pivot.y;
        b.height = view.height;
    }
    return b;
}

// The bounds are at least view-sized, so at most one side per axis can show a gap. With a view of
// 0 to 100 and content of 0 to 300, a delta of 20 exposes the low side and gives -20.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
    Vec2 offset;
    if (movementType == MovementType::Unrestricted)
        return offset;
    Rect c = ContentBounds();
    Rect v = ViewBounds();
    Vec2 lo = c.Min() + delta, hi = c.Max() + delta;
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? horizontal : vertical))
            continue;
        if (Get(lo, axis) > Get(v.Min(), axis)) {
            Set(offset, axis, Get(v.Min(), axis) - Get(lo, axis));
        } else if (Get(hi, axis) < Get(v.Max(), axis)) {
            Set(offset, axis, Get(v.Max(), axis) - Get(hi, axis));
        }
    }
    return offset;
}

Rect ScrollRect::ClipRect() const {
    Node* v = ViewNode();
    return v ? v->WorldRect() : Rect{};
}

// With a view of 0 to 100 and content from -50 to 250, this reads 50 / 200 = 0.25. Content pulled
// past an edge reads below 0 or above 1: a low edge at 20 gives -0.1.
Vec2 ScrollRect::normalizedPosition() const {
    Vec2 out;
    if (!content.Get())
        return out;
    Rect c = ContentBounds();
    Rect v = ViewBounds();
    for (int axis = 0; axis < 2; ++axis) {
        float range = Get(Vec2{c.width, c.height}, axis) - Get(Vec2{v.width, v.height}, axis);
        if (range > 0.001f)
            Set(out, axis, (Get(v.Min(), axis) - Get(c.Min(), axis)) / range);
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(Vec2 position) {
    Node* c = content.Get();
    if (!c)
        return;
    Rect cb = ContentBounds();
    Rect vb = ViewBounds();
    Vec2 target = c->rect().anchoredPosition;
    for (int axis = 0; axis < 2; ++axis) {
        float range = Get(Vec2{cb.width, cb.height}, axis) - Get(Vec2{vb.width, vb.height}, axis);
        if (range <= 0.001f)
            continue;
        // Continuing that example, position 1 asks for a low edge of -200, so the anchored
        // position shifts by -150. The position is not limited to 0..1, and the horizontal and
        // vertical switches are not consulted here.
        float newMin = Get(vb.Min(), axis) - Get(position, axis) * range;
        Set(target, axis, Get(target, axis) + newMin - Get(cb.Min(), axis));
    }
    Vec2 before = c->rect().anchoredPosition;
    c->rect().anchoredPosition = target;
    // A jump is not a fling: the next frame must not read it as drag velocity.
    prevPosition_ = target;
    if (!(before == target))
        onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::SetHorizontalNormalizedPosition(float x) {
    SetNormalizedPosition({x, normalizedPosition().y});
}
void ScrollRect::SetVerticalNormalizedPosition(float y) {
    SetNormalizedPosition({normalizedPosition().x, y});
}

void ScrollRect::SetContentPosition(Vec2 position) {
    Node* c = content.Get();
    if (!c)
        return;
    Vec2 current = c->rect().anchoredPosition;
    if (!horizontal)
        position.x = current.x;
    if (!vertical)
        position.y = current.y;
    // Returning early keeps the event silent when nothing moved, for instance when a drag runs
    // only along a switched-off axis.
    if (position == current)
        return;
    c->rect().anchoredPosition = position;
    onValueChanged.Invoke(normalizedPosition());
}

// Working in the viewport's space keeps the content under the pointer even when the canvas is
// scaled.
Vec2 ScrollRect::LocalPointer(Vec2 screen) const {
    Node* v = ViewNode();
    return v ? v->LocalToWorld().Inverse().Apply(screen) : screen;
}

// A press alone stops a glide, even if no drag follows.
void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
    velocity = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    Node* c = content.Get();
    if (!c || !isActiveAndEnabled())
        return;
    velocity = {};
    springVelocity_ = {};
    dragging_ = true;
    pointerStart_ = LocalPointer(data.position);
    contentStart_ = c->rect().anchoredPosition;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    Node* c = content.Get();
    if (!dragging_ || !c || !isActiveAndEnabled())
        return;
    // Computed from the start of the drag, not from the content's present place, so the rubber
    // damping is applied once and does not build up from event to event.
    Vec2 position = contentStart_ + (LocalPointer(data.position) - pointerStart_);
    Vec2 offset = CalculateOffset(position - c->rect().anchoredPosition);
    // The offset first puts the content exactly on the edge; Elastic then lets the damped part of
    // the pull back out. Pulled 50 past the low edge of a 100 wide view, the offset is -50 and the
    // content rests about 21.6 past it.
    position += offset;
    if (movementType == MovementType::Elastic) {
        Rect v = ViewBounds();
        if (offset.x != 0)
            position.x -= RubberDelta(offset.x, v.width);
        if (offset.y != 0)
            position.y -= RubberDelta(offset.y, v.height);
    }
    SetContentPosition(position);
}

// The velocity stays, so LateUpdate can glide on from it.
void ScrollRect::OnEndDrag(PointerEventData&) {
    dragging_ = false;
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity = {};
    springVelocity_ = {};
    // Without this, the first drag frame after enabling could measure speed against an outdated
    // position.
    hasPrev_ = false;
}

void ScrollRect::LateUpdate() {
    Node* c = content.Get();
    if (!c)
        return;
    // Unscaled time keeps scrolling alive while the game's time scale is zero.
    float dt = Time::unscaledDeltaTime();
    if (!horizontal)
        velocity.x = 0;
    if (!vertical)
        velocity.y = 0;
    if (dt > 0 && !dragging_) {
        Vec2 offset = CalculateOffset({});
        if (!(offset == Vec2{}) || !(velocity == Vec2{})) {
            Vec2 position = c->rect().anchoredPosition;
            for (int axis = 0; axis < 2; ++axis) {
                float v = Get(velocity, axis);
                if (movementType == MovementType::Elastic && Get(offset, axis) != 0) {
                    float p = Get(position, axis);
                    float sv = Get(springVelocity_, axis);
                    // The target is the edge itself. Gliding speed is dropped once past it, and
                    // the spring runs on its own velocity.
                    Set(position, axis, SmoothDamp(p, p + Get(offset, axis), sv, elasticity, dt));
                    Set(springVelocity_, axis, sv);
                    v = 0;
                } else if (inertia) {
                    Set(springVelocity_, axis, 0);
                    // The power makes the decay independent of frame rate: at 0.135, a speed of
                    // 1000 is 135 after one second, however many frames that took. Speeds below 1
                    // become zero so the glide ends.
                    v *= std::pow(decelerationRate, dt);
                    if (std::fabs(v) < 1)
                        v = 0;
                    Set(position, axis, Get(position, axis) + v * dt);
                } else {
                    v = 0;
                }
                Set(velocity, axis, v);
            }
            if (movementType == MovementType::Clamped) {
                // The content has not moved yet, so the planned shift is passed in and corrected
                // beforehand.
                Vec2 back = CalculateOffset(position - c->rect().anchoredPosition);
                position += back;
                // Stopped by the edge: nothing left to glide.
                if (back.x != 0)
                    velocity.x = 0;
                if (back.y != 0)
                    velocity.y = 0;
            }
            SetContentPosition(position);
        }
    }
    Vec2 now = c->rect().anchoredPosition;
    if (dragging_ && inertia && dt > 0 && hasPrev_) {
        Vec2 measured = (now - prevPosition_) / dt;
        // Blending evens out jerky input: a frame of 0.016 s moves the velocity 16% of the way to
        // the measured one, and 0.1 s or more takes it over fully. Holding still before release
        // lets the speed fade, so no fling follows.
        velocity = Lerp(velocity, measured, std::min(1.f, dt * 10));
    }
    // Updated outside drags too, so a new drag starts measuring from a recent position.
    prevPosition_ = now;
    hasPrev_ = true;
}

}  // namespace velmora
