/*
 * Walks the drawn graphics of a world, then its node trees, and gathers layout faults as sentences
 * in one shared list. WalkWorld hands graphics to Collector, which adds text faults at once and
 * records per node what is visible and touchable. CollectControls reads that finished map, so the
 * walk must come first. The controls found under the scene and persistent roots are then held
 * against the screen and, pair by pair, against each other.
 */
#include "support/LayoutCheck.h"

#include <cmath>
#include <map>
#include <sstream>

#include "engine/scene/NodePath.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Traversal.h"

namespace velmora::test {
namespace {

// Below this a graphic has faded out of sight.
constexpr float kVisibleAlpha = 0.1f;
// Rounding of layout and glyph metrics.
constexpr float kSlack = 1.f;

bool HasPressHandler(const Node& n) {
    for (const auto& c : n.components()) {
        if (!c->isActiveAndEnabled())
            continue;
        if (dynamic_cast<const IPointerDownHandler*>(c.get()) ||
            dynamic_cast<const IPointerClickHandler*>(c.get()))
            return true;
    }
    return false;
}

std::string Describe(const Rect& r) {
    std::ostringstream s;
    s << "(" << std::lround(r.x) << ", " << std::lround(r.y) << ") " << std::lround(r.width)
      << " x " << std::lround(r.height);
    return s.str();
}

struct Collector {
    // Per node: whether something of it is in sight, and whether it takes touches.
    struct Seen {
        bool visible = false;
        bool touchable = false;
    };
    std::map<const Node*, Seen> graphics;
    // Not owned; must be set before the walk, since a text fault is written straight through it.
    std::vector<std::string>* problems;

    void operator()(Node& n, const ui_detail::WalkState& s, Graphic& g) {
        // A graphic clipped away entirely leaves no entry, so it cannot make a control count as
        // seen or touchable.
        if (s.clipped && (s.clip.width <= 0 || s.clip.height <= 0))
            return;
        const float alpha = g.color.a * g.stateTint.a * s.alpha;
        // Flags are only ever raised, so several graphics on one node add up whatever their order.
        Seen& seen = graphics[&n];
        if (alpha >= kVisibleAlpha)
            seen.visible = true;
        if (g.raycastTarget && s.blocksRaycasts && s.raycastable && s.interactable)
            seen.touchable = true;
        auto* text = dynamic_cast<Text*>(&g);
        if (!text || alpha < kVisibleAlpha || text->text.empty())
            return;
        const Vec2 box{s.local.width, s.local.height};
        const Text::Fitted fit = text->FitTo(box);
        const Vec2 size = TextMeasurer::Current().Measure(fit.text, fit.fontSize, text->bold);
        // With a slack of 1, a text 100.8 wide passes in a box of 100, while one of 101.5 is
        // reported.
        if (size.x > box.x + kSlack || size.y > box.y + kSlack) {
            std::ostringstream out;
            out << "text \"" << text->text << "\" of " << NodePath(&n) << " needs "
                << std::lround(size.x) << " x " << std::lround(size.y) << " at size "
                << fit.fontSize << " in a box of " << std::lround(box.x) << " x "
                << std::lround(box.y);
            problems->push_back(out.str());
        }
    }
};

void CollectControls(Node& n, const Collector& seen, std::vector<Node*>& out) {
    // Returning here drops the whole subtree, not just this node.
    if (!n.activeSelf() || n.destroyPending())
        return;
    if (HasPressHandler(n)) {
        bool visible = false, touchable = false;
        // The two flags may come from different graphics: a transparent touch area and a drawn
        // label that takes no touches together make a control.
        for (const auto& [node, s] : seen.graphics)
            if (IsWithin(node, &n)) {
                visible = visible || s.visible;
                touchable = touchable || s.touchable;
            }
        if (visible && touchable)
            out.push_back(&n);
    }
    for (const auto& child : n.children())
        CollectControls(*child, seen, out);
}

}  // namespace

std::vector<std::string> CheckLayout(World& world, Rect screen) {
    std::vector<std::string> problems;
    Collector collector;
    collector.problems = &problems;
    ui_detail::WalkWorld(world, collector);

    std::vector<Node*> controls;
    CollectControls(world.sceneRoot(), collector, controls);
    CollectControls(world.persistentRoot(), collector, controls);
    for (Node* c : controls) {
        const Rect r = c->WorldRect();
        if (r.x < screen.x - kSlack || r.y < screen.y - kSlack ||
            r.x + r.width > screen.x + screen.width + kSlack ||
            r.y + r.height > screen.y + screen.height + kSlack)
            problems.push_back("control " + NodePath(c) + " at " + Describe(r) +
                               " is not wholly on the screen");
    }
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            Node* a = controls[i];
            Node* b = controls[j];
            // A button nested in another pressable node overlaps it by design.
            if (IsWithin(a, b) || IsWithin(b, a))
                continue;
            const Rect both = IntersectRects(a->WorldRect(), b->WorldRect());
            // Both sides must exceed the slack, so neighbours sharing an edge or a strip 1 unit
            // wide pass, however long the strip.
            if (both.width > kSlack && both.height > kSlack)
                problems.push_back("controls " + NodePath(a) + " and " + NodePath(b) +
                                   " overlap in " + Describe(both));
        }
    return problems;
}

}  // namespace velmora::test
