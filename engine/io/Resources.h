#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// The shipped, read-only resources folder. Names are paths below it without an
// extension ("wheels", "worlds_bots/world_bots_3", "Languages/city_names"); a name
// resolves to the first of NAME, NAME.txt, NAME.ini that exists.
class Resources {
  public:
    // Defaults to the folder the build was configured with; tests and tools may
    // point it elsewhere.
    static void SetRoot(std::filesystem::path root);
    static const std::filesystem::path& Root();

    // The text of a resource; a missing one gives nullopt and one warning
    // "Resource not found: NAME".
    static std::optional<std::string> Text(std::string_view name);
    static bool Exists(std::string_view name);
    // The file of a resource with one of the given extensions (".svg", ".png",
    // ".wav"), tried in order; nullopt when none exists.
    static std::optional<std::filesystem::path> FindFile(
        std::string_view name, std::initializer_list<std::string_view> extensions);
};

}  // namespace velmora
