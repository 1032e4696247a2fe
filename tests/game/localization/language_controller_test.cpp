/*
 * Tests the string tables and the LanguageController that reads them. Most cases build a
 * controller from two tiny in-memory sources, so every expected text can be read off in this file;
 * the ShippedStrings cases load the real resources and check that they are complete. Lookups run
 * from the chosen language to English to the key itself, and the marker characters # and ^ are
 * expanded only by the lookups made for them. The current controller is process-wide state, so the
 * test that starts one resets it before and after.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/formats/Ini.h"
#include "engine/platform/DeviceLanguage.h"
#include "game/localization/LanguageController.h"

namespace velmora {
namespace {

// The gaps are deliberate. only_english exists in "en" alone, to force the fallback, and "hr" has
// nothing but a suffix. The texts with # and ^ let one table cover all four marker lookups.
StringTable SmallTable() {
    return StringTable::FromTexts({
        {"en",
         "greeting = Hello\nonly_english = English text\nlines = one#two\n"
         "spaced = money^\nboth = a#b^c\ncurrency_suffix = $\n"},
        {"pl",
         "greeting = Cześć\nlines = jeden#dwa\nspaced = pieniądze^\nboth = x^#y\n"
         "currency_suffix = zł\n"},
        {"hr", "currency_suffix = kn\n"},
    });
}

// World 3 has a world name and two cities, while world 4 has a city but no world_name, so a
// missing entry can be told apart from a missing section.
IniFile SmallNames() {
    return IniFile::Parse(
        "[world_3]\nworld_name = Misty#Harbour\nname_0 = Saltbay\nname_1 = Anchor#Point\n"
        "[world_4]\nname_0 = Elsewhere\n",
        "city_names");
}

TEST(StringTable, FallsBackToEnglishThenToTheKeyWarningOncePerKey) {
    StringTable table = SmallTable();
    LogCapture log;
    EXPECT_EQ(table.Get("pl", "greeting"), "Cześć");
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);

    // Six lookups miss the Polish table here but may log only two warnings, one for each key.
    // Repeating them shows that the table remembers what it has already reported.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(table.Get("pl", "only_english"), "English text");
        EXPECT_EQ(table.Get("pl", "no_such_key"), "no_such_key");
    }
    EXPECT_EQ(log.Count("only_english"), 1);
    EXPECT_EQ(log.Count("no_such_key"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);

    // A language with no table at all reads English.
    EXPECT_EQ(table.Get("de", "greeting"), "Hello");
    // Find looks in the named language only, so it gives null where Get has just answered "Hello".
    // Callers that must notice a gap need Find.
    EXPECT_EQ(table.Find("de", "greeting"), nullptr);
    EXPECT_EQ(table.Find("xx", "greeting"), nullptr);
}

TEST(LanguageController, MarkerLookupsExpandOnlyWhatTheyAreNamedAfter) {
    LanguageController lc("pl", SmallTable(), SmallNames());
    EXPECT_EQ(lc.Language(), "pl");
    EXPECT_EQ(lc.DisplayName(), "Polish (pl)");

    struct Case {
        const char* key;
        std::string plain, newLines, spaces, both;
    };
    // Take "both", stored as x^#y. Expanding only # gives x^, a line break and y; expanding only ^
    // gives "x #y"; expanding both gives "x ", a line break and y. The last two rows show that an
    // English fallback and a bare key come through each lookup unharmed.
    const Case cases[] = {
        {"spaced", "pieniądze^", "pieniądze^", "pieniądze ", "pieniądze "},
        {"lines", "jeden#dwa", "jeden\ndwa", "jeden#dwa", "jeden\ndwa"},
        {"both", "x^#y", "x^\ny", "x #y", "x \ny"},
        {"only_english", "English text", "English text", "English text", "English text"},
        {"missing", "missing", "missing", "missing", "missing"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lc.GetString(c.key), c.plain) << c.key;
        EXPECT_EQ(lc.GetStringWithNewLines(c.key), c.newLines) << c.key;
        EXPECT_EQ(lc.GetStringWithSpaces(c.key), c.spaces) << c.key;
        EXPECT_EQ(lc.GetStringWithNewLinesAndSpaces(c.key), c.both) << c.key;
    }
}

TEST(LanguageController, CityAndWorldNames) {
    LanguageController lc("en", SmallTable(), SmallNames());
    EXPECT_EQ(lc.GetCityName(3, 0), "Saltbay");
    // City and world names have their # turned into a line break without the caller asking for it.
    EXPECT_EQ(lc.GetCityName(3, 1), "Anchor\nPoint");
    EXPECT_EQ(lc.GetWorldName(3), "Misty\nHarbour");
    // A missing name comes back empty, unlike a missing string, which comes back as its key. The
    // three cases are an index past the last city, an unknown world, and a world without
    // world_name.
    EXPECT_EQ(lc.GetCityName(3, 2), "");
    EXPECT_EQ(lc.GetCityName(9, 0), "");
    EXPECT_EQ(lc.GetWorldName(4), "");
}

TEST(LanguageController, CroatianMoneySuffixIsTheEuroSign) {
    LanguageController hr("hr", SmallTable(), {});
    // The Croatian table says "kn", yet MoneySuffix gives the euro sign. The plain lookup below
    // still returns the table's text, so code that shows money has to go through MoneySuffix.
    // Polish takes its suffix from the table.
    EXPECT_EQ(hr.MoneySuffix(), "€");
    EXPECT_EQ(hr.GetStringWithNewLinesAndSpaces("currency_suffix"), "kn");
    LanguageController pl("pl", SmallTable(), {});
    EXPECT_EQ(pl.MoneySuffix(), "zł");
}

TEST(LanguageController, UnknownCodeRunsInEnglish) {
    LogCapture log;
    LanguageController lc("fr", SmallTable(), {});
    EXPECT_EQ(lc.Language(), "en");
    EXPECT_EQ(lc.GetString("greeting"), "Hello");
    // The one warning is for the unknown code. The controller has already switched to "en", where
    // greeting exists, so the lookup adds none.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST(LanguageController, FirstStartedIsTheInstance) {
    LanguageController::ResetForTests();
    // The rest of the test means nothing if a controller left by an earlier test is still current,
    // hence the ASSERT.
    ASSERT_EQ(LanguageController::Current(), nullptr);
    {
        LanguageController first("pl", SmallTable(), {});
        LanguageController second("en", SmallTable(), {});
        // Both are started, and the second Start must not displace the first.
        first.Start();
        second.Start();
        EXPECT_EQ(&LanguageController::Instance(), &first);
    }
    // Leaving the block destroyed both controllers. The current pointer has to be cleared with
    // them, or it would point at a dead object.
    EXPECT_EQ(LanguageController::Current(), nullptr);

    // Asked for before any started: one is made for the device language.
    SetDeviceLanguageOverride("uk_UA");
    // The override is reduced to the language "uk", which maps to the Russian locale, so Instance
    // builds its controller with "ru".
    EXPECT_EQ(LanguageController::Instance().Language(), "ru");
    EXPECT_EQ(&LanguageController::Instance(), LanguageController::Current());
    // The instance made on demand and the device override both outlive this test unless they are
    // undone here.
    LanguageController::ResetForTests();
    SetDeviceLanguageOverride(std::nullopt);
}

// The shipped tables: every key the game looks up exists in every language, so
// no player ever sees an English fallback or a bare key there.
TEST(ShippedStrings, EveryLanguageHasEveryKeyTheGameLooksUp) {
    // Created before LoadAll so that warnings logged while the tables load are counted too.
    LogCapture log;
    StringTable table = StringTable::LoadAll();
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    const char* keys[] = {"gameroom_your_move_panel",
                          "gameroom_choose_letter",
                          "prize_panel_hint",
                          "gameroom_buy_vowel",
                          "gameroom_solve_panel",
                          "singleplayer_you",
                          "player_index",
                          "currency_suffix",
                          "world_text",
                          "StoryModeWorldInfoPanelCaption",
                          "gameroom_button_vowel",
                          "gameroom_button_spin",
                          "gameroom_button_solve",
                          "gameroom_button_pass",
                          "gameroom_no_vowels",
                          "gameroom_no_consonants",
                          "gameroom_pass_device",
                          "gameroom_button_ready",
                          "summary_you_solved",
                          "summary_player_solved",
                          "summary_next_level",
                          "summary_play_again",
                          "wheel_field_bankrupt",
                          "wheel_field_lose_turn",
                          "wheel_field_hint",
                          "gameroom_vowel_once",
                          "gameroom_vowel_money",
                          "gameroom_spin_once",
                          "gameroom_wheel_cue",
                          "serverURL"};
    for (const Locale& l : AllLocales()) {
        for (const char* key : keys) {
            // Find, not Get: Get would fill a gap with English text or the key and hide exactly
            // what this test looks for.
            const std::string* text = table.Find(l.code, key);
            // ASSERT because the next check dereferences the pointer. It ends the test at the
            // first missing key.
            ASSERT_NE(text, nullptr) << l.code << " " << key;
            EXPECT_FALSE(text->empty()) << l.code << " " << key;
        }
        EXPECT_EQ(*table.Find(l.code, "serverURL"), "http://127.0.0.1:8765/");
        // The hint word follows the amount directly ("+1 hint").
        EXPECT_TRUE(table.Find(l.code, "prize_panel_hint")->starts_with("\u00A0")) << l.code;
        // The name or amount goes where the text says.
        for (const char* key : {"summary_player_solved", "gameroom_vowel_money"})
            EXPECT_NE(table.Find(l.code, key)->find("{0}"), std::string::npos) << l.code << key;
    }
    EXPECT_EQ(*table.Find("pl", "currency_suffix"), "zł");
}

TEST(ShippedStrings, NamesFileHasTwentyNineWorlds) {
    // The string table is empty because only the names resource matters here. Worlds count from 1
    // and cities from 0, and the empty answer for world 30 fixes the upper end.
    LanguageController lc("en", {}, IniFile::FromResource(LanguageController::kCityNamesResource));
    for (int w = 1; w <= 29; ++w) {
        EXPECT_FALSE(lc.GetWorldName(w).empty()) << w;
        EXPECT_FALSE(lc.GetCityName(w, 0).empty()) << w;
    }
    EXPECT_EQ(lc.GetWorldName(30), "");
}

}  // namespace
}  // namespace velmora
