#pragma once

#include <vector>

#include "engine/core/Event.h"
#include "game/common/FacebookUser.h"
#include "game/server_client/HttpTypes.h"
#include "game/ui_animation/FadingPanel.h"

namespace velmora {

class Button;
class UI_FriendPanel;

// The friends-game creator: one panel per friend, one to three of them chosen, then
// the server is asked for a room and the game room opens on it.
//
//   UI_FacebookGameCreator   this component, Canvas, CanvasGroup, raycaster
//     Panel                  the card: Title, Hint, CloseButton
//       List/Content         Friend_1..N (UI_FriendPanel), in a scroll view
//       CreateButton         creationButtons[0]
//       GrayCreateButton     creationButtons[1], shown while nobody or too many are chosen
class FacebookGameCreator : public FadingPanel, public INetworkReciver {
  public:
    static constexpr const char* kTemplate = "UI_FacebookGameCreator";
    static constexpr const char* kFriendPanel = "UI_FriendPanel";
    static constexpr float kRowHeight = 132;
    static void RegisterTemplates();

    Node* content = nullptr;
    Node* creationButtons[2] = {nullptr, nullptr};
    std::vector<UI_FriendPanel*> friendsPanels;
    std::vector<FacebookUser> selectedFriends;

    void CreateFacebookGame();
    void FadeIn();
    void FadeOut();
    // The ids a game would be asked for: the player's own first, then the chosen.
    std::vector<std::string> GameUsers() const;
    bool Waiting() const { return waiting_; }

    void OnMessageReceived(const HttpResponse& response) override;

  protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Fill(const std::vector<FacebookUser>& friends);
    void OnFriendSelected(const FacebookUser& user);
    void OnFriendDeselected(const FacebookUser& user);
    void UpdateButtons();

    Subscription completed_, selected_, deselected_;
    bool filled_ = false;
    bool waiting_ = false;
};

// Opens a new creator over `parent` (the friends lobby's create button).
FacebookGameCreator* OpenFacebookGameCreator(Node& parent);

}  // namespace velmora
