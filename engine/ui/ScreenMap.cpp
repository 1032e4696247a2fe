/*
 * Describes the current screen as JSON by joining two sources: the draw list, which tells what is
 * visible, and the node tree, which tells what takes the pointer. A control is reported only if
 * something at or below its node is drawn visibly. The writer rebuilds the whole map at intervals
 * and touches the file only when the resulting text differs from the last one written.
 */
#include "engine/ui/ScreenMap.h"

#include <algorithm>
#include <cmath>

#include "engine/io/Files.h"
#include "engine/scene/NodePath.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/PointerEvents.h"

namespace velmora {

namespace {

// Below this a thing has faded out of sight.
constexpr float kVisibleAlpha = 0.1f;

// Handlers for up, enter or exit alone do not make a control. Unlike event delivery, this also
// counts components that are switched off.
bool TakesPointer(const Node& n) {
    for (const auto& c : n.components()) {
        const Component* p = c.get();
        if (dynamic_cast<const IPointerDownHandler*>(p) ||
            dynamic_cast<const IPointerClickHandler*>(p) ||
            dynamic_cast<const IBeginDragHandler*>(p) || dynamic_cast<const IDragHandler*>(p))
            return true;
    }
    return false;
}

int Round(float v) {
    return static_cast<int>(std::lround(v));
}

void PutRect(nlohmann::json& j, const Rect& r) {
    j["x"] = Round(r.x);
    j["y"] = Round(r.y);
    j["w"] = Round(r.width);
    j["h"] = Round(r.height);
}

Rect Bounds(const DrawItem& item) {
    const auto corners = item.Corners();
    Vec2 lo = corners[0], hi = corners[0];
    for (Vec2 c : corners) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Goes on below a node that is itself a control, so a button inside a scroll view gets its own
// entry. An inactive node hides its whole subtree.
void CollectControls(Node& n, std::vector<Node*>& out) {
    if (!n.activeInHierarchy())
        return;
    if (TakesPointer(n))
        out.push_back(&n);
    for (const auto& child : n.children())
        CollectControls(*child, out);
}

}  // namespace

nlohmann::json ScreenMap(World& world) {
    const std::vector<DrawItem> drawn = CollectDrawList(world);
    nlohmann::json texts = nlohmann::json::array();
    for (const DrawItem& item : drawn) {
        if (item.kind != DrawKind::Text || item.color.a < kVisibleAlpha || item.content.empty())
            continue;
        nlohmann::json t{{"path", NodePath(item.node)}, {"text", std::string(item.content)}};
        PutRect(t, Bounds(item));
        texts.push_back(std::move(t));
    }
    // What is drawn at all, by the first levels of the tree: a panel or a wheel that
    // takes the pointer without being a control shows up here.
    std::vector<std::string> shown;
    for (const DrawItem& item : drawn) {
        if (item.color.a < kVisibleAlpha)
            continue;
        std::string path = NodePath(item.node);
        // Finds the second slash: for "A/B/C" cut becomes 1, then 3, leaving "A/B". A path with
        // fewer slashes ends at npos and is kept whole.
        std::size_t cut = 0;
        for (int level = 0; level < 2 && cut != std::string::npos; ++level)
            cut = path.find('/', cut == 0 ? 0 : cut + 1);
        if (cut != std::string::npos)
            path.resize(cut);
        if (std::find(shown.begin(), shown.end(), path) == shown.end())
            shown.push_back(std::move(path));
    }
    std::vector<Node*> nodes;
    CollectControls(world.persistentRoot(), nodes);
    CollectControls(world.sceneRoot(), nodes);
    EventSystem* events = EventSystem::Current();
    nlohmann::json controls = nlohmann::json::array();
    for (Node* n : nodes) {
        bool seen = false;
        std::string label;
        float labelAlpha = 0;
        for (const DrawItem& item : drawn) {
            if (item.color.a < kVisibleAlpha || !IsWithin(item.node, n))
                continue;
            seen = true;
            // The first visible, non-empty text in draw order at or below the control becomes its
            // label.
            if (label.empty() && item.kind == DrawKind::Text) {
                label = std::string(item.content);
                labelAlpha = item.color.a;
            }
        }
        if (!seen)
            continue;
        const Rect r = n->WorldRect();
        // A hit on a descendant, such as the label on a button, counts as reaching the control.
        // Without an event system, "reach" is false.
        Node* hit = events ? events->Raycast(r.Center()) : nullptr;
        bool on = EffectiveInteractable(*n);
        if (auto* selectable = n->GetComponent<Selectable>())
            on = on && selectable->IsInteractable();
        nlohmann::json c{{"path", NodePath(n)},
                         {"reach", hit && IsWithin(hit, n)},
                         {"on", on},
                         {"label", label},
                         {"labelAlpha", std::round(labelAlpha * 100) / 100}};
        PutRect(c, r);
        controls.push_back(std::move(c));
    }
    return {{"scene", world.activeSceneName()},
            {"shown", shown},
            {"controls", controls},
            {"texts", texts}};
}

void ScreenMapWriter::OnFrame(World& world) {
    // The first call writes at once; with every_ at 6 the next checks come on calls 7 and 13. The
    // constructor keeps every_ at 1 or more, so the modulo never divides by zero.
    if (frame_++ % every_ != 0)
        return;
    // The replace handler swaps invalid UTF-8 for a replacement character, where the default would
    // throw.
    std::string text =
        ScreenMap(world).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (text == last_)
        return;
    // last_ changes only after a successful write, so a failed one is tried again at the next
    // check.
    if (Files::WriteAtomic(file_, text + "\n"))
        last_ = std::move(text);
}

}  // namespace velmora
