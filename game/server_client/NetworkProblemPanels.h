#pragma once

#include <functional>

#include "engine/scene/Node.h"

namespace velmora {

class CenterPanelManager;

// The two network-problems panels. Each keeps at most one copy of itself alive: a
// copy made while another is up destroys itself at once, so a burst of failures
// shows one panel.
class NoInternetPanelManager : public Component {
  public:
    static constexpr const char* kTemplate = "UI_NoInternetPanel";

  protected:
    void Awake() override;
};

class ServerProblemPanelManager : public Component {
  public:
    static constexpr const char* kTemplate = "UI_ServerProblemPanel";

  protected:
    void Awake() override;
};

namespace NetworkProblemPanels {

// Registers the two panel designs as templates (idempotent).
void RegisterTemplates();

// Opens one panel under `parent`: the no-internet one when the device has no network,
// else the server-problem one. `continuation` runs when the player accepts (not when
// the panel is closed). Returns the panel's manager, or null when a copy was already
// up (the new one removes itself).
CenterPanelManager* Show(Node& parent, std::function<void()> continuation = {});
CenterPanelManager* ShowNoInternet(Node& parent, std::function<void()> continuation = {});
CenterPanelManager* ShowServerProblem(Node& parent, std::function<void()> continuation = {});

}  // namespace NetworkProblemPanels
}  // namespace velmora
