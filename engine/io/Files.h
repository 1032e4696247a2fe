#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// Whole-file reads and crash-safe writes. A write goes to "<file>.<pid>.tmp" in the
// same folder (so two processes writing one file never share a temporary), is flushed
// to disk, then renamed over the target, so readers see the old file or the new one,
// never a half-written one.
namespace Files {

std::optional<std::string> ReadAll(const std::filesystem::path& file);
// `mode`: the new file's permissions (0600 for files only the user may read).
bool WriteAtomic(const std::filesystem::path& file, std::string_view bytes, unsigned mode = 0644);
bool Exists(const std::filesystem::path& file);
// The temporary name this process writes `file` through.
std::filesystem::path TemporaryFor(const std::filesystem::path& file);
// Makes `to` a copy of `from` (a hard link where the file system has them) without a
// moment in which either is missing or partial.
bool KeepCopy(const std::filesystem::path& from, const std::filesystem::path& to);
// Deletes the temporaries of `file` that writers which no longer run left behind.
void RemoveStaleTemporaries(const std::filesystem::path& file);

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
