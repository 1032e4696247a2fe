/*
 * Loads the texts of every locale into one table and answers lookups by language and key. Loading
 * gives each new key the next index and grows all language columns together, so one index is valid
 * in every column. Find reports only what a language really has, while Get adds the fallbacks. Get
 * is const yet writes to the warning and unknown-key sets, so calls from several threads need a
 * lock outside.
 */
#include "game/localization/StringTable.h"

#include "engine/core/Log.h"
#include "engine/formats/Ini.h"
#include "engine/io/Resources.h"
#include "game/localization/Locales.h"

namespace velmora {
namespace {

constexpr std::string_view kTable = "Strings";

}  // namespace

StringTable StringTable::LoadAll() {
    StringTable table;
    // The columns must exist before the first Add, which grows each of them and indexes them by
    // language.
    table.texts_.resize(AllLocales().size());
    int index = 0;
    for (const Locale& locale : AllLocales()) {
        std::string name = std::string(kTable) + "/" + std::string(locale.code);
        if (std::optional<std::string> text = Resources::Text(name)) {
            IniFile ini = IniFile::Parse(*text, name);
            for (const std::string& key : ini.Keys(""))
                table.Add(index, key, *ini.Find("", key));
        }
        // Advanced for a missing file too, so the column number stays the position in
        // AllLocales().
        ++index;
    }
    return table;
}

StringTable StringTable::FromTexts(const std::map<std::string, std::string>& textsByLanguage) {
    StringTable table;
    table.texts_.resize(AllLocales().size());
    for (const auto& [code, text] : textsByLanguage) {
        int index = LocaleIndex(code);
        if (index < 0) {
            Log::Warning("Strings: no locale '" + code + "', its table is ignored");
            continue;
        }
        IniFile ini = IniFile::Parse(text, std::string(kTable) + "/" + code);
        for (const std::string& key : ini.Keys(""))
            table.Add(index, key, *ini.Find("", key));
    }
    return table;
}

void StringTable::Add(int language, std::string_view key, std::string_view text) {
    // The size is taken before the insertion, so the first key gets 0, the next 1, and a known key
    // keeps its index.
    auto [it, added] = keys_.try_emplace(std::string(key), static_cast<uint32_t>(keys_.size()));
    if (added)
        for (auto& column : texts_)
            column.emplace_back();
    // A key given twice for one language keeps the later text.
    texts_[language][it->second] = std::string(text);
}

// A negative language, which LocaleIndex returns for an unknown code, ends here as "not found".
const std::string* StringTable::FindIn(int language, std::string_view key) const {
    if (language < 0 || static_cast<size_t>(language) >= texts_.size())
        return nullptr;
    auto it = keys_.find(key);
    if (it == keys_.end())
        return nullptr;
    const std::optional<std::string>& text = texts_[language][it->second];
    return text ? &*text : nullptr;
}

const std::string* StringTable::Find(std::string_view languageCode, std::string_view key) const {
    return FindIn(LocaleIndex(languageCode), key);
}

const std::string& StringTable::Get(std::string_view languageCode, std::string_view key) const {
    return Get(LocaleIndex(languageCode), key);
}

const std::string& StringTable::Get(int language, std::string_view key) const {
    if (const std::string* text = FindIn(language, key))
        return *text;
    // Takes a callable rather than a string, so the message is built only the first time a key is
    // missed and not on each lookup.
    auto warnOnce = [&](auto&& line) {
        if (warned_.empty())
            warned_.resize(AllLocales().size() + 1);  // the last one for unknown languages
        size_t slot = language >= 0 && static_cast<size_t>(language) < AllLocales().size()
                          ? static_cast<size_t>(language)
                          : AllLocales().size();
        if (warned_[slot].find(key) == warned_[slot].end()) {
            warned_[slot].emplace(key);
            Log::Warning(line());
        }
    };
    const int english = LocaleIndex("en");
    std::string_view code = language >= 0 && static_cast<size_t>(language) < AllLocales().size()
                                ? AllLocales()[language].code
                                : std::string_view("?");
    // When the language is English itself this repeats the failed lookup and goes on to the key.
    if (const std::string* text = FindIn(english, key)) {
        warnOnce([&] {
            return "Strings: no '" + std::string(code) + "' text for '" + std::string(key) +
                   "', showing the English one";
        });
        return *text;
    }
    warnOnce([&] {
        return "Strings: no text for '" + std::string(key) + "' in any language, showing the key";
    });
    // The key is stored so that the returned reference outlives the caller's view. Set elements do
    // not move on a rehash, so references handed out earlier stay valid.
    auto it = unknown_.find(key);
    if (it == unknown_.end())
        it = unknown_.emplace(key).first;
    return *it;
}

std::vector<std::string> StringTable::Keys() const {
    // Indexes run from 0 without gaps, so every slot is filled and the keys come out in the order
    // they were first added.
    std::vector<std::string> keys(keys_.size());
    for (const auto& [key, index] : keys_)
        keys[index] = key;
    return keys;
}

}  // namespace velmora
