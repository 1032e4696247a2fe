/*
 * Tests how a device language turns into one of the game's locales, and the locale table itself.
 * Codes the game supports map to themselves, some others to a neighbour's language and the rest to
 * English. The last test runs the same choice from a full device string, set through a
 * process-wide override that it clears at the end.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/platform/DeviceLanguage.h"
#include "game/localization/Locales.h"

namespace velmora {
namespace {

struct DeviceCase {
    const char* device;
    const char* locale;
};

TEST(DeviceLanguageMapping, NeighbourLanguagesAndEnglishForTheRest) {
    // Matching is exact and case-sensitive: "PL" counts as unknown and gets English, as does an
    // empty code.
    const DeviceCase cases[] = {
        {"uk", "ru"}, {"be", "ru"}, {"kk", "ru"}, {"uz", "ru"}, {"ky", "ru"}, {"tg", "ru"},
        {"tk", "ru"}, {"ca", "es"}, {"sr", "hr"}, {"bs", "hr"}, {"mo", "ro"}, {"fr", "en"},
        {"nl", "en"}, {"", "en"},   {"PL", "en"}, {"pl", "pl"}, {"tr", "tr"}, {"el", "el"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MapDeviceLanguage(c.device), c.locale) << "device language '" << c.device << "'";
}

TEST(DeviceLanguageMapping, EveryLocaleIsReachableAndEveryTargetExists) {
    for (const Locale& l : AllLocales()) {
        EXPECT_EQ(MapDeviceLanguage(l.code), l.code);
        // Compares addresses, not contents: the lookup has to return the entry of the shared table
        // itself.
        EXPECT_EQ(FindLocaleByCode(l.code), &l);
    }
    // A mapping to a code with no locale would give null here, so adding a neighbour means adding
    // it to this list too.
    for (const char* device : {"be", "tg", "kk", "tk", "sr", "uz", "bs", "ky", "ca", "uk", "mo"})
        EXPECT_NE(FindLocaleByCode(MapDeviceLanguage(device)), nullptr) << device;
}

TEST(Locales, SeventeenWithDisplayNamesOfNameAndCode) {
    ASSERT_EQ(AllLocales().size(), 17u);
    // Seventeen entries and a set equal to seventeen codes together rule out a repeated code.
    std::set<std::string_view> codes;
    for (const Locale& l : AllLocales()) {
        codes.insert(l.code);
        EXPECT_EQ(l.displayName, std::string(l.englishName) + " (" + std::string(l.code) + ")");
        // FindLocale accepts either form, the display name or the bare code.
        EXPECT_EQ(FindLocale(l.displayName), &l);
        EXPECT_EQ(FindLocale(l.code), &l);
    }
    EXPECT_EQ(codes,
              (std::set<std::string_view>{"bg", "cs", "da", "de", "el", "en", "es", "fi", "hr",
                                          "hu", "it", "pl", "pt", "ro", "ru", "sk", "tr"}));
    EXPECT_EQ(FindLocaleByCode("pl")->displayName, "Polish (pl)");
    EXPECT_EQ(FindLocaleByCode("el")->displayName, "Greek (el)");
    EXPECT_EQ(FindLocale("French (fr)"), nullptr);
    EXPECT_EQ(FindLocale("polish (pl)"), nullptr);
}

TEST(GameLocalizationSelector, StartupLocaleFollowsTheDeviceLanguage) {
    // The territory, encoding or modifier is cut off before mapping: "uk_UA.UTF-8" becomes "uk"
    // and then "ru". "C" names no supported language and gives English.
    const std::pair<const char*, const char*> cases[] = {
        {"uk_UA.UTF-8", "ru"}, {"ca_ES", "es"}, {"sr@latin", "hr"},
        {"fr_FR", "en"},       {"C", "en"},     {"de_AT", "de"},
    };
    for (const auto& [device, code] : cases) {
        SetDeviceLanguageOverride(device);
        EXPECT_EQ(GameLocalizationSelector::GetStartupLocale().code, code) << device;
    }
    SetDeviceLanguageOverride(std::nullopt);
}

}  // namespace
}  // namespace velmora
