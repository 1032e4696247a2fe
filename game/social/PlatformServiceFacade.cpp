/*
 * Answers who is signed in to the platform and runs sign-ins. The facade picks one of two services
 * in Awake and forwards questions and logins to it; the Google Play service in turn talks to the
 * plug-in held in PluginSlot. Its login goes round DelayedTry, TryNow and SignInCallback until the
 * player is signed in or the tries run out, then runs one of the two stored actions. A real
 * plug-in has to be installed before a login starts, because the default one fails each attempt.
 */
#include "game/social/PlatformServiceFacade.h"

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Services.h"
#include "engine/platform/Analytics.h"
#include "engine/scene/Bind.h"
#include "game/server_client/HttpNetworkManager.h"

namespace velmora {
namespace {

constexpr int kTries = 3;
constexpr double kTryDelay = 0.25;
// Read only in Awake, so a change affects facades made later and not one that exists.
bool useEditorService = false;

// Built on first use, so the order of static initialisation does not matter. Install never leaves
// it empty, which lets Current() dereference it unchecked.
std::shared_ptr<IGameServicesPlugin>& PluginSlot() {
    static std::shared_ptr<IGameServicesPlugin> plugin = std::make_shared<NoGameServicesPlugin>();
    return plugin;
}

void DesignEvent(const std::string& name, std::optional<float> value = std::nullopt) {
    Analytics::Service().DesignEvent(name, value);
}

}  // namespace

std::string_view SignInStatusName(SignInStatus status) {
    switch (status) {
        case SignInStatus::Success:
            return "Success";
        case SignInStatus::InternalError:
            return "InternalError";
        case SignInStatus::Canceled:
            return "Canceled";
    }
    return "InternalError";
}

namespace GameServicesPlugin {
IGameServicesPlugin& Current() {
    return *PluginSlot();
}
std::shared_ptr<IGameServicesPlugin> Shared() {
    return PluginSlot();
}
void Install(std::shared_ptr<IGameServicesPlugin> plugin) {
    PluginSlot() = plugin ? std::move(plugin) : std::make_shared<NoGameServicesPlugin>();
}
}  // namespace GameServicesPlugin

// ---------------------------------------------------------------------------------

bool GooglePlayPlatformService::IsAuthenticated() const {
    return GameServicesPlugin::Current().IsAuthenticated();
}

std::string GooglePlayPlatformService::UserName() const {
    return IsAuthenticated() ? GameServicesPlugin::Current().UserName() : std::string();
}

std::string GooglePlayPlatformService::UserID() const {
    return IsAuthenticated() ? GameServicesPlugin::Current().UserId() : std::string();
}

void GooglePlayPlatformService::Login(std::function<void()> login, std::function<void()> error) {
    _attempt = 0;
    if (IsAuthenticated()) {
        if (login)
            login();
        return;
    }
    // A login while another is trying takes over its actions; the earlier tries go on
    // and report to these.
    onLogin = std::move(login);
    onError = std::move(error);
    IGameServicesPlugin& plugin = GameServicesPlugin::Current();
    plugin.EnableDebugLog(true);
    plugin.Activate();
    DelayedTry(kTries);
}

void GooglePlayPlatformService::DelayedTry(int triesLeft) {
    // The lambda captures nothing and takes self and left as parameters: a coroutine copies its
    // parameters into its frame, while captures would die with the temporary lambda.
    StartRoutine([](GooglePlayPlatformService* self, int left) -> Routine {
        co_await WaitSeconds{kTryDelay};
        // The try is deducted before it is made, so TryNow receives what remains afterwards: 2, 1
        // and 0 for the three tries.
        self->TryNow(left - 1);
    }(this, triesLeft));
}

void GooglePlayPlatformService::TryNow(int triesLeft) {
    // The player may have become signed in during the wait. No new call is made then, so the event
    // carries the number of calls already made, 0 on the first try.
    if (IsAuthenticated()) {
        DesignEvent("play_games_login_success_delayed_attempt_" + std::to_string(_attempt));
        if (onLogin)
            onLogin();
        return;
    }
    ++_attempt;
    GameServicesPlugin::Current().Authenticate(Bind(this, [this, triesLeft](SignInStatus status) {
        SignInCallback(status == SignInStatus::Success, status, triesLeft);
    }));
}

void GooglePlayPlatformService::SignInCallback(bool success, SignInStatus status, int triesLeft) {
    const std::string name(SignInStatusName(status));
    Log::Info(std::string("Google Play Sign In Callback result: ") + (success ? "True" : "False") +
              " With result: " + name);
    DesignEvent("play_games_login_result_" + name);
    if (success) {
        DesignEvent("play_games_login_success_attempt_" + std::to_string(_attempt));
        if (onLogin)
            onLogin();
        return;
    }
    // A cancelled sign-in is retried like any other failure. Only an answer with 0 tries left goes
    // on to the failure event and onError; with a single login running, _attempt is then 3.
    if (triesLeft > 0) {
        DelayedTry(triesLeft);
        return;
    }
    // The event name keeps its braces: that is how it has always been reported.
    DesignEvent("play_games_login_failure_attempt_{0}", static_cast<float>(_attempt));
    if (onError)
        onError();
}

// ---------------------------------------------------------------------------------

void EditorPlatformService::Login(std::function<void()> login, std::function<void()>) {
    isAuthenticated = true;
    userName = "LocalUser";
    userId = "2137";
    if (login)
        login();
}

// ---------------------------------------------------------------------------------

PlatformServiceFacade* PlatformServiceFacade::Instance() {
    return HostedService<PlatformServiceFacade>::Instance(kHostName);
}

PlatformServiceFacade* PlatformServiceFacade::Existing() {
    return HostedService<PlatformServiceFacade>::Existing();
}

void PlatformServiceFacade::UseEditorService(bool on) {
    useEditorService = on;
}

void PlatformServiceFacade::Awake() {
    if (useEditorService)
        platformService = node()->AddComponent<EditorPlatformService>();
    else
        platformService = node()->AddComponent<GooglePlayPlatformService>();
}

bool PlatformServiceFacade::IsAuthenticated() const {
    return platformService && platformService->IsAuthenticated();
}

std::string PlatformServiceFacade::UserName() const {
    return platformService ? platformService->UserName() : std::string();
}

std::string PlatformServiceFacade::UserID() const {
    return platformService ? platformService->UserID() : std::string();
}

// Empty for the editor service even while signed in, since its account does not come from the
// plug-in.
std::string PlatformServiceFacade::IdentityToken() const {
    if (!IsAuthenticated() || dynamic_cast<EditorPlatformService*>(platformService))
        return {};
    return GameServicesPlugin::Current().IdentityToken();
}

void PlatformServiceFacade::FollowTokenRenewals(HttpNetworkManager& manager) {
    // The plug-in is looked up when a token arrives, so one installed after this call still
    // receives it.
    renewals_ = manager.onTokenRenewed.Subscribe(Bind(
        this, [](const std::string& token) { GameServicesPlugin::Current().TokenRenewed(token); }));
}

void PlatformServiceFacade::Authenticate(std::function<void(bool)> callback) {
    if (!platformService) {
        if (callback)
            callback(false);
        return;
    }
    // Login takes two actions but only one callback came in; both lambdas share it, so neither is
    // left with a moved-from function.
    auto shared = std::make_shared<std::function<void(bool)>>(std::move(callback));
    platformService->Login(
        [shared] {
            if (*shared)
                (*shared)(true);
        },
        [shared] {
            if (*shared)
                (*shared)(false);
        });
}

}  // namespace velmora
