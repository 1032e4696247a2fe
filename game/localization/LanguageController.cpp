/*
 * Holds the language of the run and answers text lookups from the string tables and the city names
 * file. The constructor settles on a locale and its index, and that index picks the language in
 * each table lookup. A static slot points at the current instance: Start fills it if it is empty,
 * Instance creates and starts a controller when nobody has, and the destructor empties it again.
 */
#include "game/localization/LanguageController.h"

#include <exception>

#include "engine/core/Log.h"

namespace velmora {
namespace {

// A plain pointer that owns nothing. Being local to the function, it is ready whenever the first
// caller asks, whatever the order of static initialization.
LanguageController*& CurrentSlot() {
    static LanguageController* current = nullptr;
    return current;
}

// Owns the controller that Instance() had to make itself.
std::unique_ptr<LanguageController>& FallbackHost() {
    static std::unique_ptr<LanguageController> host;
    return host;
}

// Works byte by byte. That is sound for UTF-8 text with '#' and '^', since an ASCII byte never
// occurs inside a multi-byte letter.
std::string ReplaceAll(std::string_view text, char from, char to) {
    std::string out(text);
    for (char& c : out)
        if (c == from)
            c = to;
    return out;
}

}  // namespace

std::string ExpandNewLines(std::string_view text) {
    return ReplaceAll(text, '#', '\n');
}
std::string ExpandSpaces(std::string_view text) {
    return ReplaceAll(text, '^', ' ');
}

LanguageController::LanguageController(std::string_view languageCode, StringTable table,
                                       IniFile cityNames)
    : table_(std::move(table)), cityNames_(std::move(cityNames)) {
    locale_ = FindLocaleByCode(languageCode);
    if (!locale_) {
        Log::Warning("LanguageController: no locale '" + std::string(languageCode) +
                     "', running in English");
        locale_ = &EnglishLocale();
    }
    // Code and index are taken from the locale finally chosen, so they agree after the fallback
    // too: an unknown "xx" gives "en" and index 5.
    language_ = std::string(locale_->code);
    languageIndex_ = LocaleIndex(language_);
}

LanguageController::~LanguageController() {
    // Destroying a controller that is not the instance must leave the slot alone.
    if (CurrentSlot() == this)
        CurrentSlot() = nullptr;
}

std::unique_ptr<LanguageController> LanguageController::CreateForDevice() {
    const Locale& locale = GameLocalizationSelector::GetStartupLocale();
    return std::make_unique<LanguageController>(locale.code, StringTable::LoadAll(),
                                                IniFile::FromResource(kCityNamesResource));
}

void LanguageController::Start() {
    if (!CurrentSlot())
        CurrentSlot() = this;
}

LanguageController& LanguageController::Instance() {
    // Start fills the slot because it was just found empty, so the dereference below has a target.
    if (!CurrentSlot()) {
        FallbackHost() = CreateForDevice();
        FallbackHost()->Start();
    }
    return *CurrentSlot();
}

LanguageController* LanguageController::Current() {
    return CurrentSlot();
}

void LanguageController::ResetForTests() {
    // The destructor also clears the slot, so the next Instance() reads the device language and
    // the tables again. An instance started by another owner is not touched.
    FallbackHost().reset();
}

const std::string& LanguageController::GetString(std::string_view key) const {
    return table_.Get(languageIndex_, key);
}

// Unlike GetString, the expanding variants turn an exception from the lookup into a debug line and
// an empty string.
std::string LanguageController::GetStringWithNewLines(std::string_view key) const {
    try {
        return ExpandNewLines(GetString(key));
    } catch (const std::exception&) {
        Log::Debug("Error occurred while geting localized string with new line characters");
        return {};
    }
}

std::string LanguageController::GetStringWithSpaces(std::string_view key) const {
    try {
        return ExpandSpaces(GetString(key));
    } catch (const std::exception&) {
        Log::Debug("Error occurred while geting localized string with space characters");
        return {};
    }
}

std::string LanguageController::GetStringWithNewLinesAndSpaces(std::string_view key) const {
    try {
        // The order of the two passes does not matter, as neither produces the other's mark:
        // "a#b^c" becomes a, line break, "b c".
        return ExpandSpaces(ExpandNewLines(GetString(key)));
    } catch (const std::exception&) {
        Log::Debug(
            "Error occurred while geting localized string with new line and space characters");
        return {};
    }
}

std::string LanguageController::GetCityName(int worldId, int cityId) const {
    // World 2, city 5 is read from section "world_2", key "name_5".
    return ExpandNewLines(
        cityNames_.GetString("world_" + std::to_string(worldId), "name_" + std::to_string(cityId)));
}

std::string LanguageController::GetWorldName(int worldId) const {
    return ExpandNewLines(cityNames_.GetString("world_" + std::to_string(worldId), "world_name"));
}

std::string LanguageController::MoneySuffix() const {
    if (DisplayName() == "Croatian (hr)")
        return "€";
    return GetStringWithNewLinesAndSpaces("currency_suffix");
}

}  // namespace velmora
