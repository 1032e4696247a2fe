#include "engine/ui/DrawList.h"

#include <algorithm>

#include "engine/ui/Traversal.h"

namespace velmora {
namespace {

struct DrawCollector {
    std::vector<DrawItem>* out;
    bool layered = false;

    void operator()(Node& n, const ui_detail::WalkState& s, Graphic& g) {
        Color c = g.color;
        c = {c.r * g.stateTint.r, c.g * g.stateTint.g, c.b * g.stateTint.b,
             c.a * g.stateTint.a * s.alpha};
        if (c.a <= 0) return;
        if (s.clipped && (s.clip.width <= 0 || s.clip.height <= 0)) return;
        DrawItem item;
        item.node = &n;
        item.graphic = &g;
        item.kind = g.kind();
        item.world = s.world;
        item.local = s.local;
        item.color = c;
        item.clipped = s.clipped;
        item.clip = s.clip;
        item.layer = s.layer;
        if (s.layer != 0) layered = true;
        if (auto* img = dynamic_cast<const Image*>(&g)) {
            item.content = img->picture;
            item.brightness = img->brightness;
            item.preserveAspect = img->preserveAspect;
            item.fillMethod = img->fillMethod;
            item.fillAmount = img->fillAmount;
            item.fillOrigin = img->fillOrigin;
        } else if (auto* txt = dynamic_cast<const Text*>(&g)) {
            item.content = txt->text;
            item.fontSize = txt->fontSize;
            item.bold = txt->bold;
            item.alignment = txt->alignment;
        }
        out->push_back(item);
    }
};

}  // namespace

void CollectDrawList(World& world, std::vector<DrawItem>& out) {
    out.clear();
    DrawCollector collect{&out};
    ui_detail::WalkWorld(world, collect);
    if (collect.layered)
        std::stable_sort(out.begin(), out.end(),
                         [](const DrawItem& a, const DrawItem& b) { return a.layer < b.layer; });
}

std::vector<DrawItem> CollectDrawList(World& world) {
    std::vector<DrawItem> out;
    CollectDrawList(world, out);
    return out;
}

}  // namespace velmora
