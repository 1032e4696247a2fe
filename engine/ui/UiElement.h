#pragma once

#include "engine/scene/Node.h"

namespace velmora {

// What a UI component means to the draw and hit traversal. The traversal looks at
// every component of every node, so it asks once through this base instead of
// probing each component for each type.
enum class UiRole { Canvas, Raycaster, Group, Mask, Scroll, Graphic, Other };

class UiElement : public Component {
  public:
    virtual UiRole uiRole() const { return UiRole::Other; }
};

}  // namespace velmora
