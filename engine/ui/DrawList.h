#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"

namespace velmora {

class World;

// One thing for a back-end to draw. Pointers and views refer to the scene and stay
// valid until the scene changes next (draw the list in the frame it was made).
struct DrawItem {
    Node* node = nullptr;
    const Graphic* graphic = nullptr;
    DrawKind kind = DrawKind::Image;
    Affine world;  // node space to screen space
    Rect local;    // the node's rectangle in node space
    // The graphic's colour with its state tint and the alpha of every group above.
    Color color;
    std::string_view content;  // picture name or text
    bool clipped = false;
    Rect clip;  // screen space, when clipped
    int layer = 0;
    // Images.
    float brightness = 0;
    bool preserveAspect = false;
    std::optional<FillMethod> fillMethod;
    float fillAmount = 1;
    int fillOrigin = 0;
    // Texts.
    float fontSize = 0;
    bool bold = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
};

// Everything to draw this frame, back to front: depth-first in child order (a node
// before its children), higher canvas layers over lower ones. Inactive nodes,
// switched-off canvases and graphics, and fully transparent items are left out.
std::vector<DrawItem> CollectDrawList(World& world);
// The same into a reused vector, to spare the allocation every frame.
void CollectDrawList(World& world, std::vector<DrawItem>& out);

}  // namespace velmora
