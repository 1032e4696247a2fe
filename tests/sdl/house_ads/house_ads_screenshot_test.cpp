// The consent dialog, the menu banner and the start interstitial drawn off screen and
// compared with references (scripts/update_screenshots.sh redraws them), and their
// texts measured with the real font in every language.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/io/Files.h"
#include "engine/io/Resources.h"
#include "engine/io/Settings.h"
#include "engine/platform/DeviceLanguage.h"
#include "engine/scene/World.h"
#include "game/ads/DesktopConsentHost.h"
#include "game/house_ads/HouseAdsManager.h"
#include "game/house_ads/HouseAdsViews.h"
#include "game/localization/LanguageController.h"
#include "sdl/SdlTestUtil.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

using namespace QuilloryAdsManager;
namespace fs = std::filesystem;
constexpr double kFrame = 1.0 / 60.0;

// Draws the ad views and the consent dialog over a plain menu canvas, with ads put straight into
// the cache in place of a download. A test calls Store first and creates the view after it, then
// advances the frames and compares the picture. SetUp has already started the app in English, and
// the language test calls Start again for each language, which replaces the app and the canvas.
class HouseAdsScreens : public ::testing::Test {
  protected:
    void SetUp() override { Start("en"); }
    void TearDown() override {
        app.reset();
        SetDeviceLanguageOverride(std::nullopt);
        HouseAdsSettings::SetServerUrlOverride(std::nullopt);
    }
    // Can be called again within a test. The old app is dropped before the save path, settings and
    // language change under it, and the new one is built after they are set.
    void Start(const std::string& language) {
        app.reset();
        PersistentData::SetPath(dir.path());
        Settings::Reload();
        LanguageController::ResetForTests();
        SetDeviceLanguageOverride(language);
        // Nothing listens there: the pictures come from the store and the defaults.
        HouseAdsSettings::SetServerUrlOverride("http://127.0.0.1:9/ads/");
        // This flag is static and survives from one app to the next, so an interstitial shown
        // earlier would otherwise still count as shown.
        HouseAdsPlacementInter::_hasBeenShown = false;
        app = test::OffscreenApp(360, 640);
        ASSERT_TRUE(app->ok());
        canvas = test::ScreenCanvas(app->world(), "Menu");
        canvas->AddComponent<Image>()->color = Color::FromHex("#2a1766");
        canvas->AddComponent<GraphicRaycaster>();
        // Comes last because the manager has to start with the server override and the new app
        // already in place. Store relies on it too, since it goes through
        // HouseAdsManager::Existing().
        HouseAdsManager::Instance()->InitializeHouseAdsManager(30);
    }
    // An ad stored and promoted for the placement, as two earlier visits leave it.
    void Store(Placement placement, int adType, const std::string& picture) {
        // Both placements may be stored with the same adId of 1, as the request's placement tells
        // them apart. Needs a manager that Start has initialized.
        HouseAdRequestDTO request;
        request.placement = static_cast<int>(placement);
        HouseAdResponseDTO response;
        response.adId = 1;
        response.adType = adType;
        response.url = "http://x/" + picture;
        response.clickUrl = "https://velmora.example/games";
        response.buttonText = "Play now";
        response.buttonColor = "#ff8806";
        auto bytes = Files::ReadAll(Resources::Root() / "server/ads/campaigns" / picture);
        // A failed ASSERT leaves only this helper, not the calling test, which would go on without
        // a stored ad.
        ASSERT_TRUE(bytes);
        HouseAdsManager::Existing()->adsCaching()->CacheAd(request, response, *bytes, "");
        // The result is dropped because the call is made for its effect on the cache: it promotes
        // the ad that CacheAd has just stored, so it must come second.
        HouseAdsManager::Existing()->adsCaching()->GetCachedAd(request.placement);
    }
    void Advance(double seconds) {
        // Summing 1/60 drifts a little, and the tolerance keeps that from adding a frame: 0.1 s is
        // 6 frames and 1.2 s is 72.
        for (double t = 0; t < seconds - 1e-9; t += kFrame)
            app->Frame(kFrame);
    }
    // Every text under `root` within its box, as the real font draws it.
    void ExpectTextsFit(Node& root, const std::string& language) {
        // A std::function and not a plain auto lambda, since the lambda has to call itself by name
        // for the children. Inactive nodes are measured as well, as nothing here tests for them.
        std::function<void(Node&)> visit = [&](Node& n) {
            if (auto* text = n.GetComponent<Text>(); text && !text->text.empty()) {
                const Rect box = n.WorldRect();
                // Half a unit is allowed for rounding, so a box 200 wide accepts a text of 200.5
                // but not one of 201.
                EXPECT_LE(text->preferredWidth(), n.rect().sizeDelta.x + 0.5f)
                    << language << " " << n.name() << ": " << text->text;
                EXPECT_LE(text->preferredHeight(), n.rect().sizeDelta.y + 0.5f)
                    << language << " " << n.name() << ": " << text->text;
                (void)box;
            }
            for (auto& child : n.children())
                visit(*child);
        };
        visit(root);
    }

    test::TempDir dir;
    std::unique_ptr<SdlApp> app;
    // Points into the world of the current app, so a pointer kept from before a call to Start must
    // not be used after it.
    Node* canvas = nullptr;
};

TEST_F(HouseAdsScreens, ConsentDialog) {
    ConsentPanel::Open();
    Advance(0.1);
    EXPECT_TRUE(test::MatchesReference(*app, "house_ads_consent"));
}

TEST_F(HouseAdsScreens, MenuBanner) {
    // The ad has to be in the cache before the view is created, because the server address leads
    // nowhere and no picture can arrive later.
    Store(Placement::MAIN_MENU_BANNER, 1, "lantern_letters_banner.png");
    HouseAdsViews::CreateBanner(*canvas, Placement::MAIN_MENU_BANNER);
    Advance(0.1);
    // Looked up by path first, so that a banner that was never created fails with a clear message
    // and not as a difference between pictures.
    ASSERT_TRUE(app->world().Find("Menu/UI_HouseAdBanner"));
    EXPECT_TRUE(test::MatchesReference(*app, "house_ads_banner"));
}

TEST_F(HouseAdsScreens, StartInterstitial) {
    Store(Placement::FULL_SCREEN_START, 2, "lantern_letters_portrait.png");
    HouseAdsViews::CreateStartInterstitial(*canvas);
    // 72 frames against the banner's 6, so the picture shows the interstitial well after it was
    // opened.
    Advance(1.2);
    ASSERT_TRUE(app->world().Find("Menu/UI_HouseAdInterstitial"));
    EXPECT_TRUE(test::MatchesReference(*app, "house_ads_interstitial"));
}

TEST_F(HouseAdsScreens, TextsFitTheirBoxesInEveryLanguage) {
    std::vector<std::string> languages;
    // The languages come from the string tables on disk, one .ini file each, with the file's stem
    // as the code: "de.ini" gives "de".
    for (const auto& f : fs::directory_iterator(Resources::Root() / "Strings"))
        if (f.path().extension() == ".ini")
            languages.push_back(f.path().stem().string());
    // Also keeps the loop below from passing on an empty folder. A new language means changing
    // this number.
    ASSERT_EQ(languages.size(), 17u);
    for (const auto& language : languages) {
        // A new app for each language, so no text made in the previous one is left to be measured.
        Start(language);
        Store(Placement::MAIN_MENU_BANNER, 1, "pebble_paths_banner.png");
        Store(Placement::FULL_SCREEN_START, 2, "pebble_paths_portrait.png");
        ConsentPanel::Open();
        HouseAdsViews::CreateBanner(*canvas, Placement::MAIN_MENU_BANNER);
        HouseAdsViews::CreateStartInterstitial(*canvas);
        ConsentPanel::CreateOptionsButton(*canvas, {0.5f, 0.5f}, {0, 0});
        Advance(1.2);
        ASSERT_TRUE(app->world().Find("UI_ConsentPanel")) << language;
        ASSERT_TRUE(app->world().Find("Menu/UI_HouseAdBanner/Label")) << language;
        // ExpectTextsFit passes over empty texts, so a label that lost its string would go
        // unnoticed without this check.
        EXPECT_FALSE(
            app->world().Find("Menu/UI_HouseAdBanner/Label")->GetComponent<Text>()->text.empty());
        // The measurements are the real font's.
        EXPECT_GT(app->world()
                      .Find("UI_ConsentPanel/Dialog/Body")
                      ->GetComponent<Text>()
                      ->preferredWidth(),
                  300);
        // Both roots are walked because the views do not share one parent: the consent panel is
        // found by a path of its own, the ads under Menu.
        ExpectTextsFit(app->world().persistentRoot(), language);
        ExpectTextsFit(app->world().sceneRoot(), language);
    }
}

}  // namespace
}  // namespace velmora
