// A new player's first run, put together from the pieces the start-up, the main menu
// and the end of a level call: the consent dialog, the start interstitial and the
// menu banner from velmora-server's shipped campaigns, an interstitial between
// levels, and the server's report of those views.
#ifdef VELMORA_HAS_SERVER
#include <array>
#include <cstdio>

#include "HouseAdsFixture.h"
#include "engine/platform/OpenUrl.h"
#include "engine/ui/Canvas.h"
#include "game/ads/AdsController.h"
#include "game/ads/DesktopConsentHost.h"
#include "game/ads/EU_consent.h"
#include "game/game_room/GameEndPermissions.h"
#include "game/player_state/UserPreferences.h"
#include "support/ServerProcess.h"

namespace velmora::test {
namespace {

std::string Server(const std::vector<std::string>& args) {
    std::string command = "'" + std::string(VELMORA_BINARY_DIR) + "/app/velmora-server'";
    for (const auto& a : args)
        command += " '" + a + "'";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        while (size_t n = fread(buffer.data(), 1, buffer.size(), p))
            out.append(buffer.data(), n);
        pclose(p);
    }
    return out;
}

TEST(NewPlayer, SeesConsentThenHouseAdsAndTheServerCountsThem) {
    TempDir dir;
    const auto db = dir.path() / "server.db";
    Server({"ads", "import", (Resources::Root() / "server/ads/campaigns.ini").string(), "--db",
            "sqlite:" + db.string()});
    ServerProcess server(VELMORA_BINARY_DIR, db);
    ASSERT_FALSE(server.BaseUrl().empty());
    UrlOpener::Set([](const std::string&) { return true; });
    int rateAppPanels = 0;
    GameEndPermissions::SetRateAppPanelOpener([&] { ++rateAppPanels; });

    // Loading scene: house ads start and ask early; the advertising service starts
    // and the desktop's consent dialog comes up.
    HouseAdsWorld world(server.BaseUrl() + "ads/", dir.path() / "data");
    Node* utilities = world.app.world().persistentRoot().AddChild("Utilities");
    auto* prefs = utilities->AddComponent<UserPreferences>(
        UserPreferences::Config{dir.path() / "data", {}, {}});
    DesktopConsentHost::Install();
    world.manager->PrefetchPlacementAds(
        {Placement::MAIN_MENU_BANNER, Placement::FULL_SCREEN_START});
    AdsController* ads = AdsController::Instance();
    ads->clock = [&] { return world.now; };
    world.app.StepFrame();
    world.app.StepFrame();
    ASSERT_TRUE(world.app.TryFind("UI_ConsentPanel"));
    EXPECT_EQ(EU_consent::GetConsentStatus(), static_cast<int>(ConsentStatus::REQUIRED));
    ASSERT_TRUE(world.app.Tap("UI_ConsentPanel/Dialog/AcceptButton"));
    EXPECT_EQ(EU_consent::GetConsentStatus(), static_cast<int>(ConsentStatus::OBTAINED));
    ads->InitializeAds();
    ASSERT_TRUE(world.PumpUntil([&] { return world.manager->RequestCount() == 0; }));

    // Main menu: the start interstitial over it, the banner in it.
    Node* menu = world.app.root().AddChild("MainMenu");
    menu->rect().SetStretch();
    menu->AddComponent<Canvas>();
    menu->AddComponent<GraphicRaycaster>();
    HouseAdsViews::CreateBanner(*menu, Placement::MAIN_MENU_BANNER);
    HouseAdsViews::CreateStartInterstitial(*menu);
    world.app.Advance(1.2);
    auto* start = world.app.Get<InterstitialHouseAd>("MainMenu/UI_HouseAdInterstitial");
    ASSERT_TRUE(start);
    EXPECT_EQ(start->adName, "lantern_letters_start");
    ASSERT_TRUE(world.app.TryFind("MainMenu/UI_HouseAdBanner"));
    ASSERT_TRUE(world.app.Tap("MainMenu/UI_HouseAdInterstitial/CloseButtonImage"));
    world.app.Advance(0.3);

    // By now the between-levels ad is stored; the next failed-load wait fetches it.
    world.Wait(2);
    ASSERT_TRUE(world.PumpUntil(
        [&] { return ads->interstitialAd() && ads->interstitialAd()->IsLoaded(); }));
    // The first completed level offers the rate-app panel to a player who has not
    // rated the game; the third, after rating, an interstitial.
    GameEndPermissions::HandlePanels();
    EXPECT_EQ(rateAppPanels, 1);
    EXPECT_FALSE(world.app.TryFind("UI_HouseAdInterstitial"));
    prefs->playerData.gameRated = true;
    GameEndPermissions::HandlePanels();
    GameEndPermissions::HandlePanels();
    world.app.Advance(1.0);
    auto* between = world.app.Get<InterstitialHouseAd>("UI_HouseAdInterstitial");
    ASSERT_TRUE(between);
    EXPECT_EQ(between->placementId, 4);
    EXPECT_EQ(prefs->playerData.displayedInterstitialAdsNumber, 1);
    world.Settle();

    const std::string report = Server({"ads", "report", "--db", "sqlite:" + db.string()});
    EXPECT_NE(report.find("lantern_letters_start  4  1  0  1"), std::string::npos) << report;
    EXPECT_NE(report.find("lantern_letters_menu  1  1  0  0"), std::string::npos) << report;
    EXPECT_NE(report.find("pebble_paths_between  5  1  0  0"), std::string::npos) << report;
    UrlOpener::Set({});
    GameEndPermissions::SetRateAppPanelOpener(nullptr);
    ConsentHosts::Set(nullptr);
}

}  // namespace
}  // namespace velmora::test
#endif
