#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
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
    // The rectangle to fill in node space: the node's rectangle, narrowed to the
    // picture's proportions (about the pivot) for images that preserve their aspect
    // when the picture's size is known.
    Rect local;
    // The graphic's colour with its state tint and the alpha of every group above.
    Color color;
    std::string_view content;  // picture name (empty: a plain rectangle) or text
    bool clipped = false;
    Rect clip;  // screen space, when clipped
    int layer = 0;
    int sequence = 0;  // place in the tree walk, before sorting by layer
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

    // The corners of `local` on screen: lower left, lower right, upper right, upper
    // left (rotation and scale included).
    std::array<Vec2, 4> Corners() const;
};

// Everything to draw this frame, back to front: depth-first in child order (a node
// before its children), higher canvas layers over lower ones. Inactive nodes,
// switched-off canvases and graphics, and fully transparent items are left out.
std::vector<DrawItem> CollectDrawList(World& world);
// The same into a reused vector: once it has grown to the scene, no allocation.
void CollectDrawList(World& world, std::vector<DrawItem>& out);

// Where a back-end takes the frame's list: the SDL renderer submits it, the headless
// counter counts it.
class DrawListSink {
  public:
    virtual ~DrawListSink() = default;
    // Once a frame, in the Render phase, back to front.
    virtual void Submit(const std::vector<DrawItem>& items) = 0;
};

// Builds the draw list in every frame's Render phase (after LateUpdate, so layouts
// and tweens have run) and hands it to the sink. Keeps the list's storage between
// frames. Both world and sink must outlive it.
class UiRenderer {
  public:
    UiRenderer(World& world, DrawListSink& sink);
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;
    // The list submitted last.
    const std::vector<DrawItem>& items() const { return items_; }

  private:
    World& world_;
    DrawListSink& sink_;
    std::vector<DrawItem> items_;
    Subscription system_;
};

// The headless sink: counts what would be drawn.
class DrawCounter : public DrawListSink {
  public:
    void Submit(const std::vector<DrawItem>& items) override;
    std::size_t frames = 0;
    // Of the last frame.
    std::size_t quads = 0;  // images (plain rectangles included)
    std::size_t texts = 0;  // text runs
    // Of every frame so far.
    std::size_t totalQuads = 0;
    std::size_t totalTexts = 0;
};

}  // namespace velmora
