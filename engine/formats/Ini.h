#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// INI text: "[section]" header lines and "key = value" lines. Lines starting with
// ';' or '#' are comments; white space around keys and values is trimmed; a later
// duplicate key replaces the earlier one. Keys outside any section belong to the
// section "". A malformed line is skipped with one warning naming its source and
// line number. Section and key names are case-sensitive. Order of sections and keys
// is kept so a file writes back the way it was read.
class IniFile {
  public:
    IniFile() = default;

    // `source` names the text in warnings ("wheels", a file path).
    static IniFile Parse(std::string_view text, std::string_view source = "ini");
    // A missing or unreadable file gives an empty IniFile (and nullopt from TryLoad).
    static std::optional<IniFile> TryLoad(const std::filesystem::path& file);
    static IniFile Load(const std::filesystem::path& file);
    // A text resource by name (see Resources::Text); missing: empty, one warning.
    static IniFile FromResource(std::string_view name);

    bool HasSection(std::string_view section) const;
    bool HasKey(std::string_view section, std::string_view key) const;

    // Missing section or key, or a value that is not a number: the default.
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view def = "") const;
    int GetInt(std::string_view section, std::string_view key, int def = 0) const;
    float GetFloat(std::string_view section, std::string_view key, float def = 0.f) const;
    bool GetBool(std::string_view section, std::string_view key, bool def = false) const;
    // The raw value, when present.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;

    void SetString(std::string_view section, std::string_view key, std::string_view value);
    void SetInt(std::string_view section, std::string_view key, int value);
    void SetFloat(std::string_view section, std::string_view key, float value);
    void DeleteSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view key);

    std::vector<std::string> Sections() const;
    std::vector<std::string> Keys(std::string_view section) const;

    std::string ToString() const;
    // Written atomically (temporary file, then rename). False on failure, logged.
    bool Save(const std::filesystem::path& file) const;

  private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    const Section* FindSection(std::string_view name) const;
    Section& SectionFor(std::string_view name);
    std::vector<Section> sections_;
    // Section name -> position in sections_; files with hundreds of numbered
    // sections are looked up section by section.
    std::map<std::string, size_t, std::less<>> index_;
};

}  // namespace velmora
