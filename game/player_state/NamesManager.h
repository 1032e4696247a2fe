#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/player_state/PlayerData.h"

namespace velmora {

// An ordered list of texts.
class StringsList {
  public:
    StringsList() = default;
    explicit StringsList(std::vector<std::string> items) : items_(std::move(items)) {}
    int Count() const { return static_cast<int>(items_.size()); }
    const std::string& operator[](int i) const { return items_[static_cast<size_t>(i)]; }
    const std::vector<std::string>& items() const { return items_; }

  private:
    std::vector<std::string> items_;
};

// Reads the list "name_0", "name_1", ... of an INI section; the first missing number
// ends it. A missing resource or section gives an empty list. Upper-casing follows the
// rules of languageCode, or of the run's language when it is empty.
StringsList ReadNameList(std::string_view resource, std::string_view section,
                         bool upperCase = false, std::string_view languageCode = {});

// A list with one version per language, read from the resource "Names/names_<code>"
// (sections "female" and "male"). A language without its own lists uses English.
class LocalizedStringsList {
  public:
    explicit LocalizedStringsList(std::string section) : section_(std::move(section)) {}
    // The list in the run's language.
    const StringsList& Resolve() const;
    const StringsList& Resolve(std::string_view languageCode) const;

  private:
    std::string section_;
    mutable std::string cachedLanguage_;
    mutable StringsList cached_;
};

// First names for the story mode's computer opponents, handed out in rotation. The
// positions live in the settings store so the rotation goes on across runs.
class NamesManager {
  public:
    static constexpr std::string_view kFemalesIndex = "females_index";
    static constexpr std::string_view kMalesIndex = "males_index";

    // The next name of the rotation: FEMALE takes the female list, anything else the
    // male one. Empty text when the list is empty.
    std::string GetName(GENDER gender);

    LocalizedStringsList femaleNames{"female"};
    LocalizedStringsList maleNames{"male"};
};

// Upper-case first names from "Names/NamesMale_<code>" and "Names/NamesFemale_<code>",
// for a random name not yet taken in a level. A language without its own list uses
// the shared "NamesMale" / "NamesFemale" and says so once.
class AvatarNames {
  public:
    AvatarNames();  // reads both lists of the run's language
    explicit AvatarNames(std::string_view languageCode);
    // The resource of a list ("NamesMale") in a language: "Names/NamesMale_de".
    static std::string Resource(std::string_view list, std::string_view languageCode);
    AvatarNames(std::vector<std::string> male, std::vector<std::string> female)
        : maleNames(std::move(male)), femaleNames(std::move(female)) {}

    // A random name of the gender's list (MALE takes the male list, anything else the
    // female one) that is not in `usedNames`. When every name is taken the whole list
    // is drawn from, so a crowded level repeats a name rather than show none; an empty
    // list gives empty text.
    std::string GetRandomName(GENDER gender, const std::vector<std::string>* usedNames) const;

    std::vector<std::string> maleNames;
    std::vector<std::string> femaleNames;
};

}  // namespace velmora
