#pragma once

#include <span>
#include <string>
#include <string_view>

namespace velmora {

// One language the game ships in. The code names files and is what the game
// compares; the display name ("Polish (pl)") is what the alphabets and keyboard
// tables are keyed by.
struct Locale {
    std::string_view code;
    std::string_view englishName;
    std::string_view displayName;
};

// The 17 languages of the game, ordered by code. English is always present: it is
// the fallback for everything else.
std::span<const Locale> AllLocales();
const Locale& EnglishLocale();
const Locale* FindLocaleByCode(std::string_view code);
const Locale* FindLocaleByDisplayName(std::string_view displayName);
// Either form; what tools and tables accept.
const Locale* FindLocale(std::string_view codeOrDisplayName);
// Position in AllLocales(), or -1.
int LocaleIndex(std::string_view code);

// The device's two-letter language code to the code of the locale we run in:
// languages we have no table for go to a close neighbour the player most likely
// reads (Ukrainian to Russian, Catalan to Spanish, ...), the rest to English.
std::string_view MapDeviceLanguage(std::string_view deviceLanguageCode);

// Chooses the run's locale once at start-up from the device language.
class GameLocalizationSelector {
  public:
    static const Locale& GetStartupLocale();
};

}  // namespace velmora
