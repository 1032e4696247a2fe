#pragma once

#include "engine/core/Math.h"

namespace velmora {

// Layout rectangle of a node, in layout units (the reference screen is 720 × 1280,
// origin lower left, y up). Anchors are fractions of the parent's rectangle; the
// pivot is a fraction of the node's own rectangle; the anchored position is the
// pivot's offset from the anchor reference point; the size is the anchors' span
// plus sizeDelta. Rotation is about the pivot, in degrees, counter-clockwise.
struct RectTransform {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
    Vec3 localScale{1, 1, 1};
    float rotationZ = 0;

    // Anchors at a point and an explicit size: the usual way to place a widget.
    void SetPlaced(Vec2 anchor, Vec2 position, Vec2 size) {
        anchorMin = anchorMax = anchor;
        anchoredPosition = position;
        sizeDelta = size;
    }
    // Fill the parent (anchors 0..1, no size delta).
    void SetStretch() {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        sizeDelta = {0, 0};
        anchoredPosition = {0, 0};
    }
};

}  // namespace velmora
