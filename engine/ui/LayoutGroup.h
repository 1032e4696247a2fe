#pragma once

#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiElement.h"

namespace velmora {

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
};

// Overrides what a layout group reads from a child. Negative sizes are unset.
class LayoutElement : public UiElement {
  public:
    bool ignoreLayout = false;
    float preferredWidth = -1;
    float preferredHeight = -1;
};

// The size a layout group gives a child whose size it controls: a LayoutElement's
// preferred size, else a text's preferred size, else the child's current size.
Vec2 PreferredSizeOf(const Node& child);

// Places the active children of its node. It lays out after every frame's updates
// (LateUpdate), or at once on Rebuild(); switched off, it leaves the children where
// they are. Children are anchored to the top-left corner of the group.
class LayoutGroup : public UiElement {
  public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    virtual void Rebuild() = 0;
    // The size the children need, padding included.
    virtual Vec2 PreferredSize() const = 0;

  protected:
    void LateUpdate() override { Rebuild(); }
    // The children to place, in order. The list is kept for the next call, so laying
    // out every frame allocates nothing once it has grown.
    const std::vector<Node*>& LayoutChildren() const;
    // Places a child so its rectangle's top-left corner is at (x, y) below and right
    // of the group's top-left corner.
    static void Place(Node& child, float x, float y, Vec2 size);
    std::vector<Vec2> sizes_;  // scratch for Rebuild

  private:
    mutable std::vector<Node*> children_;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
  public:
    float spacing = 0;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;

    void Rebuild() override;
    Vec2 PreferredSize() const override;

  protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

  private:
    bool vertical_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

// Equal cells, filled row by row from the top left.
class GridLayoutGroup : public LayoutGroup {
  public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
    Vec2 cellSize{100, 100};
    Vec2 spacing;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void Rebuild() override;
    Vec2 PreferredSize() const override;
    // Columns and rows for a number of children at the group's current width.
    std::pair<int, int> GridShape(int children) const;
};

// Sizes its node to the preferred size of the layout group on it (a list content
// that grows with its rows). Runs before the group in the same frame when added first.
class ContentSizeFitter : public UiElement {
  public:
    bool fitHorizontal = false;
    bool fitVertical = true;
    void Fit();

  protected:
    void LateUpdate() override { Fit(); }
};

}  // namespace velmora
