#pragma once

#include <algorithm>

#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"

namespace velmora::ui_detail {

// What the draw and hit traversal knows on arriving at a node: where it is, the
// combined groups above it, the clip in force and its draw layer.
struct WalkState {
    Affine world;
    Rect local;
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool raycastable = true;  // no switched-off GraphicRaycaster above
    bool clipped = false;
    Rect clip;
    int layer = 0;
    bool inCanvas = false;
};

// The same layout math as Node::LocalRect and Node::LocalToParent, but from the
// parent's rectangle already known, so a walk costs one step per node instead of
// one per ancestor.
inline Rect ChildRect(const RectTransform& r, const Rect* parent) {
    Vec2 size = r.sizeDelta;
    if (parent)
        size = size + (r.anchorMax - r.anchorMin).Scale({parent->width, parent->height});
    return {-r.pivot.x * size.x, -r.pivot.y * size.y, size.x, size.y};
}

inline Affine ChildToParent(const RectTransform& r, const Rect* parent) {
    Vec2 pivotPos = r.anchoredPosition;
    if (parent) {
        Vec2 span{parent->width, parent->height};
        Vec2 amin = parent->Min() + r.anchorMin.Scale(span);
        Vec2 amax = parent->Min() + r.anchorMax.Scale(span);
        pivotPos = pivotPos + amin + (amax - amin).Scale(r.pivot);
    }
    Affine m = Affine::Translate(pivotPos);
    if (r.rotationZ != 0)
        m = m * Affine::RotateDegrees(r.rotationZ);
    if (r.localScale.x != 1 || r.localScale.y != 1)
        m = m * Affine::ScaleBy({r.localScale.x, r.localScale.y});
    return m;
}

inline void ClipTo(WalkState& s, const Rect& r) {
    s.clip = s.clipped ? IntersectRects(s.clip, r) : r;
    s.clipped = true;
}

// Calls visit(node, state, graphic) for every enabled graphic in draw order, below
// nodes that are active and canvases that are on. Layers are left to the caller.
template <typename Visit>
void WalkNode(Node& n, const WalkState& above, const Rect* parentRect, Visit& visit) {
    if (!n.activeSelf() || n.destroyPending())
        return;
    WalkState s = above;
    s.local = ChildRect(n.rect(), parentRect);
    s.world = above.world * ChildToParent(n.rect(), parentRect);
    // Graphics are drawn after the node's groups and masks are known, whatever the
    // component order; a node rarely has more than a few.
    Graphic* graphics[4];
    std::size_t graphicCount = 0;
    bool moreGraphics = false;
    for (auto& c : n.components()) {
        auto* e = dynamic_cast<UiElement*>(c.get());
        if (!e || e->destroyed())
            continue;
        switch (e->uiRole()) {
            case UiRole::Canvas: {
                if (!e->enabled())
                    return;
                auto* canvas = static_cast<Canvas*>(e);
                if (!s.inCanvas || canvas->overrideSorting)
                    s.layer = canvas->sortingOrder;
                s.inCanvas = true;
                break;
            }
            case UiRole::Raycaster:
                if (!e->enabled())
                    s.raycastable = false;
                break;
            case UiRole::Group: {
                if (!e->enabled())
                    break;
                auto* g = static_cast<CanvasGroup*>(e);
                if (g->ignoreParentGroups) {
                    s.alpha = g->alpha;
                    s.interactable = g->interactable;
                    s.blocksRaycasts = g->blocksRaycasts;
                } else {
                    s.alpha *= g->alpha;
                    s.interactable = s.interactable && g->interactable;
                    s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
                }
                break;
            }
            case UiRole::Mask:
                if (e->enabled())
                    ClipTo(s, BoundsOf(s.world, s.local));
                break;
            case UiRole::Scroll: {
                // A scroll view switched off for a while (during a fade) still
                // clips: the content must not spill out meanwhile.
                auto* scroll = static_cast<ScrollRect*>(e);
                if (scroll->clipping)
                    ClipTo(s, scroll->ClipRect());
                break;
            }
            case UiRole::Graphic:
                if (!e->enabled())
                    break;
                if (graphicCount < 4) {
                    graphics[graphicCount++] = static_cast<Graphic*>(e);
                } else {
                    moreGraphics = true;
                }
                break;
            case UiRole::Other:
                break;
        }
    }
    if (!moreGraphics) {
        for (std::size_t i = 0; i < graphicCount; ++i)
            visit(n, s, *graphics[i]);
    } else {
        for (auto& c : n.components()) {
            auto* e = dynamic_cast<UiElement*>(c.get());
            if (e && e->uiRole() == UiRole::Graphic && e->enabled() && !e->destroyed())
                visit(n, s, *static_cast<Graphic*>(e));
        }
    }
    for (std::size_t i = 0; i < n.ChildCount(); ++i)
        WalkNode(*n.Child(i), s, &s.local, visit);
}

// Scene first, then the persistent root: run-wide overlays draw on top.
template <typename Visit>
void WalkWorld(World& world, Visit& visit) {
    WalkState top;
    WalkNode(world.sceneRoot(), top, nullptr, visit);
    WalkNode(world.persistentRoot(), top, nullptr, visit);
}

}  // namespace velmora::ui_detail
