/*
 * Runs the menu page that offers the hot-seat, fast and friends games. Choosing a mode shrinks the
 * buttons away and, for the two online modes, goes through platform sign-in, server login and, for
 * friends, the social login before the mode's panel opens. The steps are joined by stored
 * callbacks: each one calls the next when it succeeds, so a callback must be set before LogIn
 * starts. Closing a mode panel fades the buttons in again. shown_ tells whether the page is
 * wanted, and login answers that arrive after it has slid out open nothing.
 */
#include "game/lobbies/UI_MainMenuMultiplayerPanel.h"

#include "engine/core/Log.h"
#include "engine/scene/Bind.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/common/Events.h"
#include "game/common/GameType.h"
#include "game/game_room/InterfaceFactory.h"
#include "game/game_room/LevelData.h"
#include "game/lobbies/FacebookLobby.h"
#include "game/lobbies/FastGameCreator.h"
#include "game/lobbies/HotSeatCreator.h"
#include "game/lobbies/LobbyWidgets.h"
#include "game/localization/LanguageController.h"
#include "game/localization/StringFormatter.h"
#include "game/menus/Menus.h"
#include "game/menus/ToggleButton.h"
#include "game/player_state/Globals.h"
#include "game/player_state/UserPreferences.h"
#include "game/server_client/HttpNetworkManager.h"
#include "game/server_client/NetworkProblemPanels.h"
#include "game/social/FacebookController.h"
#include "game/social/PlatformServiceFacade.h"

namespace velmora {
namespace {

using namespace LobbyWidgets;

// Over the map, under the overlay's toggles and top buttons (layer 2); the mode
// panels cover both, the menu's own panels (waiting, problems, nick) lie above all.
constexpr int kPageLayer = 1;
constexpr int kModePanelLayer = 20;
constexpr Vec2 kModeButtonSize{480, 124};

// The friends mode's last step: the friends lobby over the page, and `onClosed` run
// once it has closed (the lobby removes itself after its fade).
Node* OpenFriendsLobby(Node& parent, std::function<void()> onClosed) {
    FacebookLobby* lobby = velmora::OpenFacebookLobby(parent);
    if (!lobby)
        return nullptr;
    lobby->onClosed = std::move(onClosed);
    return lobby->node();
}

// A null lobby or a node without the component is accepted, so SlideOut can call this whether or
// not the lobby is open.
void CloseFriendsLobby(Node* lobby) {
    if (auto* friends = lobby ? lobby->GetComponent<FacebookLobby>() : nullptr)
        friends->ClosePanel();
}

std::string String(const char* key) {
    return LanguageController::Instance().GetStringWithNewLines(key);
}

Node* ModeButton(Node& parent, const char* name, const char* key, float y) {
    Node* n =
        AddButton(parent, name, "Lobbies/button_gold", String(key), {0, y}, kModeButtonSize, 40);
    if (Node* label = n->Find("Label"))
        label->GetComponent<Text>()->bold = true;
    return n;
}

}  // namespace

UI_MainMenuMultiplayerPanel* UI_MainMenuMultiplayerPanel::Build(Node& parent) {
    Node* page = parent.AddChild(kNodeName);
    page->rect().SetStretch();
    auto* layer = page->AddComponent<Canvas>();
    layer->overrideSorting = true;
    layer->sortingOrder = kPageLayer;
    page->AddComponent<GraphicRaycaster>();
    Node* background = page->AddChild("Background");
    background->rect().SetStretch();
    background->AddComponent<Image>()->color = Color::FromHex("#2a1466");

    Node* modes = page->AddChild("Modes");
    modes->rect().SetStretch();
    // The group sits on "Modes" and not on the page. The mode panels are added under the page
    // itself, so fading or blocking the buttons leaves those panels alone.
    modes->AddComponent<CanvasGroup>();
    const Color soft = Color::FromHex("#e6dcff");
    AddText(*modes, "HotSeatDescription", String("multiplayer_offline_hint"), 30, {0, 330},
            {640, 96}, TextAnchor::MiddleCenter, soft);
    ModeButton(*modes, "HotSeatButton", "multiplayer_hot_seat", 210);
    AddText(*modes, "InternetModesDescription", String("multiplayer_online_hint"), 30, {0, 10},
            {640, 96}, TextAnchor::MiddleCenter, soft);
    ModeButton(*modes, "FastGameButton", "multiplayer_fast_game", -110);
    ModeButton(*modes, "FacebookGameButton", "multiplayer_friends", -260);
    // Added after the children, which DefineConnections looks up by name.
    return page->AddComponent<UI_MainMenuMultiplayerPanel>();
}

// The page begins off to the side with its canvas off, and SlideIn brings it in. A
// ServerCommunication is added only when the node has none, so LogIn can use it without a check.
void UI_MainMenuMultiplayerPanel::Awake() {
    DefineConnections();
    if (!communication)
        communication = node()->AddComponent<ServerCommunication>();
    rectTransform->anchoredPosition.x = kHiddenX;
    if (canvas)
        canvas->SetEnabled(false);
}

void UI_MainMenuMultiplayerPanel::DefineConnections() {
    interfaceFactory = &InterfaceFactory::Shared();
    canvas = node()->GetComponent<Canvas>();
    rectTransform = &node()->rect();
    communication = node()->GetComponent<ServerCommunication>();
    hotSeatRect = node()->Find("Modes/HotSeatButton");
    fastGameRect = node()->Find("Modes/FastGameButton");
    facebookGameRect = node()->Find("Modes/FacebookGameButton");
    hotSeatDescriptionRect = node()->Find("Modes/HotSeatDescription");
    internetModesDescriptionRect = node()->Find("Modes/InternetModesDescription");
    if (Node* modes = node()->Find("Modes"))
        canvasGroup = modes->GetComponent<CanvasGroup>();
    // Ties a button to a member function; a missing node or Button is skipped.
    auto wire = [this](Node* n, void (UI_MainMenuMultiplayerPanel::*fn)()) {
        if (auto* button = n ? n->GetComponent<Button>() : nullptr)
            Listen(button->onClick, [this, fn] { (this->*fn)(); });
    };
    wire(hotSeatRect, &UI_MainMenuMultiplayerPanel::OnHotSeatSelected);
    wire(fastGameRect, &UI_MainMenuMultiplayerPanel::OnFastGameSelected);
    wire(facebookGameRect, &UI_MainMenuMultiplayerPanel::OnFacebookLobbySeleced);
}

void UI_MainMenuMultiplayerPanel::Start() {
    // Back from a game of one of these modes: the menu opens on this page again.
    Invoke("ReturnToPage", kReturnDelay, Bind(this, [this] {
               // Checked after the delay, not in Start itself. Without level data, or after a
               // single-player game, the menu stays as it is.
               Globals* globals = Globals::Instance();
               if (!globals || !globals->levelData || !rivalryButton ||
                   globals->levelData->GameType() == GameType::SINGLEPLAYER)
                   return;
               rivalryButton->OnToggle.Invoke(true);
               rivalryButton->Toggle(true);
           }));
}

// Buttons and descriptions that were found, so the callers' loops need no null checks.
std::vector<Node*> UI_MainMenuMultiplayerPanel::ModeElements() const {
    std::vector<Node*> all;
    for (Node* n : {hotSeatRect, fastGameRect, facebookGameRect, hotSeatDescriptionRect,
                    internetModesDescriptionRect})
        if (n)
            all.push_back(n);
    return all;
}

void UI_MainMenuMultiplayerPanel::OnDestroy() {
    if (BackManager* back = BackManager::Existing())
        back->UnregisterObject(this);
}

// Ignored once the page is sliding out, so onBack does not run a second time.
void UI_MainMenuMultiplayerPanel::OnBackAction() {
    if (shown_ && onBack)
        onBack();
}

void UI_MainMenuMultiplayerPanel::SlideIn() {
    shown_ = true;
    // Back on the page leads to the map, not out of the game.
    if (BackManager* back = BackManager::Instance())
        back->RegisterObject(this);
    if (canvas)
        canvas->SetEnabled(true);
    // Undoes HideButtons: a shrink still running is stopped before the scale is put back to 1, or
    // it would carry on towards 0.
    for (Node* n : ModeElements()) {
        Tweens::StopAll(n);
        n->rect().localScale = {1, 1, 1};
    }
    groupFade_.Stop();
    if (canvasGroup) {
        canvasGroup->alpha = 1;
        canvasGroup->interactable = true;
    }
    slide_.Stop();
    // The slide starts from the current position, so turning round halfway through a slide out
    // causes no jump.
    slide_ = Tweens::Value(this, rectTransform->anchoredPosition.x, 0.f, kSlideSeconds)
                 .OnUpdate([this](float x) { rectTransform->anchoredPosition.x = x; })
                 .OnComplete([this] {
                     if (onShown)
                         onShown();
                 });
}

// shown_ goes false before anything else, so a login answer arriving during the slide is already
// dropped.
void UI_MainMenuMultiplayerPanel::SlideOut() {
    shown_ = false;
    if (BackManager* back = BackManager::Existing())
        back->UnregisterObject(this);
    slide_.Stop();
    slide_ = Tweens::Value(this, rectTransform->anchoredPosition.x, kHiddenX, kSlideSeconds)
                 .OnUpdate([this](float x) { rectTransform->anchoredPosition.x = x; })
                 .OnComplete([this] {
                     // The canvas is switched off at the end and not at the start, or the page
                     // would vanish instead of sliding.
                     if (canvas)
                         canvas->SetEnabled(false);
                 });
    // Hide, unlike Close, does not run the hot-seat panel's onClosed, so the mode buttons are not
    // faded in on a page that is leaving.
    if (HotSeatCreator* hotSeat = hotSeatCreator.Get())
        hotSeat->Hide();
    if (FastGameCreator* fast = fastGameCreator.Get())
        fast->Hide();
    CloseFriendsLobby(facebookLobby.Get());
    // A login still on its way no longer opens anything (OnLoginResponse), and its
    // waiting panel goes with the page.
    RemoveWaiting();
    facebookLogin_.Reset();
}

void UI_MainMenuMultiplayerPanel::HideButtons() {
    // No second mode can be chosen while the first one is on its way.
    if (canvasGroup)
        canvasGroup->interactable = false;
    for (Node* n : ModeElements()) {
        Tweens::StopAll(n);
        Tweens::Scale(n, 0.f, kHideButtonsSeconds).BindTo(this);
    }
}

// The scales return to 1 in one step while the group's alpha is set to 0, so the buttons appear by
// fading and not by growing. Input is allowed from the start of the fade.
void UI_MainMenuMultiplayerPanel::FadeInButtons() {
    if (destroyPending())
        return;
    for (Node* n : ModeElements()) {
        Tweens::StopAll(n);
        n->rect().localScale = {1, 1, 1};
    }
    if (!canvasGroup)
        return;
    groupFade_.Stop();
    canvasGroup->alpha = 0;
    canvasGroup->interactable = true;
    groupFade_ = Tweens::Fade(canvasGroup, 1.f, kFadeInSeconds).BindTo(this);
}

// Hot seat needs no server, so it opens directly without LogIn.
void UI_MainMenuMultiplayerPanel::OnHotSeatSelected() {
    HideButtons();
    OpenHotSeat();
}

void UI_MainMenuMultiplayerPanel::OnFastGameSelected() {
    HideButtons();
    // Set before LogIn, which calls it at once when the player is already logged in.
    onServerLoginCallback = Bind(this, &UI_MainMenuMultiplayerPanel::OpenFastGame);
    LogIn();
}

void UI_MainMenuMultiplayerPanel::OnFacebookLobbySeleced() {
    HideButtons();
    // The order of steps is LogIn, LogInToFacebook, OpenFacebookLobby. Both callbacks are stored
    // first because LogIn may run straight through the chain.
    onFacebookLoginCallback = Bind(this, &UI_MainMenuMultiplayerPanel::OpenFacebookLobby);
    onServerLoginCallback = Bind(this, &UI_MainMenuMultiplayerPanel::LogInToFacebook);
    LogIn();
}

// ---------------------------------------------------------------------------------
// Signing in and logging in

void UI_MainMenuMultiplayerPanel::LogIn() {
    // Does the first step still missing: platform sign-in, then server login, then the stored
    // callback. After a sign-in OnSignedIn goes on to the server login itself, so LogIn is not
    // entered again.
    PlatformServiceFacade* facade = PlatformServiceFacade::Instance();
    Globals* globals = Globals::Instance();
    if (!facade || !facade->IsAuthenticated()) {
        ShowWaiting();
        if (facade)
            facade->Authenticate(Bind(this, &UI_MainMenuMultiplayerPanel::OnSignedIn));
        else
            OnSignedIn(false);
        return;
    }
    if (!globals || !globals->serverLoggedIn) {
        ShowWaiting();
        communication->LoginUser(this);
        return;
    }
    if (onServerLoginCallback)
        onServerLoginCallback();
}

// After a success the waiting panel stays up, since the server login follows; OnLoginResponse
// removes it. A failure removes it here and shows the problem panel if the page is still shown.
void UI_MainMenuMultiplayerPanel::OnSignedIn(bool success) {
    if (!success) {
        RemoveWaiting();
        if (shown_)
            ShowProblems(Bind(this, &UI_MainMenuMultiplayerPanel::FadeInButtons));
        return;
    }
    // Signed in only now: the account id and the proof of it that every request to
    // the server carries, as start-up takes them after its own sign-in.
    if (PlatformServiceFacade* facade = PlatformServiceFacade::Instance()) {
        // An empty id leaves the stored one untouched.
        const std::string id = StringFormatter::FormatStringToId(facade->UserID());
        if (UserPreferences* prefs = UserPreferences::Instance(); prefs && !id.empty())
            prefs->playerData.userId = id;
        if (HttpNetworkManager* manager = HttpNetworkManager::Instance())
            manager->identityToken = facade->IdentityToken();
    }
    communication->LoginUser(this);
}

void UI_MainMenuMultiplayerPanel::OnLoginResponse(LOGIN_RESPONSE response) {
    // Comes before the shown_ check so that the waiting panel goes whatever the answer and
    // wherever the page is.
    RemoveWaiting();
    if (!shown_)
        return;  // the page went while the answer was on its way
    switch (response) {
        case LOGIN_RESPONSE::SUCCESS:
            if (onServerLoginCallback)
                onServerLoginCallback();
            return;
        case LOGIN_RESPONSE::NETWORK_ERROR:
        case LOGIN_RESPONSE::HTTP_ERROR:
            // The mode buttons stay away until the page is slid in again.
            ShowProblems({});
            return;
        // The server has no such player yet, so a nick is asked for. If that panel cannot be
        // shown, the buttons return, as nothing else would bring them back.
        case LOGIN_RESPONSE::USER_NOT_EXISTS:
            if (!Menus::ShowNickPanel(*PanelsParent(), true,
                                      Bind(this, &UI_MainMenuMultiplayerPanel::AfterRegistration)))
                FadeInButtons();
            return;
    }
}

// Registration does not log in: the player chooses the mode once more, and then the
// login finds the account.
void UI_MainMenuMultiplayerPanel::AfterRegistration() {
    Globals* globals = Globals::Instance();
    if (globals && globals->serverLoggedIn && onServerLoginCallback)
        onServerLoginCallback();
    else
        FadeInButtons();
}

void UI_MainMenuMultiplayerPanel::LogInToFacebook() {
    FacebookController* facebook = FacebookController::Instance();
    if (facebook && facebook->IsLoggedIn()) {
        if (onFacebookLoginCallback)
            onFacebookLoginCallback();
        return;
    }
    // The old subscription is dropped first so that one login is not answered twice. Subscribing
    // comes before LogInUser, so an answer given during that call is not missed.
    facebookLogin_.Reset();
    facebookLogin_ = Events::Base::OnFacebookLogin.Subscribe(
        Bind(this, &UI_MainMenuMultiplayerPanel::OnFacebookLogin));
    if (facebook)
        facebook->LogInUser();
    else
        OnFacebookLogin(false);
}

void UI_MainMenuMultiplayerPanel::OnFacebookLogin(bool loggedIn) {
    // One answer is enough. Staying subscribed would let a later login from elsewhere in the game
    // open the lobby.
    facebookLogin_.Reset();
    if (!loggedIn) {
        ShowProblems(Bind(this, &UI_MainMenuMultiplayerPanel::FadeInButtons));
        return;
    }
    if (onFacebookLoginCallback)
        onFacebookLoginCallback();
}

// ---------------------------------------------------------------------------------
// The three modes' panels

void UI_MainMenuMultiplayerPanel::OpenHotSeat() {
    // A panel from an earlier visit is shown again with its onClosed still set. A new one is built
    // when there is none or the old one has gone.
    if (HotSeatCreator* creator = hotSeatCreator.Get()) {
        creator->Show();
        return;
    }
    HotSeatCreator* creator = OpenHotSeatCreator(*node());
    if (!creator) {
        FadeInButtons();
        return;
    }
    creator->onClosed = Bind(this, &UI_MainMenuMultiplayerPanel::FadeInButtons);
    hotSeatCreator = creator;
}

void UI_MainMenuMultiplayerPanel::OpenFastGame() {
    FastGameCreator* creator = fastGameCreator.Get();
    if (!creator) {
        creator = FastGameCreator::Build(*node());
        // Lifts the panel above the page, whose own layer is 1.
        if (creator->canvas) {
            creator->canvas->overrideSorting = true;
            creator->canvas->sortingOrder = kModePanelLayer;
        }
        creator->onClosed = Bind(this, &UI_MainMenuMultiplayerPanel::FadeInButtons);
        fastGameCreator = creator;
    }
    creator->Show();
}

void UI_MainMenuMultiplayerPanel::OpenFacebookLobby() {
    // A lobby that still exists is left as it is, so a second one is not stacked on it.
    if (facebookLobby.Get())
        return;
    // FadeInButtons is handed over as the closing callback. When no lobby comes back it is called
    // directly, since the callback would not run.
    Node* lobby =
        OpenFriendsLobby(*node(), Bind(this, &UI_MainMenuMultiplayerPanel::FadeInButtons));
    if (!lobby) {
        FadeInButtons();
        return;
    }
    facebookLobby = lobby;
}

// ---------------------------------------------------------------------------------

Node* UI_MainMenuMultiplayerPanel::PanelsParent() {
    // Uses the factory's panel parent if there is one, otherwise climbs to the topmost node. The
    // climb starts at this node, so the result is not null and callers may dereference it.
    if (Node* parent = interfaceFactory ? interfaceFactory->panelsParent.Get() : nullptr)
        return parent;
    Node* top = node();
    while (top->parent())
        top = top->parent();
    return top;
}

void UI_MainMenuMultiplayerPanel::ShowWaiting() {
    // A waiting panel already up is kept, so repeated calls do not leave an extra one behind that
    // RemoveWaiting would not know of.
    if (waitingPanel.Get() || !interfaceFactory)
        return;
    waitingPanel = interfaceFactory->CreateWaitingPanel();
}

void UI_MainMenuMultiplayerPanel::RemoveWaiting() {
    if (Node* panel = waitingPanel.Get()) {
        // If the factory still counts this panel as its current one, the factory destroys it;
        // otherwise it is destroyed directly.
        if (interfaceFactory && interfaceFactory->currentWaitingPanel.Get() == panel)
            interfaceFactory->DestroyCurrentWaitingPanel();
        else
            Destroy(panel);
    }
    waitingPanel = nullptr;
}

// The continuation is handed to the problem panel. An empty one, as OnLoginResponse passes, brings
// nothing back.
void UI_MainMenuMultiplayerPanel::ShowProblems(std::function<void()> continuation) {
    Log::Warning("Multiplayer menu: cannot reach the game server or the social network");
    NetworkProblemPanels::Show(*PanelsParent(), std::move(continuation));
}

}  // namespace velmora
