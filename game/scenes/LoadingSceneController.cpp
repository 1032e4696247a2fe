/*
 * Builds the loading screen and runs start-up as one chain of steps leading to the main menu.
 * Start launches Sequence, which waits frame by frame for consent, starts the ads and hands over
 * to the platform sign-in. From there callbacks carry control: SignInCallback to the game-server
 * login, OnLoginResponse to the menu or the nick panel, whose closing starts another login. stage_
 * follows these steps and also keeps GoToMainMenu from running twice. The waiting panel made in
 * Sequence is taken down by the callback that ends the wait.
 */
#include "game/scenes/LoadingSceneController.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/io/Settings.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/NetworkReachability.h"
#include "engine/scene/Bind.h"
#include "engine/scene/Templates.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/ads/AdsServices.h"
#include "game/game_room/InterfaceFactory.h"
#include "game/house_ads/HouseAdsClient.h"
#include "game/localization/LanguageController.h"
#include "game/localization/StringFormatter.h"
#include "game/localization/TextCase.h"
#include "game/menus/AudioController.h"
#include "game/menus/Menus.h"
#include "game/player_state/UserPreferences.h"
#include "game/server_client/HttpNetworkManager.h"
#include "game/social/PlatformServiceFacade.h"
#include "game/startup/LoadingCanvasController.h"
#include "game/startup/SceneNames.h"

namespace velmora {
namespace {

constexpr int kHouseAdsAppId = 30;
constexpr int kPanelsSortingOrder = 30;
constexpr float kWaitingSpinnerSpeed = -300;

void DesignEvent(const char* name) {
    Analytics::Service().DesignEvent(name, std::nullopt);
}

// Turns the waiting panel's wheel while it is up.
class WaitingSpinner : public Behaviour {
  protected:
    // Unscaled time keeps the wheel turning at the same speed when game time is slowed or stopped.
    void Update() override {
        node()->rect().rotationZ += kWaitingSpinnerSpeed * Time::unscaledDeltaTime();
    }
};

Node* BuildWaitingPanel(Node& parent) {
    Node* panel = parent.AddChild(InterfaceFactory::Shared().waitingPanel);
    panel->rect().SetStretch();
    Node* spinner = panel->AddChild("Spinner");
    spinner->rect().SetPlaced({0.5f, 0}, {0, 170}, {96, 96});
    auto* image = spinner->AddComponent<Image>();
    image->picture = "Loading/spinner";
    image->raycastTarget = false;
    spinner->AddComponent<WaitingSpinner>();
    return panel;
}

}  // namespace

void LoadingSceneController::Start() {
    StartRoutine(Sequence());
}

Routine LoadingSceneController::Sequence() {
    // Before any sound: the stored volumes reach the mixer when the controller appears.
    AudioController::Instance();
    (void)Analytics::Service();
    // The consent host comes first: the ad service's first frame asks for its form.
    AdsServices::Advertising().Prepare();
    HouseAds::Client().Start(kHouseAdsAppId);
    communication_ = node()->GetComponent<ServerCommunication>();
    if (!communication_)
        communication_ = node()->AddComponent<ServerCommunication>();
    // The first use of the record also loads it; it is written at the next save.
    if (UserPreferences* prefs = UserPreferences::Instance())
        prefs->playerData.gameRuns += 1;
    InterfaceFactory::Shared().CreateWaitingPanel();

    // firstShown is set and flushed at once, so the event is not sent again on the next run even
    // if the program ends during the consent wait.
    if (Settings::GetInt("showConsentFirstTime") == 1 && Settings::GetInt("firstShown") == 0) {
        DesignEvent("GTPR_shown");
        Settings::SetInt("firstShown", 1);
        Settings::Flush();
    }
    // Without a network the wait is skipped. Otherwise the routine gives the frame back between
    // looks at the status, so the game keeps running while the answer is pending.
    if (DeviceNetworkReachability() != NetworkReachability::NotReachable) {
        stage_ = Stage::WaitingForConsent;
        for (;;) {
            const ConsentStatus status = AdsServices::Consent().Status();
            Log::Info("Consent status: " + std::to_string(static_cast<int>(status)));
            if (status == ConsentStatus::OBTAINED || status == ConsentStatus::NOT_REQUIRED)
                break;
            co_await WaitFrame{};
        }
    }
    // NOT_REQUIRED ends the wait above but is not counted as acceptance; only OBTAINED is, and the
    // stored flag keeps the event from being sent again on later runs.
    if (Settings::GetInt("RodoPanelAccepted") != 1 &&
        AdsServices::Consent().Status() == ConsentStatus::OBTAINED) {
        DesignEvent("GTPR_accepted");
        Settings::SetInt("RodoPanelAccepted", 1);
        Settings::Flush();
    }
    // Placed after the wait, so that with a network this start comes once consent is settled.
    AdsServices::StartAdvertisingOnce();

    // Set before Authenticate, because its callback moves the stage on and a later assignment here
    // could undo that.
    stage_ = Stage::SigningIn;
    if (PlatformServiceFacade* facade = PlatformServiceFacade::Instance())
        facade->Authenticate(Bind(this, &LoadingSceneController::SignInCallback));
    else
        SignInCallback(false);
}

// The name, id and token are put in place before LoginUser, so the login can already go out with
// them. A failed sign-in skips the login altogether, so the waiting panel is removed here instead
// of in OnLoginResponse.
void LoadingSceneController::SignInCallback(bool success) {
    Log::Info(std::string("Google Play Sign In Callback result: ") + (success ? "True" : "False"));
    if (!success) {
        Log::Warning("Platform sign-in failed; playing offline");
        DesignEvent("play_games_login_failure");
        InterfaceFactory::Shared().DestroyCurrentWaitingPanel();
        GoToMainMenu();
        return;
    }
    DesignEvent("play_games_login_success");
    PlatformServiceFacade* facade = PlatformServiceFacade::Instance();
    if (UserPreferences* prefs = UserPreferences::Instance(); prefs && facade) {
        PlayerData& player = prefs->playerData;
        // A name the player already has is kept; the id is rewritten at each successful sign-in.
        if (player.playerName.empty()) {
            const LanguageController* language = LanguageController::Current();
            player.playerName =
                ToUpper(facade->UserName(), language ? language->Language() : std::string("en"));
        }
        player.userId = StringFormatter::FormatStringToId(facade->UserID());
    }
    // Every request from now on carries the platform's proof of the id.
    if (HttpNetworkManager* manager = HttpNetworkManager::Instance(); manager && facade) {
        manager->identityToken = facade->IdentityToken();
        facade->FollowTokenRenewals(*manager);
    }
    stage_ = Stage::LoggingIn;
    // Without the component the login counts as a network error, which takes down the panel and
    // opens the menu as any failed login does.
    if (communication_)
        communication_->LoginUser(this);
    else
        OnLoginResponse(LOGIN_RESPONSE::NETWORK_ERROR);
}

void LoadingSceneController::OnLoginResponse(LOGIN_RESPONSE response) {
    InterfaceFactory::Shared().DestroyCurrentWaitingPanel();
    switch (response) {
        case LOGIN_RESPONSE::NETWORK_ERROR:
        case LOGIN_RESPONSE::HTTP_ERROR:
            Log::Warning("Game server: cannot log in; playing offline");
            GoToMainMenu();
            return;
        case LOGIN_RESPONSE::SUCCESS:
            Log::Info("Game server: logged in");
            if (UserPreferences* prefs = UserPreferences::Instance())
                prefs->Save();
            GoToMainMenu();
            return;
        case LOGIN_RESPONSE::USER_NOT_EXISTS: {
            // A second USER_NOT_EXISTS means the login after the nick panel still found no
            // account. Asking again could hold the player in a loop, so the menu opens instead.
            if (nickPanelShown_) {
                Log::Warning("Game server: no account for this player yet; playing offline");
                GoToMainMenu();
                return;
            }
            nickPanelShown_ = true;
            stage_ = Stage::Registering;
            Log::Info("Game server: no account for this player yet; asking for a nick");
            Node* parent = InterfaceFactory::Shared().panelsParent.Get();
            if (!Menus::ShowNickPanel(parent ? *parent : *node(), false,
                                      Bind(this, &LoadingSceneController::OnNickPanelClosed))) {
                Log::Warning("Game server: no account for this player yet; playing offline");
                GoToMainMenu();
            }
            return;
        }
    }
}

// Runs the login again without checking whether a nick was registered; the server's answer
// decides. OnLoginResponse took the waiting panel down, so a new one is made for this wait.
void LoadingSceneController::OnNickPanelClosed() {
    if (!communication_) {
        GoToMainMenu();
        return;
    }
    stage_ = Stage::LoggingIn;
    InterfaceFactory::Shared().CreateWaitingPanel();
    communication_->LoginUser(this);
}

// The first call wins; a repeated one would play the jingle again and schedule a second scene
// change.
void LoadingSceneController::GoToMainMenu() {
    if (stage_ == Stage::GoingToMenu)
        return;
    stage_ = Stage::GoingToMenu;
    DesignEvent("main_menu_opened");
    if (AudioController* audio = AudioController::Current())
        audio->PlayJingle();
    Invoke("LoadMainMenu", kMenuDelay,
           Bind(this, [] { LoadingCanvasController::LoadScene(SceneNames::kMainMenu); }));
}

namespace LoadingScene {

void RegisterTemplates() {
    const std::string& name = InterfaceFactory::Shared().waitingPanel;
    // Build calls this each time the scene is built, so a name already registered is left as it
    // is.
    if (!Templates::Has(name))
        Templates::Register(name, BuildWaitingPanel);
    LoadingCanvasController::RegisterTemplate();
}

void Build(Node& root) {
    RegisterTemplates();
    Node* scene = root.AddChild("LoadingScene");
    scene->rect().SetStretch();
    scene->AddComponent<Canvas>();
    scene->AddComponent<GraphicRaycaster>();
    Node* background = scene->AddChild("Background");
    background->rect().SetStretch();
    background->AddComponent<Image>()->picture = "Loading/background";
    Node* logo = scene->AddChild("Logo");
    logo->rect().SetPlaced({0.5f, 0.5f}, {0, 250}, {520, 260});
    auto* logoImage = logo->AddComponent<Image>();
    logoImage->picture = "Loading/logo";
    logoImage->raycastTarget = false;

    Node* panels = root.AddChild("Panels");
    panels->rect().SetStretch();
    panels->AddComponent<Canvas>()->sortingOrder = kPanelsSortingOrder;
    panels->AddComponent<GraphicRaycaster>();
    // Gives the nick panel its parent, on a canvas with a sorting order of its own, apart from the
    // background's.
    InterfaceFactory::Shared().panelsParent = panels;

    // Sequence picks this component up with GetComponent and adds one itself only when it is
    // missing.
    scene->AddComponent<ServerCommunication>();
    scene->AddComponent<LoadingSceneController>();
}

void Register(World& world) {
    world.RegisterScene(std::string(SceneNames::kLoadingScene), Build);
}

}  // namespace LoadingScene

}  // namespace velmora
