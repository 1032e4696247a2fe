#pragma once

#include <string>
#include <string_view>

namespace velmora {

// The key-value settings store: ints, floats and strings under text keys, kept in
// one file ("settings.json") in the persistent data folder. Set* changes memory;
// Flush() writes the file atomically. An unreadable file gives an empty store and
// one warning. Reloaded from the file when the persistent folder changes.
class Settings {
  public:
    static int GetInt(std::string_view key, int def = 0);
    static float GetFloat(std::string_view key, float def = 0.f);
    static std::string GetString(std::string_view key, std::string_view def = "");
    static bool HasKey(std::string_view key);

    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    static bool Flush();
    // Drops what is in memory and reads the file again (tests: "a new process").
    static void Reload();

    // A store that lives in memory alone, starting empty: nothing is read, Flush()
    // writes nothing. For runs that must leave the player's settings alone and not
    // pay a file write per change (simulations). Off: back to the persistent
    // folder's file, read again.
    static void UseMemoryOnly(bool on);
    static bool MemoryOnly();
};

}  // namespace velmora
