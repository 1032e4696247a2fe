#pragma once

#include "engine/core/Math.h"
#include "engine/ui/UiElement.h"

namespace velmora {

// A drawing surface. Switching the component off hides its whole subtree and keeps
// touches from reaching it; panels do that instead of deactivating, so their
// behaviours keep running.
//
// Draw order is depth-first in child order, except that a canvas may lift its
// subtree: a top-level canvas (not inside another) or one with overrideSorting draws
// in the layer `sortingOrder`; higher layers draw over lower ones. The scene root is
// drawn before the persistent root, so run-wide overlays sit on top at equal layers.
class Canvas : public UiElement {
  public:
    int sortingOrder = 0;
    bool overrideSorting = false;
    UiRole uiRole() const override { return UiRole::Canvas; }
};

// Whether touches reach the graphics of a canvas. Switched off, the subtree is still
// drawn but is not hit.
class GraphicRaycaster : public UiElement {
  public:
    UiRole uiRole() const override { return UiRole::Raycaster; }
};

// Opacity and interactivity of a subtree. Nested groups multiply alpha and combine
// the flags with AND, up to and including a group that ignores its parents.
// A switched-off group has no effect.
class CanvasGroup : public UiElement {
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
    UiRole uiRole() const override { return UiRole::Group; }
};

// Clips the drawing of its node and everything below to the node's rectangle, and
// keeps touches outside it from reaching the clipped graphics.
class RectMask : public UiElement {
  public:
    UiRole uiRole() const override { return UiRole::Mask; }
    Rect ClipRect() const;
};

// The combined effect of the groups enclosing a node (the node's own included).
float EffectiveAlpha(const Node& node);
bool EffectiveInteractable(const Node& node);
bool EffectiveBlocksRaycasts(const Node& node);

// Overlap of two rectangles; zero-sized when they do not meet.
Rect IntersectRects(const Rect& a, const Rect& b);

}  // namespace velmora
