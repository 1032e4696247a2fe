#pragma once

#include "engine/scene/Node.h"

namespace velmora {

// Fits a panel's width into what another panel leaves of the reference screen, after
// every frame's updates.
class ScalePanelRelative : public Behaviour {
  public:
    static constexpr float kReferenceWidth = 720;

    WeakRef<Node> sourceTransform;
    WeakRef<Node> targetTransform;
    float offset_x = 0;

    // The source's width for a target; never wider than the reference screen.
    static float FittedWidth(const Node& target, float offsetX);

  protected:
    void LateUpdate() override;
};

}  // namespace velmora
