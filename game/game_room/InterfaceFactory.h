#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Weak.h"
#include "game/common/GameType.h"
#include "game/game_room/PlayerStates.h"
#include "game/game_room/SummaryPanel.h"

namespace velmora {

class GameRoomAvatar;
class Node;

// A panel made by the factory that takes the nick panel's two settings.
class IRegisterPanel {
  public:
    virtual ~IRegisterPanel() = default;
    virtual void Setup(std::function<void()> callback, bool closeEnabled) = 0;
};

// The panels the game room and the menus create, by template name. One factory for
// the run; new panels go under `panelsParent`, or the scene root when it is unset.
// A panel's maker comes here with the panel's template.
class InterfaceFactory {
  public:
    struct SummaryPanels {
        std::vector<GameType> gameTypes;
        std::string winPanel;
        std::string losePanel;
    };

    static constexpr const char* kAvatar = "Prefabs/GameRoom_Avatar";
    static constexpr const char* kOptionsPanel = "UI_Options";
    static constexpr const char* kRegisterPanel = "UI_NickPanel";

    static InterfaceFactory& Shared();
    // The game's own summary panels, registered as templates unless already there.
    static void RegisterSummaryTemplates();

    InterfaceFactory();

    std::vector<SummaryPanels> summaryPanels;
    std::string rankingPanel = "UI_RankingPanel";
    std::string waitingPanel = "UI_WaitingPanel";
    WeakRef<Node> currentWaitingPanel;
    WeakRef<Node> panelsParent;

    Node* CreateOptionsPanel();
    Node* CreateRegisterPanel(std::function<void()> callback, bool closeEnabled);
    Node* CreateRankingPanel();
    Node* CreateWaitingPanel();
    void DestroyCurrentWaitingPanel();

    GameRoomAvatar* GenerateAvatar(FrameColor color, Node& parent);
    // The win or lose panel of the first group that lists the game type, set up with
    // the data. Null (and an error line) when no group lists it.
    Node* CreateSummaryPanel(const UI::Summary::SummarySpawnData& spawnData);

  private:
    Node* Parent() const;
    Node* Create(const std::string& name) const;
};

}  // namespace velmora
