// The menu panels drawn off screen with the real fonts and pictures: each panel in
// English and in a language of long words, the ranking in Russian too; and every
// text of every panel fitting its box in all 17 languages.
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>

#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "engine/platform/DeviceLanguage.h"
#include "engine/platform/LocalClock.h"
#include "engine/platform/NetworkReachability.h"
#include "engine/scene/Templates.h"
#include "engine/scene/World.h"
#include "game/localization/LanguageController.h"
#include "game/localization/Locales.h"
#include "game/menus/AvatarPicker.h"
#include "game/menus/MenuWidgets.h"
#include "game/menus/Menus.h"
#include "game/menus/NickCheck.h"
#include "game/menus/NickController.h"
#include "game/menus/Ranking.h"
#include "game/menus/RateApp.h"
#include "game/player_state/Globals.h"
#include "game/player_state/UserPreferences.h"
#include "game/server_client/HttpNetworkManager.h"
#include "game/server_client/ServerClientFixture.h"
#include "game/server_client/ServerClientSettings.h"
#include "sdl/SdlTestUtil.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Answers the ranking's two requests.
struct RankingServer : test::ScriptedServer {
    // The request with t equal to 7 gets the player's position, and anything else gets the list.
    // The handler owns its copy of the list, so the argument need not live on.
    explicit RankingServer(std::string list) {
        SetScript([list = std::move(list)](const test::SeenRequest& seen, httplib::Response& res) {
            res.set_content(seen.t == 7 ? R"({"pos":"4"})" : list, "application/json");
        });
    }
};

// Draws each menu panel on a backdrop with a fixed player, clock and network state, then checks
// three things: no picture missing, texts that fit, and a match with the reference. There is no
// SetUp, so a test calls Start itself before it touches app, prefs or screen. The tests loop over
// languages and call TearDown at the end of each pass, and the framework calls it once more after
// the test.
class MenuScreens : public ::testing::Test {
  protected:
    // The default address is a local port meant to give no answer, so a panel that asks the server
    // gets nothing. The ranking test passes its own server.
    void Start(const std::string& language, const std::string& serverUrl = "http://127.0.0.1:9/") {
        PersistentData::SetPath(dir.path());
        Settings::Reload();
        LanguageController::ResetForTests();
        SetDeviceLanguageOverride(language);
        SetNetworkState(std::make_shared<FixedNetworkState>());
        ServerClientSettings::SetServerUrlOverride(serverUrl);
        // The preferences below get the same fixed moment, so nothing that depends on the date
        // changes between runs or differs between the two clocks.
        LocalClock::SetSource([] { return LocalDateTime{2026, 3, 14, 15, 9, 26}; });
        app = test::OffscreenApp(360, 640);
        ASSERT_TRUE(app->ok());
        // The preferences are added under the persistent root and filled in before Globals and the
        // panels are created, so the panels find this player from their first frame.
        Node* utilities = app->world().persistentRoot().AddChild("Utilities");
        prefs = utilities->AddComponent<UserPreferences>(UserPreferences::Config{
            dir.path(), {}, [] { return LocalDateTime{2026, 3, 14, 15, 9, 26}; }});
        prefs->playerData.userId = "12345";
        prefs->playerData.playerName = "MARTA";
        // Seven digits, to try the money label with a long number.
        prefs->playerData.money = 1234567;
        prefs->playerData.playerGender = GENDER::FEMALE;
        prefs->playerData.playerAvatar = 3;
        Globals::Instance();
        // Has to come before a panel is opened, as panels such as the rate window are created from
        // these templates.
        Menus::RegisterTemplates();
        screen = test::ScreenCanvas(app->world(), "Screen");
        screen->AddComponent<GraphicRaycaster>();
        auto* backdrop = screen->AddComponent<Image>();
        backdrop->picture = "UI/Backdrop";
    }
    void TearDown() override {
        // May run twice in a row: resetting an empty pointer does nothing and the overrides are
        // simply cleared again. Between passes prefs and screen point into a destroyed app, until
        // the next Start sets them.
        app.reset();
        LanguageController::ResetForTests();
        SetDeviceLanguageOverride(std::nullopt);
        SetNetworkState(nullptr);
        ServerClientSettings::SetServerUrlOverride(std::nullopt);
        LocalClock::SetSource({});
    }
    void Advance(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kFrame) {
            app->Frame(kFrame);
            // The ranking's answers come over a real local connection, so each frame leaves the
            // network a moment of real time.
            if (HttpNetworkManager* m = HttpNetworkManager::Instance())
                m->WaitForNetwork(0.005);
        }
    }
    void ExpectEverythingDrawn(const std::string& what) {
        EXPECT_EQ(app->renderer().stats().placeholders, 0u) << what << ": a picture is missing";
    }
    // Every text shown fits its box at a readable size.
    void ExpectTextsFit(const std::string& what) {
        // Looks below screen only, so a panel opened elsewhere would not be measured.
        for (Text* text : screen->GetComponentsInChildren<Text>(false)) {
            if (text->text.empty())
                continue;
            EXPECT_TRUE(MenuWidgets::TextFits(*text)) << what << ": \"" << text->text << "\"";
            // A text can be made to fit by shrinking it, so the fit alone proves little; below 18
            // it counts as unreadable.
            EXPECT_GE(text->fontSize, 18) << what << ": \"" << text->text << "\" shrunk too far";
        }
    }

    test::TempDir dir;
    std::unique_ptr<SdlApp> app;
    UserPreferences* prefs = nullptr;
    Node* screen = nullptr;
};

// Builds the server's answer by hand as JSON. The names are inserted without escaping, so a new
// one must hold no quote or backslash.
std::string RankingList(bool cyrillic) {
    const char* latin[] = {"LENA",     "TOMASZ", "GRETA_77", "ALEKSANDER", "MARTA",
                           "JOHANNES", "PIA",    "ZOLTÁN",   "ÉVA B.",     "KRISTOFFER"};
    const char* russian[] = {"НАТАША",    "ВЛАДИМИР", "ОЛЕГ_77", "АЛЕКСАНДРА", "МАРТА",
                             "ЕКАТЕРИНА", "ИГОРЬ",    "ЮЛИЯ",    "ПЁТР К.",    "СВЕТЛАНА"};
    // Matched to the names by index, so names and genders must be changed together.
    const int genders[] = {2, 1, 1, 2, 2, 1, 2, 1, 2, 1};
    const int russianGenders[] = {2, 1, 1, 2, 2, 2, 1, 2, 1, 2};
    std::string list = R"({"scores":[)";
    for (int i = 0; i < 10; ++i) {
        if (i)
            list += ",";
        // The scores fall with the place by whole-number division: 9876543, 4938271 and so on down
        // to 987654. The avatars step by 5 modulo 12 (0, 5, 10, 3, 8 and on), which gives the ten
        // rows ten different pictures.
        list += R"({"name":")" + std::string(cyrillic ? russian[i] : latin[i]) + R"(","score":)" +
                std::to_string(9876543 / (i + 1)) + R"(,"gender":)" +
                std::to_string(cyrillic ? russianGenders[i] : genders[i]) + R"(,"avatar":)" +
                std::to_string((i * 5) % 12) + "}";
    }
    return list + "]}";
}

// The language the app starts in, and the ending of the reference's name.
struct Shot {
    const char* language;
    const char* suffix;
};

TEST_F(MenuScreens, NickPanel) {
    for (Shot s : {Shot{"en", "en"}, Shot{"de", "de"}}) {
        SCOPED_TRACE(s.language);
        Start(s.language);
        NickController* nick = Menus::ShowNickPanel(*screen, true, {});
        Advance(0.5);
        // The server's refusal is handed straight to the panel, so the alert for a taken nick is
        // in the picture without any request.
        nick->OnRegisterResponse(REGISTER_RESPONSE::NICKNAME_TAKEN);
        Advance(0.4);
        ExpectEverythingDrawn("nick");
        ExpectTextsFit("nick");
        EXPECT_TRUE(test::MatchesReference(*app, std::string("menus_nick_") + s.suffix));
        TearDown();
    }
}

TEST_F(MenuScreens, AvatarPicker) {
    for (Shot s : {Shot{"en", "en"}, Shot{"hu", "hu"}}) {
        SCOPED_TRACE(s.language);
        Start(s.language);
        UIPickAvatarPanel* picker = Menus::OpenAvatarPicker(*screen);
        Advance(0.8);
        // The picker needs some frames before it is ready, and a picture taken earlier would show
        // it half built.
        ASSERT_TRUE(picker->Ready());
        ExpectEverythingDrawn("avatar");
        ExpectTextsFit("avatar");
        EXPECT_TRUE(test::MatchesReference(*app, std::string("menus_avatar_") + s.suffix));
        TearDown();
    }
}

TEST_F(MenuScreens, Ranking) {
    for (Shot s : {Shot{"en", "en"}, Shot{"de", "de"}, Shot{"ru", "ru"}}) {
        SCOPED_TRACE(s.language);
        // Made before Start, which needs its address, and destroyed at the end of the pass, after
        // TearDown has already removed the app that talks to it.
        RankingServer server(RankingList(std::string(s.language) == "ru"));
        Start(s.language, server.BaseUrl());
        UI_Ranking* ranking = Menus::OpenRanking(*screen);
        // One frame at a time, up to 300 or 5 s of simulated time, stopping at the first frame
        // with rows. The 0.6 s further down then lets the panel settle.
        for (int i = 0; i < 300 && !ranking->RowsShown(); ++i)
            Advance(kFrame);
        ASSERT_TRUE(ranking->RowsShown());
        Advance(0.6);
        ExpectEverythingDrawn("ranking");
        ExpectTextsFit("ranking");
        EXPECT_TRUE(test::MatchesReference(*app, std::string("menus_ranking_") + s.suffix));
        TearDown();
    }
}

TEST_F(MenuScreens, Options) {
    for (Shot s : {Shot{"en", "en"}, Shot{"de", "de"}}) {
        SCOPED_TRACE(s.language);
        Start(s.language);
        // Changed before the panel opens, so that it is built with the music switched off.
        prefs->playerData.music = false;
        Menus::OpenOptions(*screen);
        Advance(0.8);
        ExpectEverythingDrawn("options");
        ExpectTextsFit("options");
        EXPECT_TRUE(test::MatchesReference(*app, std::string("menus_options_") + s.suffix));
        TearDown();
    }
}

TEST_F(MenuScreens, RateAppPanelAndProfileStrip) {
    for (Shot s : {Shot{"en", "en"}, Shot{"hu", "hu"}}) {
        SCOPED_TRACE(s.language);
        Start(s.language);
        // The strip and the rate panel share one screen, and so one reference covers both.
        Menus::AddProfileView(*screen);
        Templates::Create(UIRateAppPanel::kTemplate, *screen);
        Advance(0.5);
        ExpectEverythingDrawn("rate");
        ExpectTextsFit("rate");
        EXPECT_TRUE(test::MatchesReference(*app, std::string("menus_rate_") + s.suffix));
        TearDown();
    }
}

TEST_F(MenuScreens, EveryTextFitsItsBoxInEveryLanguage) {
    // Takes the game's own table of locales, so a language added there is measured without a
    // change here.
    for (const Locale& locale : AllLocales()) {
        SCOPED_TRACE(std::string(locale.code));
        Start(std::string(locale.code));
        // All the panels are opened on top of one another. That would spoil a picture, but only
        // the texts are measured here, and one walk over screen covers them all.
        Menus::OpenOptions(*screen);
        Menus::OpenAvatarPicker(*screen);
        NickController* nick = Menus::ShowNickPanel(*screen, true, {});
        Templates::Create(UIRateAppPanel::kTemplate, *screen);
        Menus::AddProfileView(*screen);
        Advance(0.1);
        ExpectTextsFit(std::string(locale.code));
        // The nick panel's messages, each in the alert's box.
        Node* rule = nick->node()->Find("Card/RuleAlert/Text");
        // The alert's text is found by its path in the panel, so renaming one of those nodes stops
        // the test here.
        ASSERT_NE(rule, nullptr);
        Text* text = rule->GetComponent<Text>();
        for (const char* key : {"nick_bad_words", "nick_taken", "nick_rule_too_long",
                                "nick_rule_spaces", "nick_rule_characters", "nick_rule_scripts"}) {
            text->text = MenuWidgets::Tr(key);
            // The size 28 is passed again for each message, so one that had to shrink does not
            // leave its smaller size to the next. The two checks below then judge the size this
            // message ended with.
            MenuWidgets::FitText(*text, 28);
            EXPECT_TRUE(MenuWidgets::TextFits(*text)) << key;
            EXPECT_GE(text->fontSize, 18) << key << ": " << text->text;
        }
        TearDown();
    }
}

}  // namespace
}  // namespace velmora
