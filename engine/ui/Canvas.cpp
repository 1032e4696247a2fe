/*
 * Works out what the groups around a node add up to, and the rectangles used for clipping. The
 * three Effective functions share one upward walk and differ in how they fold the groups; where no
 * enabled group is met, they return 1 or true.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

namespace velmora {
namespace {

// Visits the enabled groups from the node upwards, stopping after one that ignores
// its parents.
template <typename F>
void ForEachGroup(const Node& node, F&& fn) {
    for (const Node* n = &node; n; n = n->parent()) {
        bool stop = false;
        for (auto& c : n->components()) {
            auto* g = dynamic_cast<const CanvasGroup*>(c.get());
            if (!g || !g->enabled() || g->destroyed())
                continue;
            fn(*g);
            // A flag instead of a return, so further groups on the same node still count. With
            // alpha 0.5 on the node, 0.8 on a parent that ignores its parents and 0.5 above that,
            // the result is 0.4.
            if (g->ignoreParentGroups)
                stop = true;
        }
        if (stop)
            return;
    }
}

}  // namespace

float EffectiveAlpha(const Node& node) {
    float a = 1;
    ForEachGroup(node, [&](const CanvasGroup& g) { a *= g.alpha; });
    return a;
}

bool EffectiveInteractable(const Node& node) {
    bool on = true;
    ForEachGroup(node, [&](const CanvasGroup& g) { on = on && g.interactable; });
    return on;
}

bool EffectiveBlocksRaycasts(const Node& node) {
    bool on = true;
    ForEachGroup(node, [&](const CanvasGroup& g) { on = on && g.blocksRaycasts; });
    return on;
}

Rect RectMask::ClipRect() const {
    return node() ? node()->WorldRect() : Rect{};
}

Rect IntersectRects(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width),
          y1 = std::min(a.y + a.height, b.y + b.height);
    // Spans 0..10 and 15..20 give x0 = 15 and x1 = 10; the clamp makes that width 0, not -5.
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

}  // namespace velmora
