#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// Whole-file reads and crash-safe writes. A write goes to "<file>.tmp" in the same
// folder, is flushed to disk, then renamed over the target, so readers see the old
// file or the new one, never a half-written one.
namespace Files {

std::optional<std::string> ReadAll(const std::filesystem::path& file);
// `mode`: the new file's permissions (0600 for files only the user may read).
bool WriteAtomic(const std::filesystem::path& file, std::string_view bytes, unsigned mode = 0644);
bool Exists(const std::filesystem::path& file);

}  // namespace Files

// The app's persistent data folder (desktop: $XDG_DATA_HOME/velmora or
// ~/.local/share/velmora). Overridable, so tests and a second local player can use
// their own folder. Created on first use.
class PersistentData {
  public:
    static const std::filesystem::path& Path();
    static void SetPath(std::filesystem::path path);
};

}  // namespace velmora
