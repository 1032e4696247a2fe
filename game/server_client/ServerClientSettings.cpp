/*
 * Keeps process-wide overrides for the integrity salt and the server address in one function-local
 * state object. A value set by hand is looked at first, then the shipped resource or the
 * environment.
 */
#include "game/server_client/ServerClientSettings.h"

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/formats/Ini.h"

namespace velmora::ServerClientSettings {
namespace {

struct State {
    std::optional<std::string> salt;
    // True once url is settled, by the setter or by the first look at the environment, so a
    // nullopt url can also mean a decided "no override".
    bool urlSet = false;
    std::optional<std::string> url;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

std::string IntegritySalt() {
    if (state().salt)
        return *state().salt;
    // Read and length-checked once, on the first call without an override; clearing an override
    // comes back to this same text.
    static const std::string shipped = [] {
        std::string salt = IniFile::FromResource("ServerClient").GetString("integrity", "salt");
        // The server checks saves against the same text, so say when it looks wrong,
        // without saying what it is.
        if (salt.size() != 9)
            Log::Warning("ServerClient: the integrity salt is not 9 characters long");
        return salt;
    }();
    return shipped;
}

void SetIntegritySalt(std::optional<std::string> salt) {
    state().salt = std::move(salt);
}

std::optional<std::string> ServerUrlOverride() {
    State& s = state();
    if (!s.urlSet) {
        s.urlSet = true;
        // An empty variable counts as unset.
        if (const char* env = std::getenv("VELMORA_SERVER_URL"); env && *env)
            s.url = env;
    }
    return s.url;
}

void SetServerUrlOverride(std::optional<std::string> url) {
    state().urlSet = true;
    state().url = std::move(url);
}

}  // namespace velmora::ServerClientSettings
