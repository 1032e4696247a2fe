#pragma once

#include "engine/core/Routine.h"
#include "engine/scene/Node.h"

namespace velmora {

// Freezes an automatic layout once it has been applied: shortly after the element
// starts, the layout groups on it are switched off and the children stay where the
// groups put them.
class DisableLayout : public Behaviour {
  public:
    float delay = 0.05f;

  protected:
    void Start() override;

  private:
    Routine SwitchOff();
};

}  // namespace velmora
