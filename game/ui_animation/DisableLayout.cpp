/*
 * Start launches a coroutine that waits `delay` and then disables the LayoutGroup components of
 * this node itself, not those of its children.
 */
#include "game/ui_animation/DisableLayout.h"

#include "engine/ui/LayoutGroup.h"

namespace velmora {

void DisableLayout::Start() {
    StartRoutine(SwitchOff());
}

Routine DisableLayout::SwitchOff() {
    co_await WaitSeconds{delay};
    // Vertical, horizontal and grid groups alike.
    for (auto& c : node()->components())
        if (auto* group = dynamic_cast<LayoutGroup*>(c.get()))
            group->SetEnabled(false);
}

}  // namespace velmora
