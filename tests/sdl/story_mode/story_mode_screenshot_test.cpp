// The screens around the game room drawn off screen: the loading screen, the maps of
// worlds 1, 12 and 29 at several points of the story, the curtain that opens a world
// and a mini-boss sign with its city, and the multiplayer page. Compared with references
// (scripts/update_screenshots.sh story_mode redraws them).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/Random.h"
#include "engine/formats/Ini.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "engine/platform/DeviceLanguage.h"
#include "engine/platform/NetworkReachability.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "game/ads/DesktopConsentHost.h"
#include "game/game_room_scene/GameRoomScene.h"
#include "game/house_ads/HouseAdsManager.h"
#include "game/localization/LanguageController.h"
#include "game/localization/Locales.h"
#include "game/localization/StringTable.h"
#include "game/menus/MenuWidgets.h"
#include "game/player_state/UserPreferences.h"
#include "game/scenes/GameScenes.h"
#include "game/social/GameServicesPlugin.h"
#include "sdl/SdlTestUtil.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class StoryModeScreens : public ::testing::Test {
  protected:
    void Open(const char* language) {
        PersistentData::SetPath(dir.path());
        Settings::Reload();
        // Consent was answered in an earlier run; the dialog has its own pictures.
        Settings::SetInt(DesktopConsentHost::kAnswerKey, DesktopConsentHost::Accepted);
        LanguageController::ResetForTests();
        SetDeviceLanguageOverride(language);
        SetNetworkState(std::make_shared<FixedNetworkState>(NetworkReachability::NotReachable));
        QuilloryAdsManager::HouseAdsSettings::SetServerUrlOverride(
            std::string("http://127.0.0.1:9/ads/"));
        app = test::OffscreenApp(360, 640);
        ASSERT_TRUE(app->ok());
        Random::Seed(3, 4);
        GameScenes::RegisterAll(app->world());
        GameScenes::EnsureServices();
    }
    void TearDown() override {
        app.reset();
        SetNetworkState(nullptr);
        QuilloryAdsManager::HouseAdsSettings::SetServerUrlOverride(std::nullopt);
        ConsentHosts::Set(nullptr);
        SetDeviceLanguageOverride(std::nullopt);
    }
    PlayerData& Record() { return UserPreferences::Instance()->playerData; }
    void Advance(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kFrame)
            app->Frame(kFrame);
    }
    // The map for a progress, scrolled to `position` (0 bottom, 1 top), once the
    // curtain and the caption are gone.
    void ShowMap(int world, int level, int transition, float position) {
        Record().currentWorld = world;
        Record().currentLevel = level;
        Record().currentLevelTransition = transition;
        Record().lastVisitedWorldId = world;
        Record().worldIdOfLastShownBadge = world;
        Record().storyModeMapNormalizedPosition = position;
        ASSERT_TRUE(app->world().LoadScene("MainMenu"));
        Advance(level == 0 ? 2.2 : 0.5);
    }
    void ExpectEverythingDrawn(const char* moment) {
        EXPECT_EQ(app->renderer().stats().placeholders, 0u) << moment << ": a picture is missing";
    }

    test::TempDir dir;
    std::unique_ptr<SdlApp> app;
};

TEST_F(StoryModeScreens, TheLoadingScreen) {
    Open("en");
    ASSERT_TRUE(app->world().LoadScene("LoadingScene"));
    Advance(0.1);
    ExpectEverythingDrawn("loading");
    EXPECT_TRUE(test::MatchesReference(*app, "loading_screen"));
}

TEST_F(StoryModeScreens, TheMapsOfThreeWorlds) {
    Open("en");
    struct Shot {
        int world, level, transition;
        float position;
        const char* name;
    } shots[] = {
        {1, 0, 0, 0, "map_world_1_first_level"},   {1, 13, 1, 0.36f, "map_world_1_mini_boss"},
        {12, 7, 0, 0.15f, "map_world_12_level_8"}, {12, 20, 0, 0.8f, "map_world_12_level_21"},
        {29, 24, 3, 1, "map_world_29_boss"},
    };
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name);
        ShowMap(s.world, s.level, s.transition, s.position);
        ExpectEverythingDrawn(s.name);
        EXPECT_TRUE(test::MatchesReference(*app, s.name));
    }
}

TEST_F(StoryModeScreens, TheCurtainThatOpensAWorld) {
    Open("pl");
    Record().currentWorld = 12;
    Record().currentLevel = 0;
    ASSERT_TRUE(app->world().LoadScene("MainMenu"));
    Advance(0.25 + 0.35);
    ExpectEverythingDrawn("curtain");
    EXPECT_TRUE(test::MatchesReference(*app, "world_opening_curtain"));
}

TEST_F(StoryModeScreens, AMiniBossSignWithItsCity) {
    Open("pl");
    ShowMap(1, 13, 2, 0.36f);  // the sign clear of the player's strip
    ExpectEverythingDrawn("sign");
    EXPECT_TRUE(test::MatchesReference(*app, "map_mini_boss_sign_pl"));
}

// The overlay with the player's strip between its corner buttons: a long nick with
// accents and a large amount, each inside its box, and the strip clear of both buttons.
TEST_F(StoryModeScreens, TheOverlayWithThePlayersFaceNickAndMoney) {
    Open("pl");
    Record().playerName = "GRZEGORZ BRZĘCZY";  // as long as a nick may be
    Record().money = 12345678;
    Record().playerGender = GENDER::FEMALE;
    Record().playerAvatar = 4;
    ShowMap(3, 6, 0, 0.2f);
    ExpectEverythingDrawn("overlay");
    const std::string strip = "MainMenu/Overlay/UI_ProfileView";
    Node* view = app->world().Find(strip);
    ASSERT_NE(view, nullptr);
    for (const char* part : {"/Name", "/Money"}) {
        Text* text = app->world().Find(strip + part)->GetComponent<Text>();
        EXPECT_TRUE(MenuWidgets::TextFits(*text)) << text->text;
        EXPECT_GE(text->fontSize, 18) << text->text;
    }
    EXPECT_EQ(app->world().Find(strip + "/Name")->GetComponent<Text>()->text, "GRZEGORZ BRZĘCZY");
    const Rect r = view->WorldRect();
    for (const char* button :
         {"MainMenu/Overlay/OptionsButton", "MainMenu/Overlay/RankingButton"}) {
        const Rect b = app->world().Find(button)->WorldRect();
        const float gap = std::max(b.x - (r.x + r.width), r.x - (b.x + b.width));
        EXPECT_GE(gap, 8) << button << " and the strip touch";
    }
    EXPECT_GE(r.x, 0);
    EXPECT_LE(r.x + r.width, 720);
    EXPECT_TRUE(test::MatchesReference(*app, "map_overlay_profile_pl"));
}

// The multiplayer page slid in over the map, under the overlay's buttons and toggles,
// in English and in German (long words).
TEST_F(StoryModeScreens, TheMultiplayerPage) {
    for (const char* language : {"en", "de"}) {
        SCOPED_TRACE(language);
        app.reset();
        Open(language);
        ShowMap(1, 3, 0, 0.2f);
        Node* toggle = app->world().Find("MainMenu/Overlay/PageToggle/MultiplayerButton");
        ASSERT_NE(toggle, nullptr);
        const Vec2 at = toggle->WorldCenter();
        EventSystem::Current()->PointerDown(at);
        app->Frame(kFrame);
        EventSystem::Current()->PointerUp(at);
        Advance(0.7);
        ExpectEverythingDrawn("multiplayer page");
        EXPECT_TRUE(test::MatchesReference(*app, std::string("multiplayer_page_") + language));
    }
}

// Every text of these screens, in every language, fits the box it is drawn in.
TEST_F(StoryModeScreens, EveryTextFitsItsBoxInEveryLanguage) {
    Open("en");
    const TextMeasurer& measure = TextMeasurer::Current();
    struct Box {
        std::string key, suffix;
        float fontSize;
        bool bold;
        Vec2 size;
    } boxes[] = {
        {"menu_story_mode", "", 28, true, {270, 56}},
        {"menu_multiplayer", "", 28, true, {270, 56}},
        {"multiplayer_hot_seat", "", 40, true, {456, 108}},
        {"multiplayer_fast_game", "", 40, true, {456, 108}},
        {"multiplayer_friends", "", 40, true, {456, 108}},
        {"multiplayer_offline_hint", "", 30, false, {640, 96}},
        {"multiplayer_online_hint", "", 30, false, {640, 96}},
        {"leave_level_title", "", 40, true, {540, 70}},
        {"leave_level_message", "", 28, false, {540, 140}},
        {"leave_level_ok", "", 32, true, {280, 80}},
        {"StoryModeWorldInfoPanelCaption", " 29", 40, true, {380, 64}},
        {"world_text", " 58", 52, true, {640, 70}},
    };
    for (const Locale& locale : AllLocales()) {
        LanguageController language(locale.code, StringTable::LoadAll(),
                                    IniFile::FromResource(LanguageController::kCityNamesResource));
        for (const Box& b : boxes) {
            const std::string text = language.GetStringWithNewLines(b.key) + b.suffix;
            const Vec2 size = measure.Measure(text, b.fontSize, b.bold);
            EXPECT_LE(size.x, b.size.x) << locale.code << " " << b.key << ": " << text;
            EXPECT_LE(size.y, b.size.y) << locale.code << " " << b.key << ": " << text;
        }
        if (std::string_view(locale.code) != "pl")
            continue;
        // Only Polish players read the world and city names.
        for (int world = 1; world <= 29; ++world) {
            const std::string name = language.GetWorldName(world);
            EXPECT_LE(measure.Measure(name, 44, true).x, 640) << name;
            for (int city = 0; city < 3; ++city) {
                const std::string c = language.GetCityName(world, city);
                const float box = Utf8Length(c) < 9 ? 200 - 52 : 270 - 52;
                EXPECT_LE(measure.Measure(c, 22, true).x, box) << c;
            }
        }
    }
}

}  // namespace
}  // namespace velmora
