#include "game/player_state/UserPreferences.h"

#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/io/Files.h"
#include "game/player_state/Globals.h"

namespace velmora {
namespace {

struct Seams {
    UserPreferences::Clock clock;
    UserPreferences::ProgressPusher pusher;
    UserPreferences::LoginCheck loggedIn;
#ifdef __ANDROID__
    std::filesystem::path legacyFile{std::string(UserPreferences::kAndroidLegacyFile)};
#else
    std::filesystem::path legacyFile;  // no earlier generation on the desktop
#endif
    bool warnedNoClock = false;
};

Seams& seams() {
    static Seams s;
    return s;
}

std::filesystem::path CurrentFileIn(const std::filesystem::path& folder) {
    // The folder carries no trailing separator; the file name brings its own.
    return std::filesystem::path(folder.string() +
                                 std::string(UserPreferences::userPreferencesFile));
}

}  // namespace

void UserPreferences::SetClock(Clock clock) {
    seams().clock = std::move(clock);
}
void UserPreferences::SetProgressPusher(ProgressPusher pusher) {
    seams().pusher = std::move(pusher);
}
void UserPreferences::SetLoginCheck(LoginCheck check) {
    seams().loggedIn = std::move(check);
}
void UserPreferences::SetPlatformLegacyFile(std::filesystem::path path) {
    seams().legacyFile = std::move(path);
}
const std::filesystem::path& UserPreferences::PlatformLegacyFile() {
    return seams().legacyFile;
}

UserPreferences::UserPreferences()
    : UserPreferences(Config{PersistentData::Path(), seams().legacyFile}) {}

UserPreferences::UserPreferences(Config config)
    : legacyUserPreferencesFile(config.legacyFile.string()),
      store_(CurrentFileIn(config.dataFolder), config.legacyFile) {
    playerData = store_.Load(Now());
}

UserPreferences* UserPreferences::Instance() {
    return HostedService<UserPreferences>::Instance("Utilities");
}

LocalDateTime UserPreferences::Now() const {
    if (seams().clock)
        return seams().clock();
    return {};
}

bool UserPreferences::Save() {
    if (seams().clock) {
        playerData.saveDate = FormatSaveDate(seams().clock());
    } else if (!seams().warnedNoClock) {
        // Better an old date than a made-up one: a wrong date would decide against the
        // server copy.
        seams().warnedNoClock = true;
        Log::Warning("UserPreferences: no clock set; the save date is left unchanged");
    }
    bool written = store_.Write(playerData);
    bool loggedIn = false;
    if (seams().loggedIn) {
        loggedIn = seams().loggedIn();
    } else if (Globals* globals = Globals::Existing()) {
        loggedIn = globals->serverLoggedIn;
    }
    if (loggedIn && seams().pusher)
        seams().pusher(playerData);
    return written;
}

}  // namespace velmora
