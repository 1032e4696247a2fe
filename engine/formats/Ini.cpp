// Our own INI reader and writer rather than Debian's inih: content and the
// question-order and house-ad status files need write-back in the order read,
// section deletion and a warning per bad line, none of which inih offers.
#include "engine/formats/Ini.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Numbers.h"
#include "engine/io/Files.h"
#include "engine/io/Resources.h"

namespace velmora {
namespace {

// Returns a view into the caller's text, so it is valid only as long as that text. Input of
// nothing but white space gives an empty view.
std::string_view Trim(std::string_view s) {
    const char* ws = " \t\r\n\f\v";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos)
        return {};
    size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// A line break inside a name or value would turn into new lines of the file when
// it is written back (a server-supplied text could add keys that way), so it is
// flattened to a space.
std::string OneLine(std::string_view s) {
    std::string out(s);
    std::replace(out.begin(), out.end(), '\n', ' ');
    std::replace(out.begin(), out.end(), '\r', ' ');
    return out;
}

// Folds ASCII letters only, independent of the locale. The size check must come first, since
// std::equal reads as many characters from b as a has.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

}  // namespace

IniFile IniFile::Parse(std::string_view text, std::string_view source) {
    IniFile ini;
    // A UTF-8 byte order mark would otherwise stick to the first line and hide its '[' or become
    // part of its key.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // Points into ini.sections_, which may reallocate when a section is added. That is harmless
    // here because each SectionFor call also replaces this pointer.
    Section* current = nullptr;
    int lineNo = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        std::string_view line = Trim(raw);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        // A header without its closing bracket drops through to the warning, even if it contains
        // '=', and the keys below it go to the section that was already open. "[]" selects the
        // section "".
        if (line.front() == '[') {
            if (line.back() == ']') {
                current = &ini.SectionFor(Trim(line.substr(1, line.size() - 2)));
                continue;
            }
        } else if (size_t eq = line.find('='); eq != std::string_view::npos) {
            // The first '=' splits the line, so "a = b=c" gives key "a" and value "b=c". An empty
            // value is accepted, an empty key is not.
            std::string_view key = Trim(line.substr(0, eq));
            if (!key.empty()) {
                if (!current)
                    current = &ini.SectionFor("");
                std::string_view value = Trim(line.substr(eq + 1));
                // A duplicate keeps the position of the first occurrence and takes the later
                // value: a=1, b=2, a=3 is stored as a=3, b=2. A repeated header works alike, since
                // SectionFor returns the existing section and its keys are added there.
                auto it = std::find_if(current->entries.begin(), current->entries.end(),
                                       [&](const Entry& e) { return e.key == key; });
                if (it != current->entries.end())
                    it->value = value;
                else
                    current->entries.push_back({std::string(key), std::string(value)});
                continue;
            }
        }
        Log::Warning(std::string(source) + ":" + std::to_string(lineNo) +
                     ": skipped malformed INI line: " + std::string(line.substr(0, 80)));
    }
    return ini;
}

std::optional<IniFile> IniFile::TryLoad(const std::filesystem::path& file) {
    auto text = Files::ReadAll(file);
    if (!text)
        return std::nullopt;
    return Parse(*text, file.string());
}

IniFile IniFile::Load(const std::filesystem::path& file) {
    return TryLoad(file).value_or(IniFile{});
}

IniFile IniFile::FromResource(std::string_view name) {
    auto text = Resources::Text(name);  // warns when missing
    return text ? Parse(*text, name) : IniFile{};
}

// The pointer holds only until sections are added or deleted.
const IniFile::Section* IniFile::FindSection(std::string_view name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : &sections_[it->second];
}

// Finds or creates a section. Creating one may move the others in memory, so references from
// earlier calls must not be kept across it.
IniFile::Section& IniFile::SectionFor(std::string_view name) {
    std::string clean = OneLine(name);
    if (auto it = index_.find(clean); it != index_.end())
        return sections_[it->second];
    // The position is taken before the push_back, when size() is still the index the new section
    // will get. The name is copied into the index here and moved only afterwards.
    index_.emplace(clean, sections_.size());
    sections_.push_back({std::move(clean), {}});
    return sections_.back();
}

bool IniFile::HasSection(std::string_view section) const {
    return FindSection(section);
}

bool IniFile::HasKey(std::string_view section, std::string_view key) const {
    return Find(section, key).has_value();
}

// Hands out a copy, so the result stays valid when the file is changed later. An empty value is
// still present, which lets the callers tell it from a missing key.
std::optional<std::string> IniFile::Find(std::string_view section, std::string_view key) const {
    const Section* s = FindSection(section);
    if (!s)
        return std::nullopt;
    for (const Entry& e : s->entries)
        if (e.key == key)
            return e.value;
    return std::nullopt;
}

std::string IniFile::GetString(std::string_view section, std::string_view key,
                               std::string_view def) const {
    auto v = Find(section, key);
    return v ? *v : std::string(def);
}

int IniFile::GetInt(std::string_view section, std::string_view key, int def) const {
    auto v = Find(section, key);
    if (!v)
        return def;
    // Text that does not parse as a number ends in the same default as a missing key, without a
    // warning from here.
    return ParseInt<int>(*v, NumberText::Trimmed).value_or(def);
}

float IniFile::GetFloat(std::string_view section, std::string_view key, float def) const {
    auto v = Find(section, key);
    if (!v)
        return def;
    return ParseFloat<float>(*v, NumberText::Trimmed).value_or(def);
}

// Accepts eight words in either letter case: "Yes" is true and "OFF" is false. Other text,
// including "2" or an empty value, gives def rather than false.
bool IniFile::GetBool(std::string_view section, std::string_view key, bool def) const {
    auto v = Find(section, key);
    if (!v)
        return def;
    std::string_view s = Trim(*v);
    for (std::string_view t : {"1", "true", "yes", "on"})
        if (EqualsNoCase(s, t))
            return true;
    for (std::string_view f : {"0", "false", "no", "off"})
        if (EqualsNoCase(s, f))
            return false;
    return def;
}

// Creates the section if needed. An existing key is overwritten in place so that its line keeps
// its position in the written file; a new one goes to the end of its section. The lookup uses the
// flattened key, because that is the form stored.
void IniFile::SetString(std::string_view section, std::string_view key, std::string_view value) {
    Section& s = SectionFor(section);
    std::string k = OneLine(key);
    auto it = std::find_if(s.entries.begin(), s.entries.end(),
                           [&](const Entry& e) { return e.key == k; });
    if (it != s.entries.end())
        it->value = OneLine(value);
    else
        s.entries.push_back({std::move(k), OneLine(value)});
}

void IniFile::SetInt(std::string_view section, std::string_view key, int value) {
    SetString(section, key, std::to_string(value));
}

void IniFile::SetFloat(std::string_view section, std::string_view key, float value) {
    // Shortest text that reads back as the same float, always with '.'.
    char buffer[32];
    // to_chars writes no terminating zero, so the length has to come from `end`. The shortest form
    // of a float fits well within 32 characters.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    SetString(section, key, std::string_view(buffer, end - buffer));
}

void IniFile::DeleteSection(std::string_view section) {
    if (std::erase_if(sections_, [&](const Section& s) { return s.name == section; }) == 0)
        return;
    // Erasing shifts the sections behind the gap, so their stored positions are stale. With a, b,
    // c and b deleted, c moves from 2 to 1. The index is therefore rebuilt from the remaining
    // order.
    index_.clear();
    for (size_t i = 0; i < sections_.size(); ++i)
        index_.emplace(sections_[i].name, i);
}

// The section itself stays, even when its last key goes, so its header is still written and index_
// needs no update.
void IniFile::DeleteKey(std::string_view section, std::string_view key) {
    if (auto it = index_.find(section); it != index_.end())
        std::erase_if(sections_[it->second].entries, [&](const Entry& e) { return e.key == key; });
}

std::vector<std::string> IniFile::Sections() const {
    std::vector<std::string> names;
    names.reserve(sections_.size());
    for (const Section& s : sections_)
        names.push_back(s.name);
    return names;
}

std::vector<std::string> IniFile::Keys(std::string_view section) const {
    std::vector<std::string> keys;
    if (const Section* s = FindSection(section))
        for (const Entry& e : s->entries)
            keys.push_back(e.key);
    return keys;
}

std::string IniFile::ToString() const {
    std::string out;
    auto writeEntries = [&](const Section& s) {
        for (const Entry& e : s.entries) {
            out += e.key;
            out += " = ";
            out += e.value;
            out += '\n';
        }
    };
    // Keys outside any section must come before the first header to read back.
    if (const Section* top = FindSection(""))
        writeEntries(*top);
    // The section "" was written above and has no header, so it is skipped here wherever it stands
    // in sections_. The named ones follow in stored order, including those without keys.
    for (const Section& s : sections_) {
        if (s.name.empty())
            continue;
        // Puts a blank line between sections but none at the top of the file.
        if (!out.empty())
            out += '\n';
        out += '[';
        out += s.name;
        out += "]\n";
        writeEntries(s);
    }
    return out;
}

bool IniFile::Save(const std::filesystem::path& file) const {
    return Files::WriteAtomic(file, ToString());
}

}  // namespace velmora
