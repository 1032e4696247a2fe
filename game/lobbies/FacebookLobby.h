#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "game/game_room/NetworkRoomData.h"
#include "game/server_client/HttpTypes.h"
#include "game/ui_animation/FadingPanel.h"

namespace velmora {

class UI_AddFriendRow;
class UI_FacebookGamePanel;

// The friends lobby of the multiplayer menu: tells the server the player's social id,
// lists the player's friends games (asked again 1.5 s after every answer while the
// lobby is open), opens a game in the game room when its panel is tapped, and opens
// the creator for a new one. On a desktop it also holds the add-friend row.
//
//   UI_FacebookLobby    this component, Canvas, CanvasGroup, raycaster
//     Panel             the card: Title, CloseButton, CreateButton
//       AddFriend       UI_AddFriendRow (hidden where the social network keeps friends)
//       Games/Content   Game_<room id> (UI_FacebookGamePanel), in a scroll view
//       Empty           said while no game is listed
class FacebookLobby : public FadingPanel {
  public:
    static constexpr const char* kTemplate = "UI_FacebookLobby";
    static constexpr float UPDATE_LIST_DELAY = 1.5f;
    static constexpr const char* kRefreshInvoke = "FacebookLobby.Refresh";
    static constexpr float kPanelHeight = 170;
    static void RegisterTemplates();

    Node* panelsHolder = nullptr;
    std::vector<UI_FacebookGamePanel*> spawnedPanels;
    bool isVisible = false;
    UI_AddFriendRow* addFriendRow = nullptr;

    // Run by ClosePanel() (the multiplayer menu brings its mode buttons back), which
    // also removes the lobby once it has faded out; Hide() keeps it for Show().
    std::function<void()> onClosed;

    void Show();
    void Hide();
    void ClosePanel();
    void CreateFacebookGame();
    void RemoveRoom(UI_FacebookGamePanel& panel);
    // Brings the shown panels in line with a games list: panels of rooms no longer
    // listed go, listed rooms without a panel get one at the end.
    void UpdateView(const std::vector<NetworkGameRoomData>& rooms);

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    class Listing;
    void HideThen(std::function<void()> hidden);
    void OnAnswer(const HttpResponse& response);
    void RequestGames();
    void ShowProblems();
    void OnLevelSelected(UI_FacebookGamePanel& panel);
    void OnTimeOver(UI_FacebookGamePanel& panel);
    void LayOut();

    // The receiver of this opening's requests: replaced on every Show and dropped on
    // Hide, so an answer still on its way to a closed lobby reaches nobody.
    std::unique_ptr<Listing> listing_;
    Node* emptyText_ = nullptr;
    bool listed_ = false;  // a games list has come since the lobby opened
    int lists_ = 0;
};

// Opens the friends lobby over `parent` (the multiplayer menu wires its friends
// button to this) and shows it; the one closed there before is opened again.
FacebookLobby* OpenFacebookLobby(Node& parent);

}  // namespace velmora
