#pragma once

#include <functional>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Node.h"
#include "engine/scene/Weak.h"
#include "engine/tween/Tween.h"
#include "game/server_client/ServerCommunication.h"
#include "game/startup/BackManager.h"

namespace velmora {

class Canvas;
class CanvasGroup;
class FastGameCreator;
class HotSeatCreator;
class InterfaceFactory;
class ToggleButton;

// The main menu's second page: hot seat, the fast online game and games with friends,
// each opening its own panel over the page. The online modes first make sure the
// player is signed in to the platform and logged in to the game server (and, for
// friends, to the social network), with the waiting panel while that goes on, the
// network-problems panel when it fails and the nick panel when the server has no
// account yet.
//
//   MultiplayerPage              this component, Canvas, raycaster; slides in from x 720
//     Background
//     Modes                      the five mode elements' group
//       HotSeatDescription, HotSeatButton
//       InternetModesDescription, FastGameButton, FacebookGameButton
//     UI_HotSeatCreator, FastGameCreator, the friends lobby (made when first chosen)
class UI_MainMenuMultiplayerPanel : public Behaviour, public ILoginResponse, public IBackAction {
  public:
    static constexpr const char* kNodeName = "MultiplayerPage";
    static constexpr float kHiddenX = 720;
    static constexpr float kSlideSeconds = 0.5f;
    static constexpr float kHideButtonsSeconds = 0.4f;
    static constexpr float kFadeInSeconds = 0.5f;
    static constexpr float kReturnDelay = 0.5f;

    InterfaceFactory* interfaceFactory = nullptr;
    WeakRef<HotSeatCreator> hotSeatCreator;
    WeakRef<FastGameCreator> fastGameCreator;
    WeakRef<Node> facebookLobby;
    Node* hotSeatRect = nullptr;
    Node* fastGameRect = nullptr;
    Node* facebookGameRect = nullptr;
    Node* hotSeatDescriptionRect = nullptr;
    Node* internetModesDescriptionRect = nullptr;
    CanvasGroup* canvasGroup = nullptr;
    ToggleButton* rivalryButton = nullptr;
    Canvas* canvas = nullptr;
    RectTransform* rectTransform = nullptr;
    ServerCommunication* communication = nullptr;
    WeakRef<Node> waitingPanel;
    std::function<void()> onServerLoginCallback;
    std::function<void()> onFacebookLoginCallback;

    // Run when a slide-in has ended (the menu puts the map away under the page).
    std::function<void()> onShown;
    // The back key while the page is in (the menu goes back to the map).
    std::function<void()> onBack;

    // The page, hidden, under `parent`.
    static UI_MainMenuMultiplayerPanel* Build(Node& parent);

    void SlideIn();
    void SlideOut();
    void OnHotSeatSelected();
    void OnFastGameSelected();
    void OnFacebookLobbySeleced();
    void FadeInButtons();
    void HideButtons();
    void OnLoginResponse(LOGIN_RESPONSE response) override;
    void OnBackAction() override;

    bool IsShown() const { return shown_; }

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    void DefineConnections();
    void LogIn();
    void OnSignedIn(bool success);
    void AfterRegistration();
    void LogInToFacebook();
    void OnFacebookLogin(bool loggedIn);
    void OpenHotSeat();
    void OpenFastGame();
    void OpenFacebookLobby();
    void ShowWaiting();
    void RemoveWaiting();
    void ShowProblems(std::function<void()> continuation);
    Node* PanelsParent();
    std::vector<Node*> ModeElements() const;

    Subscription facebookLogin_;
    TweenHandle slide_, groupFade_;
    bool shown_ = false;
};

}  // namespace velmora
