#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace velmora {

// The "Strings" table: one text per key and language.
//
// Shipped as one INI file per language, resources/Strings/<code>.ini, with
// "key = text" lines. A translator gets one plain file in their own language,
// a new language is a new file, and a change to one language shows up as a diff
// of one file. Values are trimmed, so a leading or trailing space is written "^"
// and a line break "#" (the lookups of LanguageController expand them).
//
// All languages are read once, at start-up, into one hash of keys and a column
// of texts per language, so a lookup is one hash probe and no parsing.
class StringTable {
  public:
    StringTable() = default;

    // Reads "Strings/<code>" for every locale. A missing file is logged by the
    // resources and leaves that language empty (its lookups fall back to English).
    static StringTable LoadAll();
    // From texts in the shipped file format, keyed by language code (tests, tools).
    static StringTable FromTexts(const std::map<std::string, std::string>& textsByLanguage);

    // The text exactly as written for that language, or nullptr.
    const std::string* Find(std::string_view languageCode, std::string_view key) const;

    // The text for that language; a missing entry falls back to English and then
    // to the key itself. Each missing (language, key) is warned about once, not at
    // every lookup: screens look the same keys up again and again.
    const std::string& Get(std::string_view languageCode, std::string_view key) const;
    // The same by position in AllLocales(), for callers that keep their language.
    const std::string& Get(int language, std::string_view key) const;

    size_t KeyCount() const { return keys_.size(); }
    std::vector<std::string> Keys() const;

  private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    void Add(int language, std::string_view key, std::string_view text);
    const std::string* FindIn(int language, std::string_view key) const;

    std::unordered_map<std::string, uint32_t, Hash, std::equal_to<>> keys_;
    // texts_[language][key index]; nullopt where that language has no entry.
    std::vector<std::vector<std::optional<std::string>>> texts_;
    // Keys asked for that no language has; they are their own text from then on.
    mutable std::unordered_set<std::string, Hash, std::equal_to<>> unknown_;
    // Per language, the keys already warned about.
    mutable std::vector<std::unordered_set<std::string, Hash, std::equal_to<>>> warned_;
};

}  // namespace velmora
