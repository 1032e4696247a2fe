#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/platform/LocalClock.h"
#include "engine/scene/Node.h"
#include "game/player_state/PlayerData.h"
#include "game/player_state/PreferencesStore.h"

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
        LocalClock::Source clock;          // empty: the device clock
    };

    // From the run's persistent data folder, this platform's legacy path and the
    // device clock.
    UserPreferences();
    explicit UserPreferences(Config config);

    // The run's service on the "Utilities" host, created on first use; null without a
    // world.
    static UserPreferences* Instance();

    // Stamps the save date, writes the file and, once the game server login of this
    // run has succeeded (Globals.serverLoggedIn), raises OnSaveProgress. False when
    // the file could not be written; the progress is pushed either way, as the server
    // copy is what survives a device that cannot write.
    bool Save();

    // Raised by Save() while logged in to the game server. The server client
    // subscribes and queues the SaveProgress request (no response handler) built from
    // currentWorld, currentLevel, currentLevelTransition and money.
    static inline Event<const PlayerData&> OnSaveProgress;

    // The legacy path of this platform: kAndroidLegacyFile on Android, none elsewhere.
    // A setting, so a port can point at wherever its earlier build kept the file.
    static void SetPlatformLegacyFile(std::filesystem::path path);
    static const std::filesystem::path& PlatformLegacyFile();

    PlayerData playerData;
    std::string legacyUserPreferencesFile;
    const PreferencesStore& store() const { return store_; }

  private:
    LocalDateTime Now() const;

    LocalClock::Source clock_;
    PreferencesStore store_;
};

}  // namespace velmora
