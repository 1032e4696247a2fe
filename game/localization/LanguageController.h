#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/formats/Ini.h"
#include "game/localization/Locales.h"
#include "game/localization/StringTable.h"

namespace velmora {

// The language of the run and the game logic's string lookups. One per run.
//
// The first controller to Start() becomes the instance. Asking for Instance()
// before any has started creates one for the device language; that one lives until
// the program ends (the scene host takes over this job once it carries the
// controller on its "LanguageController" node).
class LanguageController {
  public:
    static constexpr std::string_view TABLE = "Strings";
    static constexpr std::string_view kCityNamesResource = "Languages/city_names";
    static constexpr std::string_view kHostName = "LanguageController";

    // The locale must be one of AllLocales(); an unknown code runs in English.
    LanguageController(std::string_view languageCode, StringTable table, IniFile cityNames);
    ~LanguageController();
    LanguageController(const LanguageController&) = delete;
    LanguageController& operator=(const LanguageController&) = delete;

    // The device's language, all string tables and "Languages/city_names" from the
    // resources. Reading every table is paid here, once.
    static std::unique_ptr<LanguageController> CreateForDevice();

    // Becomes the instance unless one is already there.
    void Start();
    static LanguageController& Instance();
    static LanguageController* Current();
    // Drops the instance made by Instance() (tests switch languages this way).
    static void ResetForTests();

    const std::string& Language() const { return language_; }
    const Locale& SelectedLocale() const { return *locale_; }
    std::string_view DisplayName() const { return locale_->displayName; }

    // The table's text as it stands; valid as long as the controller.
    const std::string& GetString(std::string_view key) const;
    std::string GetStringWithNewLines(std::string_view key) const;
    std::string GetStringWithSpaces(std::string_view key) const;
    std::string GetStringWithNewLinesAndSpaces(std::string_view key) const;

    std::string GetCityName(int worldId, int cityId) const;
    std::string GetWorldName(int worldId) const;

    // The money suffix of the seats, the prize line, the vowel keys and the money
    // view. Croatian players see the euro sign there whatever the table says.
    std::string MoneySuffix() const;

  private:
    const Locale* locale_;
    std::string language_;
    int languageIndex_ = -1;
    StringTable table_;
    IniFile cityNames_;
};

// "#" is a line break and "^" a space inside table entries and names.
std::string ExpandNewLines(std::string_view text);
std::string ExpandSpaces(std::string_view text);

}  // namespace velmora
