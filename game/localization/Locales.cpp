/*
 * Keeps the fixed list of game languages and chooses the one to start in. The finders scan the
 * list by code or display name and return pointers into it, which stay valid for the whole run. At
 * startup the device's language code is first mapped to a game language, and that code is then
 * looked up in the list.
 */
#include "game/localization/Locales.h"

#include <array>
#include <utility>

#include "engine/platform/DeviceLanguage.h"

namespace velmora {
namespace {

// The position here is what LocaleIndex returns and LanguageController hands to the string table,
// so reordering or inserting entries shifts the indices: "bg" is 0, "en" is 5.
constexpr std::array<Locale, 17> kLocales{{
    {"bg", "Bulgarian", "Bulgarian (bg)"},
    {"cs", "Czech", "Czech (cs)"},
    {"da", "Danish", "Danish (da)"},
    {"de", "German", "German (de)"},
    {"el", "Greek", "Greek (el)"},
    {"en", "English", "English (en)"},
    {"es", "Spanish", "Spanish (es)"},
    {"fi", "Finnish", "Finnish (fi)"},
    {"hr", "Croatian", "Croatian (hr)"},
    {"hu", "Hungarian", "Hungarian (hu)"},
    {"it", "Italian", "Italian (it)"},
    {"pl", "Polish", "Polish (pl)"},
    {"pt", "Portuguese", "Portuguese (pt)"},
    {"ro", "Romanian", "Romanian (ro)"},
    {"ru", "Russian", "Russian (ru)"},
    {"sk", "Slovak", "Slovak (sk)"},
    {"tr", "Turkish", "Turkish (tr)"},
}};

// Several device languages share one game language: "uk" and "kk" give "ru", "ca" gives "es".
// Languages that map to themselves need an entry too, since without its pair "pl" would fall
// through to English.
constexpr std::array<std::pair<std::string_view, std::string_view>, 28> kDeviceLanguages{{
    {"be", "ru"}, {"bg", "bg"}, {"tg", "ru"}, {"kk", "ru"}, {"tk", "ru"}, {"sk", "sk"},
    {"el", "el"}, {"en", "en"}, {"pl", "pl"}, {"sr", "hr"}, {"es", "es"}, {"cs", "cs"},
    {"it", "it"}, {"tr", "tr"}, {"hu", "hu"}, {"uz", "ru"}, {"bs", "hr"}, {"hr", "hr"},
    {"ky", "ru"}, {"da", "da"}, {"ca", "es"}, {"de", "de"}, {"fi", "fi"}, {"pt", "pt"},
    {"uk", "ru"}, {"mo", "ro"}, {"ro", "ro"}, {"ru", "ru"},
}};

}  // namespace

std::span<const Locale> AllLocales() {
    return kLocales;
}

// Dereferenced unchecked, so "en" must stay in the list.
const Locale& EnglishLocale() {
    return *FindLocaleByCode("en");
}

const Locale* FindLocaleByCode(std::string_view code) {
    for (const Locale& l : kLocales)
        if (l.code == code)
            return &l;
    return nullptr;
}

const Locale* FindLocaleByDisplayName(std::string_view displayName) {
    for (const Locale& l : kLocales)
        if (l.displayName == displayName)
            return &l;
    return nullptr;
}

// The order of the two searches cannot change the result, as no display name equals a code.
const Locale* FindLocale(std::string_view codeOrDisplayName) {
    if (const Locale* l = FindLocaleByDisplayName(codeOrDisplayName))
        return l;
    return FindLocaleByCode(codeOrDisplayName);
}

// Gives -1 for an unknown code.
int LocaleIndex(std::string_view code) {
    for (size_t i = 0; i < kLocales.size(); ++i)
        if (kLocales[i].code == code)
            return static_cast<int>(i);
    return -1;
}

// The whole code must match, case included: "PL" or "pl-PL" gives "en".
std::string_view MapDeviceLanguage(std::string_view deviceLanguageCode) {
    for (const auto& [device, locale] : kDeviceLanguages)
        if (device == deviceLanguageCode)
            return locale;
    return "en";
}

const Locale& GameLocalizationSelector::GetStartupLocale() {
    // Every mapped code has a locale; English covers anything else.
    const Locale* l = FindLocaleByCode(MapDeviceLanguage(DeviceLanguageCode()));
    return l ? *l : EnglishLocale();
}

}  // namespace velmora
