/*
 * Keeps the player's record for the run: it is loaded while the service is constructed and written
 * back by Save(), which also announces it while logged in. The legacy path is shared static state
 * that the default constructor copies, so a port has to set it before the first Instance() call; a
 * later change does not reach a store already built.
 */
#include "game/player_state/UserPreferences.h"

#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/io/Files.h"
#include "game/player_state/Globals.h"

namespace velmora {
namespace {

std::filesystem::path& PlatformLegacy() {
#ifdef __ANDROID__
    static std::filesystem::path path{std::string(UserPreferences::kAndroidLegacyFile)};
#else
    static std::filesystem::path path;  // no earlier generation on the desktop
#endif
    return path;
}

// Joined as text because on POSIX systems the path's / operator takes a name with a leading slash
// as absolute and would drop the folder.
std::filesystem::path CurrentFileIn(const std::filesystem::path& folder) {
    // The folder carries no trailing separator; the file name brings its own.
    return std::filesystem::path(folder.string() +
                                 std::string(UserPreferences::userPreferencesFile));
}

}  // namespace

void UserPreferences::SetPlatformLegacyFile(std::filesystem::path path) {
    PlatformLegacy() = std::move(path);
}
const std::filesystem::path& UserPreferences::PlatformLegacyFile() {
    return PlatformLegacy();
}

UserPreferences::UserPreferences()
    : UserPreferences(Config{PersistentData::Path(), PlatformLegacy(), {}}) {}

UserPreferences::UserPreferences(Config config)
    : legacyUserPreferencesFile(config.legacyFile.string()),
      clock_(std::move(config.clock)),
      store_(CurrentFileIn(config.dataFolder), config.legacyFile) {
    playerData = store_.Load(Now());
}

UserPreferences* UserPreferences::Instance() {
    return HostedService<UserPreferences>::Instance("Utilities");
}

LocalDateTime UserPreferences::Now() const {
    return clock_ ? clock_() : LocalClock::Now();
}

bool UserPreferences::Save() {
    // Stamped before the write so that the file and the event carry the same date.
    playerData.saveDate = FormatSaveDate(Now());
    bool written = store_.Write(playerData);  // a failure is logged where it happens
    Globals* globals = Globals::Existing();
    if (globals && globals->serverLoggedIn)
        OnSaveProgress.Invoke(playerData);
    return written;
}

}  // namespace velmora
