/*
 * Reads server replies leniently and builds the bodies sent back. Bad reply text comes out as none
 * or an empty text instead of an exception. A progress save is put together in a fixed order:
 * envelope, progress values, date, then the hash over them.
 */
#include "game/server_client/NetworkMessages.h"

#include <cstdio>

#include "engine/core/Numbers.h"
#include "engine/formats/Sha1.h"
#include "game/player_state/PlayerData.h"

namespace velmora {

std::optional<nlohmann::json> ParseJsonObject(std::string_view text) {
    while (!text.empty() && text.back() == '\0')
        text.remove_suffix(1);
    // The last argument turns exceptions off, so malformed or empty text yields a discarded value,
    // which the next test catches.
    auto parsed = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    return parsed;
}

std::string TextOrNumberOf(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end())
        return {};
    if (it->is_string())
        return it->get<std::string>();
    if (it->is_number_integer())
        return std::to_string(it->get<long long>());
    return {};
}

std::optional<int> ReadRankingPosition(std::string_view reply) {
    auto parsed = ParseJsonObject(reply);
    if (!parsed)
        return std::nullopt;
    auto it = parsed->find("pos");
    if (it == parsed->end())
        return std::nullopt;
    std::string text;
    if (it->is_string())
        text = it->get<std::string>();
    else if (it->is_number_integer())
        text = it->dump();
    else
        return std::nullopt;
    return ParseInt<int>(text);
}

NetworkJson MakeEnvelope(const PlayerData& player, bool ios) {
    NetworkJson envelope;
    envelope.google_id = player.userId;
    envelope.ios = ios ? 1 : 0;
    return envelope;
}

std::string FormatServerDate(const LocalDateTime& t) {
    // A four-digit year takes 19 characters plus the terminator; snprintf cuts off anything beyond
    // the buffer.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return buffer;
}

std::string SecureString(std::string_view googleId, int world, int level, int cash,
                         std::string_view date, std::string_view salt) {
    // Parts join without separators: id "a", world 2, level 5, cash 300 start the text as
    // "a25300a", then date and salt follow.
    std::string text(googleId);
    text += std::to_string(world);
    text += std::to_string(level);
    text += std::to_string(cash);
    text += googleId;
    text += date;
    text += salt;
    return Sha1::Hex(text);
}

NetworkSetPreferencesData MakeSaveProgress(const PlayerData& player, bool ios,
                                           const LocalDateTime& date, std::string_view salt) {
    NetworkSetPreferencesData body;
    // Assigning through the base reference fills just the envelope part of the body.
    static_cast<NetworkJson&>(body) = MakeEnvelope(player, ios);
    body.world = player.currentWorld;
    body.level = player.currentLevel;
    body.transitions = player.currentLevelTransition;
    body.cash = player.money;
    // The hash covers the date, so it is set first.
    body.date = FormatServerDate(date);
    body.s = SecureString(player.userId, body.world, body.level, body.cash, *body.date, salt);
    return body;
}

}  // namespace velmora
