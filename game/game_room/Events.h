#pragma once

#include "engine/core/Event.h"

namespace velmora {

// Shared events between screens that do not know each other. Listeners subscribe
// while they are active and keep the token, so a screen that goes stops listening.
struct Events {
    struct UI {
        // The summary panel's two buttons.
        static inline Event<> SummaryPanelContinue;
        static inline Event<> SummaryPanelRestart;
    };
};

}  // namespace velmora
