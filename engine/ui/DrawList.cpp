/*
 * Flattens the scene into a list of draw items and hands it to a sink. The tree walk calls the
 * collector with each graphic and the state gathered on the way down; the collector drops what
 * cannot be seen and copies the rest into items. CollectDrawList then sorts by layer if it has to.
 * UiRenderer repeats this in the Render phase, refilling one vector.
 */
#include "engine/ui/DrawList.h"

#include <algorithm>

#include "engine/scene/World.h"
#include "engine/ui/Traversal.h"

namespace velmora {
namespace {

// Narrows a rectangle to a picture's proportions, keeping the pivot's place.
Rect FitAspect(const Rect& r, Vec2 picture, Vec2 pivot) {
    // Either ratio below would be meaningless or divide by zero with an empty side, so such a
    // rectangle is returned unchanged.
    if (picture.x <= 0 || picture.y <= 0 || r.width <= 0 || r.height <= 0)
        return r;
    float want = picture.x / picture.y;
    Rect out = r;
    // Too wide for the picture: the width shrinks and the pivot decides how the spare is split. A
    // 200x100 rectangle with a square picture and pivot.x 0.5 becomes 100 wide and its x moves by
    // 50.
    if (r.width / r.height > want) {
        out.width = r.height * want;
        out.x += (r.width - out.width) * pivot.x;
    } else {
        out.height = r.width / want;
        out.y += (r.height - out.height) * pivot.y;
    }
    return out;
}

struct DrawCollector {
    std::vector<DrawItem>* out;
    const PictureSizes* sizes = PictureSizes::Current();
    bool layered = false;

    void operator()(Node& n, const ui_detail::WalkState& s, Graphic& g) {
        const Color& base = g.color;
        const Color& tint = g.stateTint;
        Color c{base.r * tint.r, base.g * tint.g, base.b * tint.b,
                Clamp01(base.a * tint.a * s.alpha)};
        if (c.a <= 0)
            return;
        if (s.clipped && (s.clip.width <= 0 || s.clip.height <= 0))
            return;
        DrawItem& item = out->emplace_back();
        item.node = &n;
        item.graphic = &g;
        item.kind = g.kind();
        item.world = s.world;
        item.local = s.local;
        item.color = c;
        item.clipped = s.clipped;
        item.clip = s.clip;
        item.layer = s.layer;
        item.sequence = static_cast<int>(out->size() - 1);
        // While every item is in layer 0 the walk order already is the draw order, and the sort
        // can be skipped.
        if (s.layer != 0)
            layered = true;
        if (auto* image = dynamic_cast<const Image*>(&g)) {
            const Image& img = *image;
            item.content = img.picture;
            item.brightness = img.brightness;
            item.preserveAspect = img.preserveAspect;
            item.fillMethod = img.fillMethod;
            item.fillAmount = img.fillAmount;
            item.fillOrigin = img.fillOrigin;
            if (img.preserveAspect && sizes && !img.picture.empty())
                if (auto size = sizes->SizeOf(img.picture))
                    item.local = FitAspect(s.local, *size, n.rect().pivot);
        } else if (auto* text = dynamic_cast<const Text*>(&g)) {
            const Text& txt = *text;
            // The text is fitted to the node's own rectangle, so the item carries the fitted font
            // size, which may differ from the component's.
            const Text::Fitted fitted = txt.FitTo({s.local.width, s.local.height});
            item.content = fitted.text;
            item.fontSize = fitted.fontSize;
            item.bold = txt.bold;
            item.alignment = txt.alignment;
        }
    }
};

}  // namespace

std::array<Vec2, 4> DrawItem::Corners() const {
    // All four corners are transformed one by one, because under rotation two opposite corners no
    // longer determine the shape.
    return {world.Apply(local.Min()), world.Apply({local.x + local.width, local.y}),
            world.Apply(local.Max()), world.Apply({local.x, local.y + local.height})};
}

void CollectDrawList(World& world, std::vector<DrawItem>& out) {
    out.clear();
    DrawCollector collect{&out};
    ui_detail::WalkWorld(world, collect);
    // The walk order breaks ties, so an in-place sort keeps it stable without the
    // buffer std::stable_sort would allocate every frame.
    if (collect.layered)
        std::sort(out.begin(), out.end(), [](const DrawItem& a, const DrawItem& b) {
            return a.layer != b.layer ? a.layer < b.layer : a.sequence < b.sequence;
        });
}

std::vector<DrawItem> CollectDrawList(World& world) {
    std::vector<DrawItem> out;
    CollectDrawList(world, out);
    return out;
}

UiRenderer::UiRenderer(World& world, DrawListSink& sink) : world_(world), sink_(sink) {
    // The callback captures this, so the renderer must stay at its address while the system is
    // registered.
    system_ = world_.AddSystem(FramePhase::Render, [this] {
        CollectDrawList(world_, items_);
        sink_.Submit(items_);
    });
}

void DrawCounter::Submit(const std::vector<DrawItem>& items) {
    ++frames;
    // These two restart with each list while the totals grow: 3 quads and then 5 leave quads at 5
    // and totalQuads at 8.
    quads = texts = 0;
    for (const DrawItem& item : items)
        (item.kind == DrawKind::Text ? texts : quads)++;
    totalQuads += quads;
    totalTexts += texts;
}

}  // namespace velmora
