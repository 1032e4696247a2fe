/*
 * Reads numbered name lists from INI resources and hands names out in two ways. NamesManager walks
 * a per-language list with a counter kept in the settings, while AvatarNames loads its lists at
 * construction and draws at random, avoiding names in use. Both go through ReadNameList, and both
 * fall back to another resource when the language's own list comes back empty.
 */
#include "game/player_state/NamesManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/formats/Ini.h"
#include "engine/io/Resources.h"
#include "engine/io/Settings.h"
#include "game/localization/LanguageController.h"
#include "game/localization/TextCase.h"

namespace velmora {
namespace {

constexpr std::string_view kFallbackLanguage = "en";

// Uses the controller only if one is current, so names can be read before any language is set up.
std::string_view RunLanguage() {
    const LanguageController* lc = LanguageController::Current();
    return lc ? std::string_view(lc->Language()) : kFallbackLanguage;
}

std::string NamesResource(std::string_view languageCode) {
    return "Names/names_" + std::string(languageCode);
}

}  // namespace

StringsList ReadNameList(std::string_view resource, std::string_view section, bool upperCase,
                         std::string_view languageCode) {
    if (languageCode.empty())
        languageCode = RunLanguage();
    std::vector<std::string> names;
    if (!Resources::Exists(resource))
        return StringsList{};
    IniFile file = IniFile::FromResource(resource);
    // Numbering must start at 0 without gaps: with name_0, name_1 and name_3 present, only the
    // first two are read.
    for (int n = 0;; ++n) {
        std::string key = "name_" + std::to_string(n);
        if (!file.HasKey(section, key))
            break;
        std::string name = file.GetString(section, key);
        names.push_back(upperCase ? ToUpper(name, languageCode) : name);
    }
    return StringsList{std::move(names)};
}

const StringsList& LocalizedStringsList::Resolve() const {
    return Resolve(RunLanguage());
}

const StringsList& LocalizedStringsList::Resolve(std::string_view languageCode) const {
    // An empty cached list does not count as a hit, so a language that yielded nothing is read
    // again on the next call.
    if (cachedLanguage_ == languageCode && cached_.Count() > 0)
        return cached_;
    // The requested code is stored even when English names end up in the cache, so later calls for
    // that language reuse them without reading or warning again. The returned reference is to this
    // cache, and resolving another language replaces its contents.
    cachedLanguage_ = std::string(languageCode);
    cached_ = ReadNameList(NamesResource(languageCode), section_);
    if (cached_.Count() == 0 && languageCode != kFallbackLanguage) {
        Log::Warning("No " + section_ + " names for the language '" + cachedLanguage_ +
                     "'; using the English ones");
        cached_ = ReadNameList(NamesResource(kFallbackLanguage), section_);
    }
    return cached_;
}

std::string NamesManager::GetName(GENDER gender) {
    const bool female = gender == GENDER::FEMALE;
    const std::string_view key = female ? kFemalesIndex : kMalesIndex;
    const StringsList& list = (female ? femaleNames : maleNames).Resolve();
    int k = Settings::GetInt(key, 0);
    // The position is stored and flushed before the name is chosen, so it advances even when the
    // list is empty.
    Settings::SetInt(key, k + 1);
    Settings::Flush();
    if (list.Count() == 0)
        return {};
    // A counter that wrapped negative must still pick a name.
    int i = k % list.Count();
    // The remainder takes the sign of k: with five names, k = 7 gives index 2, while k = -1 gives
    // -1, which becomes 4.
    return list[i < 0 ? i + list.Count() : i];
}

namespace {

std::vector<std::string> ReadAvatarNames(std::string_view list, std::string_view languageCode) {
    StringsList names =
        ReadNameList(AvatarNames::Resource(list, languageCode), "names", true, languageCode);
    if (names.Count() > 0)
        return names.items();
    Log::Warning("No " + AvatarNames::Resource(list, languageCode) + " list; using the shared " +
                 std::string(list));
    return ReadNameList(list, "names", true, languageCode).items();
}

}  // namespace

std::string AvatarNames::Resource(std::string_view list, std::string_view languageCode) {
    return "Names/" + std::string(list) + "_" + std::string(languageCode);
}

AvatarNames::AvatarNames() : AvatarNames(RunLanguage()) {}

AvatarNames::AvatarNames(std::string_view languageCode)
    : maleNames(ReadAvatarNames("NamesMale", languageCode)),
      femaleNames(ReadAvatarNames("NamesFemale", languageCode)) {}

std::string AvatarNames::GetRandomName(GENDER gender,
                                       const std::vector<std::string>* usedNames) const {
    const auto& list = gender == GENDER::MALE ? maleNames : femaleNames;
    std::vector<std::string> free;
    for (const std::string& name : list)
        if (!usedNames || std::find(usedNames->begin(), usedNames->end(), name) == usedNames->end())
            free.push_back(name);
    // Falling back to the full list means the pick is null only when the list itself is empty.
    const std::string* pick = RandomElement(free.empty() ? list : free);
    return pick ? *pick : std::string{};
}

}  // namespace velmora
