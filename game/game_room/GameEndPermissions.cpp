/*
 * Counts a completed level and decides whether the rate-app panel or an interstitial follows it.
 * HandlePanels is the whole sequence; the count must go up first because both pacing tests read
 * it. The tests without parameters fetch the player record and the pacing, then hand them to the
 * overloads that hold the rules. The ad service and the panel opener are shared by the whole
 * process.
 */
#include "game/game_room/GameEndPermissions.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/scene/Templates.h"
#include "engine/scene/World.h"
#include "game/player_state/Globals.h"
#include "game/player_state/UserPreferences.h"

namespace velmora {
namespace {

constexpr std::string_view kRateAppPanel = "UI_RateAppPanel";

// Returns a reference to the pointer, so the setter can assign through it. The service is not
// owned or deleted here: whoever registers it must keep it alive or set null before it goes.
IInterstitialAds*& Ads() {
    static IInterstitialAds* service = nullptr;
    return service;
}

std::function<void()>& RateAppOpener() {
    static std::function<void()> opener;
    return opener;
}

// A paced offer: n levels past the first one, on every `frequency`-th.
bool Paced(int completed, int firstAfter, int frequency) {
    // With firstAfter 1 and frequency 2, levels 1 and 3 give n = 0 and 2 and pass, while level 2
    // gives 1 and does not. Negative n needs its own test, since -2 % 2 is also 0 and would pass
    // too early.
    const int n = completed - firstAfter;
    if (n < 0)
        return false;
    // Also keeps the remainder below from dividing by zero.
    if (frequency <= 0)
        return n == 0;
    return n % frequency == 0;
}

struct Pacing {
    int rateFirst = 1, rateFrequency = 2, adsFirst = 1, adsFrequency = 2;
};

// Without Globals the defaults of Pacing apply: first after level 1, then every second level.
Pacing CurrentPacing() {
    Pacing p;
    if (Globals* g = Globals::Instance()) {
        p.rateFirst = g->rateAppPanelFirstAppearAfterLevel;
        p.rateFrequency = g->rateAppPanelShowFrequency;
        p.adsFirst = g->showAdsFirstAppearAfterLevel;
        p.adsFrequency = g->showAdsFrequency;
    }
    return p;
}

// Points into the preferences object, so it is fetched anew for each use and not stored.
PlayerData* Record() {
    UserPreferences* prefs = UserPreferences::Instance();
    return prefs ? &prefs->playerData : nullptr;
}

}  // namespace

void GameEndPermissions::SetAdsService(IInterstitialAds* service) {
    Ads() = service;
}
IInterstitialAds* GameEndPermissions::AdsService() {
    return Ads();
}
void GameEndPermissions::SetRateAppPanelOpener(std::function<void()> opener) {
    RateAppOpener() = std::move(opener);
}

// Saved at once, so the count does not depend on a later save. Without preferences nothing is
// counted.
void GameEndPermissions::IncreaseCompletedGames() {
    UserPreferences* prefs = UserPreferences::Instance();
    if (!prefs)
        return;
    prefs->playerData.completedGamesNumber += 1;
    prefs->Save();
}

bool GameEndPermissions::CanRateAppBeShow(const PlayerData& data, int firstAfter, int frequency) {
    if (data.gameRated)
        return false;
    return Paced(data.completedGamesNumber, firstAfter, frequency);
}

bool GameEndPermissions::CanAdBeShow(const PlayerData& data, int firstAfter, int frequency) {
    if (data.adsDisabled)
        return false;
    return Paced(data.completedGamesNumber, firstAfter, frequency);
}

bool GameEndPermissions::CanRateAppBeShow() {
    const PlayerData* data = Record();
    if (!data)
        return false;
    const Pacing p = CurrentPacing();
    return CanRateAppBeShow(*data, p.rateFirst, p.rateFrequency);
}

bool GameEndPermissions::RequestRateAppPanel() {
    if (!CanRateAppBeShow())
        return false;
    ShowRateAppPanel();
    return true;
}

// A registered opener replaces the template entirely; the early return keeps a second panel from
// being made.
void GameEndPermissions::ShowRateAppPanel() {
    if (RateAppOpener()) {
        RateAppOpener()();
        return;
    }
    World* world = World::Current();
    if (!world || !Templates::Has(kRateAppPanel)) {
        Log::Warning("Rate app panel: no \"UI_RateAppPanel\" to show");
        return;
    }
    Templates::Create(kRateAppPanel, world->sceneRoot());
}

bool GameEndPermissions::CanAdBeShow() {
    const PlayerData* data = Record();
    if (!data)
        return false;
    // The overload tests this as well; testing it here first lets the log tell disabled ads from a
    // level that is not due.
    if (data->adsDisabled) {
        Log::Info("Ads Disabled!");
        return false;
    }
    const Pacing p = CurrentPacing();
    Log::Info("Calculated Value: " + std::to_string(data->completedGamesNumber - p.adsFirst));
    const bool show = CanAdBeShow(*data, p.adsFirst, p.adsFrequency);
    Log::Info(show ? "Requesting AD!" : "No AD for you!");
    return show;
}

void GameEndPermissions::RequestAd() {
    if (CanAdBeShow())
        ShowAd();
}

void GameEndPermissions::ShowAd() {
    // Counted even when no interstitial is ready to be shown.
    if (PlayerData* data = Record())
        data->displayedInterstitialAdsNumber += 1;
    if (IInterstitialAds* ads = Ads())
        ads->ShowInterstitialAd();
    else
        Log::Warning("Interstitial: no advertising service");
}

// At most one of the two follows a level. When both are due, the panel wins; once gameRated is set
// it no longer qualifies, and such levels go to the ad test.
void GameEndPermissions::HandlePanels() {
    IncreaseCompletedGames();
    if (RequestRateAppPanel())
        return;
    Log::Info("Requesting Ad");
    RequestAd();
}

}  // namespace velmora
