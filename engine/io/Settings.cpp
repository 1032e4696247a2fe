/*
 * Keeps the settings as one JSON object in memory and maps typed reads and writes onto it. Every
 * getter and setter goes through Current(), which loads the file on first use and again when the
 * persistent folder has changed. Changes stay in memory until Flush writes the whole object, so
 * those not flushed before a folder switch or a Reload are dropped. In memory-only mode the same
 * object is used, but no file is touched.
 */
#include "engine/io/Settings.h"

#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/Files.h"

namespace velmora {
namespace {

using Json = nlohmann::json;

struct Store {
    Json values = Json::object();
    std::filesystem::path folder;  // the persistent folder `values` was read from
    bool loaded = false;
    bool memoryOnly = false;
};

Store& State() {
    static Store store;
    return store;
}

std::filesystem::path FileIn(const std::filesystem::path& folder) {
    return folder / "settings.json";
}

// Marks the store loaded before looking at the file, so a missing or bad file is not tried again,
// nor warned about, on each access. `values` ends up an object on every path, which find() and
// operator[] with text keys rely on.
void LoadFrom(Store& s, const std::filesystem::path& folder) {
    s.values = Json::object();
    s.folder = folder;
    s.loaded = true;
    const auto file = FileIn(folder);
    if (!Files::Exists(file))
        return;  // first run
    auto text = Files::ReadAll(file);
    // With exceptions off, bad JSON parses to a discarded value; a failed read is given the same
    // value, so the one test below covers both, and also valid JSON of another kind, such as [1,
    // 2].
    Json parsed = text ? Json::parse(*text, nullptr, false) : Json(Json::value_t::discarded);
    if (!parsed.is_object()) {
        // Keep the bad file as it is: only the next Flush replaces it.
        Log::Warning("Settings file unreadable, starting with defaults: " + file.string());
        return;
    }
    s.values = std::move(parsed);
}

// Follows the persistent folder: a test or a second local player switching it
// gets that folder's settings.
Store& Current() {
    Store& s = State();
    if (s.memoryOnly)
        return s;
    const auto& folder = PersistentData::Path();
    if (!s.loaded || s.folder != folder)
        LoadFrom(s, folder);
    return s;
}

// The pointer leads into the live store: use it at once, before anything sets, deletes or reloads.
const Json* Value(std::string_view key) {
    Store& s = Current();
    auto it = s.values.find(key);
    return it == s.values.end() ? nullptr : &*it;
}

}  // namespace

int Settings::GetInt(std::string_view key, int def) {
    const Json* v = Value(key);
    if (!v)
        return def;
    // Unsigned comes first because is_number_integer() is true for unsigned values too, and a huge
    // one would wrap in int64_t. A stored 3000000000 is above 2147483647 and gives `def`, not a
    // truncated number.
    if (v->is_number_unsigned()) {
        auto u = v->get<std::uint64_t>();
        return u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                   ? static_cast<int>(u)
                   : def;
    }
    if (v->is_number_integer()) {
        auto i = v->get<std::int64_t>();
        return i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()
                   ? static_cast<int>(i)
                   : def;
    }
    return def;
}

float Settings::GetFloat(std::string_view key, float def) {
    const Json* v = Value(key);
    return v && v->is_number() ? v->get<float>() : def;
}

std::string Settings::GetString(std::string_view key, std::string_view def) {
    const Json* v = Value(key);
    return v && v->is_string() ? v->get<std::string>() : std::string(def);
}

bool Settings::HasKey(std::string_view key) {
    return Value(key) != nullptr;
}

void Settings::SetInt(std::string_view key, int value) {
    Current().values[std::string(key)] = value;
}

void Settings::SetFloat(std::string_view key, float value) {
    Current().values[std::string(key)] = value;
}

void Settings::SetString(std::string_view key, std::string_view value) {
    Current().values[std::string(key)] = std::string(value);
}

void Settings::DeleteKey(std::string_view key) {
    Current().values.erase(std::string(key));
}

void Settings::DeleteAll() {
    Current().values = Json::object();
}

bool Settings::Flush() {
    // Current() rather than State(): after a folder switch the new folder's values are loaded
    // first, so one folder's settings never land in another's file.
    Store& s = Current();
    if (s.memoryOnly)
        return true;
    // Typed text may not be valid UTF-8; replacing bad bytes beats throwing here.
    std::string text = s.values.dump(2, ' ', false, Json::error_handler_t::replace);
    text += '\n';
    return Files::WriteAtomic(FileIn(s.folder), text);
}

void Settings::Reload() {
    Store& s = State();
    if (s.memoryOnly) {
        s.values = Json::object();
        return;
    }
    s.loaded = false;
    Current();
}

// Empties the store in both directions, and also when the mode does not change, so flush first
// whatever must be kept. After switching off, the next access reads the file.
void Settings::UseMemoryOnly(bool on) {
    Store& s = State();
    s.memoryOnly = on;
    s.values = Json::object();
    s.loaded = false;
}

bool Settings::MemoryOnly() {
    return State().memoryOnly;
}

}  // namespace velmora
