#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/formats/Nrbf.h"
#include "game/player_state/SaveDate.h"

namespace velmora {

enum class GENDER : std::int32_t { MALE = 1, FEMALE = 2 };

// The player's persisted state. The member order and names are those of the stored
// record; a file written by the earlier build maps onto it by name.
struct PlayerData {
    bool sound = true;
    bool music = true;
    std::int32_t displayedInterstitialAdsNumber = 0;
    std::int32_t watchedV4VCAdsNumber = 0;
    std::int32_t completedGamesNumber = 0;
    std::int32_t gameRuns = 0;
    std::int32_t indexOfNextGameAd = 0;
    bool gameRated = false;
    bool adsDisabled = false;
    std::int32_t money = 0;
    std::int32_t gems = 30;
    bool infinityGems = false;
    std::string playerName;
    GENDER playerGender = GENDER::MALE;
    std::int32_t playerAvatar = 1;
    std::string userId;
    std::string facebookId;
    std::int32_t levelsUnlocked = 0;
    bool animateNewLevelUnlock = true;
    std::string saveDate;
    float storyModeMapNormalizedPosition = 0;
    std::int32_t lastVisitedWorldId = 0;
    std::int32_t worldIdOfLastShownBadge = 0;
    std::int32_t localNotificationDelayStateId = 0;
    bool RODOAccepted = false;
    std::int32_t currentWorld = 1;
    std::int32_t currentLevel = 0;
    std::int32_t currentLevelTransition = 0;
    std::optional<std::string> language;  // null in a fresh record
    std::int32_t usedHints = 0;

    bool operator==(const PlayerData&) const = default;

    // A fresh record created at `now`: the defaults, and a save date a hundred years
    // back so that any server copy counts as newer.
    static PlayerData Create(const LocalDateTime& now);

    // As an object graph: the root "PlayerData" with its members in order, the gender
    // as a nested "GENDER" value.
    nrbf::Graph ToNrbf() const;
    // None when the root object is not a "PlayerData" or a member holds a value of
    // another kind. Members the stream does not carry keep their defaults.
    static std::optional<PlayerData> FromNrbf(const nrbf::Graph& graph);
};

// The code library the stream names as the home of PlayerData and GENDER. Files are
// read whatever library they name; this is only what we write. A setting, so a build
// that must exchange files with another one can name that build's library.
inline constexpr std::string_view kDefaultRecordLibrary =
    "Velmora, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
void SetRecordLibraryName(std::string name);
const std::string& RecordLibraryName();

// The record's members by name, in record order, for tools and tests.
struct PlayerDataMember {
    enum class Kind { Bool, Int32, Float, Text, NullableText, Gender };
    std::string_view name;
    Kind kind;
    std::variant<bool PlayerData::*, std::int32_t PlayerData::*, float PlayerData::*,
                 std::string PlayerData::*, std::optional<std::string> PlayerData::*,
                 GENDER PlayerData::*>
        field;
};
const std::array<PlayerDataMember, 30>& PlayerDataMembers();
const PlayerDataMember* FindPlayerDataMember(std::string_view name);

// One member as text: true/false, decimal numbers (floats in their shortest exact
// form), MALE/FEMALE (or the number for another value), text as a JSON string,
// null as null.
std::string FormatMember(const PlayerData& data, const PlayerDataMember& member);
// The reverse; also accepts unquoted text and 1/2 for the gender. False (and no
// change) for a value that does not fit the member.
bool ParseMember(PlayerData& data, const PlayerDataMember& member, std::string_view text);

}  // namespace velmora
