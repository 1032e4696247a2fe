#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/server_client/NetworkJson.h"

namespace velmora {

struct LocalDateTime;
struct PlayerData;

// The envelope of every request body: who asks, and from which build.
struct NetworkJson {
    JsonText google_id;
    std::int32_t ios = 0;

    template <typename V>
    void Fields(V& v) {
        v("google_id", google_id);
        v("ios", ios);
    }
};

// For bodies the server checks against tampering.
struct NetworkJsonSecured : NetworkJson {
    JsonText s;
    JsonText date;  // "yyyy-MM-dd HH:mm:ss", local time

    template <typename V>
    void Fields(V& v) {
        NetworkJson::Fields(v);
        v("s", s);
        v("date", date);
    }
};

struct NetworkLogin : NetworkJson {
    template <typename V>
    void Fields(V& v) {
        NetworkJson::Fields(v);
    }
};

struct NetworkRegister : NetworkJson {
    JsonText name;

    template <typename V>
    void Fields(V& v) {
        NetworkJson::Fields(v);
        v("name", name);
    }
};

struct NetworkSetPreferencesData : NetworkJsonSecured {
    std::int32_t world = 0;
    std::int32_t level = 0;
    std::int32_t transitions = 0;
    std::int32_t cash = 0;

    template <typename V>
    void Fields(V& v) {
        NetworkJsonSecured::Fields(v);
        v("world", world);
        v("level", level);
        v("transitions", transitions);
        v("cash", cash);
    }
};

struct NetworkSetAvatar : NetworkJson {
    std::int32_t gender = 0;
    std::int32_t avatar = 0;

    template <typename V>
    void Fields(V& v) {
        NetworkJson::Fields(v);
        v("gender", gender);
        v("avatar", avatar);
    }
};

struct NetworkGetUserRanking : NetworkJson {
    JsonText name;
    std::int32_t score = 0;

    template <typename V>
    void Fields(V& v) {
        NetworkJson::Fields(v);
        v("name", name);
        v("score", score);
    }
};

struct NetworkSetFacebookId : NetworkJson {
    JsonText facebook_id;

    template <typename V>
    void Fields(V& v) {
        NetworkJson::Fields(v);
        v("facebook_id", facebook_id);
    }
};

// Bodies of kinds the game never sends, kept so the catalogue is whole.
struct NetworkSetUserMoney : NetworkJson {
    std::int32_t money = 0;

    template <typename V>
    void Fields(V& v) {
        NetworkJson::Fields(v);
        v("money", money);
    }
};

struct NetworkDeviceRegister : NetworkJson {
    JsonText device_id;
    JsonText language;

    template <typename V>
    void Fields(V& v) {
        NetworkJson::Fields(v);
        v("device_id", device_id);
        v("language", language);
    }
};

// Replies.

template <typename V>
void NetworkErrorFields(V& v, std::int32_t& result, std::int32_t& errCode) {
    v("result", result);
    v("err_code", errCode);
}

// The server's copy of the player, in the login reply.
struct NetworkUserPreferences {
    JsonText facebook_id;
    JsonText name;
    std::int32_t score = 0;
    std::int32_t gender = 0;
    std::int32_t avatar = 0;
    std::int32_t world = 0;
    std::int32_t level = 0;
    std::int32_t transitions = 0;
    JsonText device_id;
    JsonText date;
    std::int32_t version = 0;

    template <typename V>
    void Fields(V& v) {
        v("facebook_id", facebook_id);
        v("name", name);
        v("score", score);
        v("gender", gender);
        v("avatar", avatar);
        v("world", world);
        v("level", level);
        v("transitions", transitions);
        v("device_id", device_id);
        v("date", date);
        v("version", version);
    }
};

struct NetworkNicknameError {
    std::int32_t err_code = 0;

    template <typename V>
    void Fields(V& v) {
        v("err_code", err_code);
    }
};

struct NetworkRankingUser {
    JsonText name;
    std::int32_t score = 0;
    std::int32_t gender = 0;
    std::int32_t avatar = 0;

    template <typename V>
    void Fields(V& v) {
        v("name", name);
        v("score", score);
        v("gender", gender);
        v("avatar", avatar);
    }
};

struct NetworkRankingList {
    std::vector<NetworkRankingUser> scores;  // best first

    template <typename V>
    void Fields(V& v) {
        v("scores", scores);
    }
};

// The player's zero-based place in the whole ranking ("pos", a number or a numeric
// text). None when the reply is not JSON or carries no usable number.
std::optional<int> ReadRankingPosition(std::string_view reply);

// The envelope as the player record fills it: the account id, the build flag.
NetworkJson MakeEnvelope(const PlayerData& player, bool ios);

// "yyyy-MM-dd HH:mm:ss", the server's date format.
std::string FormatServerDate(const LocalDateTime& t);

// The integrity hash of a progress save: SHA-1 over the account id, world, level,
// cash, the account id again, the date and the salt, as 40 lower-case hex digits.
// The level transition is not part of it.
std::string SecureString(std::string_view googleId, int world, int level, int cash,
                         std::string_view date, std::string_view salt);

// A progress save of the player's record made at `date`, hash included.
NetworkSetPreferencesData MakeSaveProgress(const PlayerData& player, bool ios,
                                           const LocalDateTime& date, std::string_view salt);

}  // namespace velmora
