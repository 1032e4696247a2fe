/*
 * Works out a two-letter language code from an override or, without one, from the locale variables
 * of the environment. Either source passes through LanguageOf, which yields "" for anything but
 * two ASCII letters.
 */
#include "engine/platform/DeviceLanguage.h"

#include <cstdlib>
#include <string_view>

namespace velmora {
namespace {

std::optional<std::string>& Override() {
    static std::optional<std::string> value;
    return value;
}

// "pl_PL.UTF-8", "pl:en" (LANGUAGE is a list), "sr@latin" -> the language part.
std::string LanguageOf(std::string_view locale) {
    std::string_view lang = locale.substr(0, locale.find_first_of("_.@:-"));
    if (lang.size() != 2)
        return "";  // also "C" and "POSIX"
    std::string code;
    for (char c : lang) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c < 'a' || c > 'z')
            return "";
        code += c;
    }
    return code;
}

}  // namespace

std::string DeviceLanguageCode() {
    if (Override())
        return LanguageOf(*Override());
    // The first variable that is set and not empty decides, even when it names no language:
    // LC_ALL=C with LANG=pl_PL gives "", not "pl".
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return LanguageOf(value);
    }
    return "";
}

void SetDeviceLanguageOverride(std::optional<std::string> language) {
    Override() = std::move(language);
}

}  // namespace velmora
