#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "game/player_state/PlayerData.h"

namespace velmora {

// The preferences file on disk: start-up loading (with the one-time migration of the
// earlier generation's file), and crash-safe writing with a backup of the last good
// file. No engine services; UserPreferences drives it.
class PreferencesStore {
  public:
    // `legacyFile` empty: this platform has no earlier generation to migrate from.
    PreferencesStore(std::filesystem::path currentFile, std::filesystem::path legacyFile);

    // The start-up order: defaults created at `now`; a legacy file, when there is one,
    // wins over the current file for this run; otherwise the current file, then its
    // backup. Never throws; every fallback leaves one warning line.
    PlayerData Load(const LocalDateTime& now);

    // Writes the record atomically. The previous file, when it was good, is kept as
    // the backup first. The first successful write after a migration deletes the
    // legacy file. False when the file could not be written.
    bool Write(const PlayerData& data);

    const std::filesystem::path& currentFile() const { return currentFile_; }
    std::filesystem::path backupFile() const;
    const std::filesystem::path& legacyFile() const { return legacyFile_; }
    // Where a legacy file that cannot be decoded is moved, so it is read only once.
    std::filesystem::path setAsideLegacyFile() const;

    // Decodes the legacy text (Base64 of UTF-8 text holding a JSON object) onto `data`.
    // False when nothing could be taken from it; `problem` says why.
    static bool ApplyLegacy(std::string_view base64Text, PlayerData& data, std::string* problem);

  private:
    enum class Migration { None, Migrated, Unreadable };
    Migration Migrate(PlayerData& data);
    std::optional<PlayerData> ReadRecord(const std::filesystem::path& file, std::string* why) const;
    void DropLegacy();

    std::filesystem::path currentFile_;
    std::filesystem::path legacyFile_;
    // The current file holds a record we could read (or wrote ourselves): worth keeping
    // as the backup on the next save. A broken file never replaces a good backup.
    bool currentGood_ = false;
    // A migrated legacy file still waiting for its record to reach the current file.
    bool legacyPending_ = false;
};

}  // namespace velmora
