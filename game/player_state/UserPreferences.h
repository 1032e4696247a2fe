#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "engine/scene/Node.h"
#include "game/player_state/PlayerData.h"
#include "game/player_state/PreferencesStore.h"
#include "game/player_state/SaveDate.h"

namespace velmora {

// The service that holds the player's record for the whole run. It loads the record
// when it is created and writes it only when Save() is called.
class UserPreferences : public Component {
  public:
    // Where the earlier generation of the game kept its file on Android.
    static constexpr std::string_view kAndroidLegacyFile =
        "/data/data/com.companyname.velmora_tessin/files/user_preferences.dat";
    static constexpr std::string_view userPreferencesFile = "/userPreferences.dat";

    struct Config {
        std::filesystem::path dataFolder;  // the persistent data folder
        std::filesystem::path legacyFile;  // empty: nothing to migrate on this platform
    };

    // From the run's persistent data folder and the platform's legacy path.
    UserPreferences();
    explicit UserPreferences(Config config);

    // The run's service on the "Utilities" host, created on first use; null without a
    // world.
    static UserPreferences* Instance();

    // Stamps the save date, writes the file and, once the game server login of this
    // run has succeeded, pushes the progress. False when the file could not be written.
    bool Save();

    PlayerData playerData;
    std::string legacyUserPreferencesFile;
    const PreferencesStore& store() const { return store_; }

    // Seams the rest of the program fills in at start-up.
    using Clock = std::function<LocalDateTime()>;
    using ProgressPusher = std::function<void(const PlayerData&)>;
    using LoginCheck = std::function<bool()>;
    // The local date and time for the save date; comes from the platform layer.
    static void SetClock(Clock clock);
    // Queues the SaveProgress request (built by the server client).
    static void SetProgressPusher(ProgressPusher pusher);
    // Whether the server login succeeded; by default Globals.serverLoggedIn.
    static void SetLoginCheck(LoginCheck check);
    // The legacy path of this platform (Android: kAndroidLegacyFile; desktop: none).
    static void SetPlatformLegacyFile(std::filesystem::path path);
    static const std::filesystem::path& PlatformLegacyFile();

  private:
    LocalDateTime Now() const;
    PreferencesStore store_;
};

}  // namespace velmora
