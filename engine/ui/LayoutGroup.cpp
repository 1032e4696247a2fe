/*
 * Computes sizes and positions for a node's children in a row, column or grid, and can size the
 * node itself to what they need. A group gathers its children with LayoutChildren, works out their
 * sizes and writes their rectangles with Place, while PreferredSize does the matching sums without
 * moving anything. ContentSizeFitter applies that preferred size to the node, so it must run
 * before the group's Rebuild for the children to be placed within the new size.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

Vec2 CurrentSize(const Node& n) {
    Rect r = n.LocalRect();
    return {r.width, r.height};
}

float Axis(Vec2 v, bool vertical) {
    return vertical ? v.y : v.x;
}

}  // namespace

Vec2 PreferredSizeOf(const Node& child) {
    Vec2 size = CurrentSize(child);
    // Each axis is settled separately: an element that sets only a width of 80 leaves the height
    // to the text, if there is one.
    bool haveW = false, haveH = false;
    if (auto* e = child.GetComponent<LayoutElement>(); e && e->enabled()) {
        if (e->preferredWidth >= 0)
            size.x = e->preferredWidth, haveW = true;
        if (e->preferredHeight >= 0)
            size.y = e->preferredHeight, haveH = true;
    }
    if (auto* t = child.GetComponent<Text>(); t && t->enabled()) {
        if (!haveW)
            size.x = t->preferredWidth();
        if (!haveH)
            size.y = t->preferredHeight();
    }
    return size;
}

const std::vector<Node*>& LayoutGroup::LayoutChildren() const {
    // This is the member list itself, refilled on each call, so a caller must not keep using the
    // result across another call. The node must exist; Rebuild checks that first.
    std::vector<Node*>& out = children_;
    out.clear();
    for (auto& c : node()->children()) {
        if (!c->activeSelf() || c->destroyPending())
            continue;
        if (auto* e = c->GetComponent<LayoutElement>(); e && e->enabled() && e->ignoreLayout)
            continue;
        out.push_back(c.get());
    }
    return out;
}

void LayoutGroup::Place(Node& child, float x, float y, Vec2 size) {
    RectTransform& r = child.rect();
    r.anchorMin = r.anchorMax = {0, 1};
    r.sizeDelta = size;
    // Local y grows upward, so the distance down is negated, and the position is that of the
    // pivot, not the corner. For x 10, y 20, size 100 by 40 and a centred pivot, this gives (60,
    // -40).
    r.anchoredPosition = {x + r.pivot.x * size.x, -(y + (1 - r.pivot.y) * size.y)};
}

// ---------------------------------------------------------------- horizontal / vertical

Vec2 HorizontalOrVerticalLayoutGroup::PreferredSize() const {
    const auto& kids = LayoutChildren();
    bool controlMain = vertical_ ? childControlHeight : childControlWidth;
    bool controlCross = vertical_ ? childControlWidth : childControlHeight;
    float main = 0, cross = 0;
    for (Node* k : kids) {
        Vec2 pref = PreferredSizeOf(*k), cur = CurrentSize(*k);
        // Lengths add up along the main axis and the largest counts across it. A column of
        // children 30 and 50 high, with spacing 10 and 5 of padding at top and bottom, needs 100.
        main += Axis(controlMain ? pref : cur, vertical_);
        cross = std::max(cross, Axis(controlCross ? pref : cur, !vertical_));
    }
    if (!kids.empty())
        main += spacing * static_cast<float>(kids.size() - 1);
    float padMain = vertical_ ? padding.top + padding.bottom : padding.left + padding.right;
    float padCross = vertical_ ? padding.left + padding.right : padding.top + padding.bottom;
    main += padMain;
    cross += padCross;
    return vertical_ ? Vec2{cross, main} : Vec2{main, cross};
}

void HorizontalOrVerticalLayoutGroup::Rebuild() {
    if (!node())
        return;
    const auto& kids = LayoutChildren();
    // Must come before the spacing sum: size() - 1 is unsigned and would wrap to a huge value for
    // an empty list.
    if (kids.empty())
        return;
    Rect rect = node()->LocalRect();
    bool controlMain = vertical_ ? childControlHeight : childControlWidth;
    bool controlCross = vertical_ ? childControlWidth : childControlHeight;
    bool expandMain = vertical_ ? childForceExpandHeight : childForceExpandWidth;
    bool expandCross = vertical_ ? childForceExpandWidth : childForceExpandHeight;
    float innerMain = vertical_ ? rect.height - padding.top - padding.bottom
                                : rect.width - padding.left - padding.right;
    float innerCross = vertical_ ? rect.width - padding.left - padding.right
                                 : rect.height - padding.top - padding.bottom;
    // Alignment fractions measured from the top-left corner.
    Vec2 align = AnchorFraction(childAlignment);
    float alignX = align.x, alignDown = 1 - align.y;
    float mainFrac = vertical_ ? alignDown : alignX;
    float crossFrac = vertical_ ? alignX : alignDown;

    std::vector<Vec2>& sizes = sizes_;  // x: main, y: cross
    sizes.clear();
    float total = spacing * static_cast<float>(kids.size() - 1);
    for (Node* k : kids) {
        Vec2 pref = PreferredSizeOf(*k), cur = CurrentSize(*k);
        float m = Axis(controlMain ? pref : cur, vertical_);
        float c = Axis(controlCross ? pref : cur, !vertical_);
        // Only a child whose cross size is controlled is stretched; others keep their size and are
        // aligned in the space.
        if (controlCross && expandCross)
            c = innerCross;
        sizes.push_back({m, c});
        total += m;
    }
    float extra = innerMain - total;
    // Free space is shared equally. With 300 inside, three children of 60 and spacing 15, the
    // total is 210 and each cell gains 30. When the children overflow nothing is shared and none
    // is shrunk.
    float perChild = expandMain && extra > 0 ? extra / static_cast<float>(kids.size()) : 0;
    // Once the cells have absorbed the free space, shifting the start as well would use it twice.
    // Overflowing children start at the padding and run past the far end.
    float pos = (vertical_ ? padding.top : padding.left) +
                (perChild > 0 ? 0 : std::max(0.f, extra) * mainFrac);
    for (std::size_t i = 0; i < kids.size(); ++i) {
        float cell = sizes[i].x + perChild;
        float m = controlMain ? cell : sizes[i].x;
        float c = sizes[i].y;
        // A controlled child fills its cell, so this adds nothing; an uncontrolled child of 60 in
        // a cell of 90 moves 15 when centred.
        float mainAt = pos + (cell - m) * mainFrac;
        float crossAt = (vertical_ ? padding.left : padding.top) + (innerCross - c) * crossFrac;
        if (vertical_) {
            Place(*kids[i], crossAt, mainAt, {c, m});
        } else {
            Place(*kids[i], mainAt, crossAt, {m, c});
        }
        pos += cell + spacing;
    }
}

// ---------------------------------------------------------------- grid

std::pair<int, int> GridLayoutGroup::GridShape(int children) const {
    int cols = 1;
    switch (constraint) {
        case Constraint::FixedColumnCount:
            cols = std::max(1, constraintCount);
            break;
        case Constraint::FixedRowCount: {
            int rows = std::max(1, constraintCount);
            // Rounds up so the children fit in the rows asked for: 7 children in 3 rows need 3
            // columns.
            cols = std::max(1, (children + rows - 1) / rows);
            break;
        }
        case Constraint::Flexible: {
            float inner = node() ? node()->LocalRect().width - padding.left - padding.right : 0;
            // n columns need n cells but only n - 1 gaps, so one gap is added before dividing: 320
            // wide with cells of 100 and gaps of 10 gives 330 / 110 = 3. The small addend keeps
            // rounding from losing a column that fits exactly.
            cols = std::max(1, static_cast<int>(std::floor((inner + spacing.x + 0.001f) /
                                                           (cellSize.x + spacing.x))));
            break;
        }
    }
    // Columns beyond the number of children would widen the block and skew its alignment. No
    // children gives one column and no rows.
    cols = std::clamp(cols, 1, std::max(1, children));
    int rows = children > 0 ? (children + cols - 1) / cols : 0;
    return {cols, rows};
}

Vec2 GridLayoutGroup::PreferredSize() const {
    auto [cols, rows] = GridShape(static_cast<int>(LayoutChildren().size()));
    return {padding.left + padding.right + cols * cellSize.x + std::max(0, cols - 1) * spacing.x,
            padding.top + padding.bottom + rows * cellSize.y + std::max(0, rows - 1) * spacing.y};
}

void GridLayoutGroup::Rebuild() {
    if (!node())
        return;
    const auto& kids = LayoutChildren();
    if (kids.empty())
        return;
    auto [cols, rows] = GridShape(static_cast<int>(kids.size()));
    Rect rect = node()->LocalRect();
    float blockW = cols * cellSize.x + (cols - 1) * spacing.x;
    float blockH = rows * cellSize.y + (rows - 1) * spacing.y;
    Vec2 align = AnchorFraction(childAlignment);
    // Alignment moves the whole block, so a short last row stays at the left of it. A block of 320
    // centred in 400 without padding starts at 40; a block wider than the space gives a negative
    // offset and overhangs.
    float x0 = padding.left + (rect.width - padding.left - padding.right - blockW) * align.x;
    float y0 = padding.top + (rect.height - padding.top - padding.bottom - blockH) * (1 - align.y);
    for (std::size_t i = 0; i < kids.size(); ++i) {
        int col = static_cast<int>(i) % cols, row = static_cast<int>(i) / cols;
        Place(*kids[i], x0 + col * (cellSize.x + spacing.x), y0 + row * (cellSize.y + spacing.y),
              cellSize);
    }
}

// ---------------------------------------------------------------- fitter

void ContentSizeFitter::Fit() {
    Node* n = node();
    if (!n)
        return;
    auto* group = n->GetComponent<LayoutGroup>();
    if (!group)
        return;
    Vec2 pref = group->PreferredSize();
    // Without a parent the rectangle is empty, so sizeDelta becomes the preferred size itself.
    Rect parent = n->parent() ? n->parent()->LocalRect() : Rect{};
    RectTransform& r = n->rect();
    // sizeDelta is added to the span between the anchors, so that span is subtracted first.
    // Stretched across a parent 400 wide, a preferred width of 250 needs -150.
    if (fitHorizontal)
        r.sizeDelta.x = pref.x - (r.anchorMax.x - r.anchorMin.x) * parent.width;
    if (fitVertical)
        r.sizeDelta.y = pref.y - (r.anchorMax.y - r.anchorMin.y) * parent.height;
}

}  // namespace velmora
