/*
 * Checks how message structs turn into JSON text and back, in the plain and the general form,
 * without any network. The two writers differ in how they show missing text, and the readers
 * replace odd values with defaults instead of rejecting the message. Text that is not a JSON
 * object gives no message, or a default one through JsonDecoder. The hash on saved progress is
 * compared with one built by hand from the same fields. Two sample structs stand for messages with
 * nested, optional and untyped fields.
 */
#include <gtest/gtest.h>

#include "engine/formats/Sha1.h"
#include "game/player_state/PlayerData.h"
#include "game/server_client/NetworkMessages.h"

namespace velmora {
namespace {

TEST(MessageWriters, PlainWritesMissingTextAsEmptyGeneralAsNullWithoutWhitespace) {
    NetworkRegister reg;
    reg.google_id = "77";
    EXPECT_EQ(ToPlainJson(reg), R"({"google_id":"77","ios":0,"name":""})");
    EXPECT_EQ(ToGeneralJson(reg), R"({"google_id":"77","ios":0,"name":null})");

    // The account id is left unset here, so null is written for it too, while the set fields keep
    // their values.
    NetworkSetFacebookId fb;
    fb.ios = 1;
    fb.facebook_id = "fb 1";
    EXPECT_EQ(ToGeneralJson(fb), R"({"google_id":null,"ios":1,"facebook_id":"fb 1"})");

    // Typed text goes out as it was typed, quotes and all, in UTF-8.
    reg.name = "Zoë \"Z\"";
    EXPECT_EQ(ToPlainJson(reg), "{\"google_id\":\"77\",\"ios\":0,\"name\":\"Zoë \\\"Z\\\"\"}");
}

TEST(MessageWriters, SaveProgressHashCoversIdWorldLevelCashIdDateAndSaltOnly) {
    PlayerData player;
    player.userId = "12";
    player.currentWorld = 3;
    player.currentLevel = 4;
    player.currentLevelTransition = 2;
    player.money = 500;
    LocalDateTime when{2026, 1, 2, 3, 4, 5};
    auto body = MakeSaveProgress(player, false, when, "Salt12345");
    EXPECT_EQ(body.date, "2026-01-02 03:04:05");
    // The parts are joined without separators: id 12, world 3, level 4, cash 500 and id 12 again
    // give 123450012, then come the date and the salt.
    EXPECT_EQ(body.s, Sha1::Hex("123450012"
                                "2026-01-02 03:04:05"
                                "Salt12345"));
    EXPECT_EQ(body.s->size(), 40u);
    EXPECT_EQ(
        ToGeneralJson(body),
        R"({"google_id":"12","ios":0,"s":")" + *body.s +
            R"(","date":"2026-01-02 03:04:05","world":3,"level":4,"transitions":2,"cash":500})");

    // Transitions travel in the body but not in the hash, so changing them leaves it as it was,
    // while other cash or another salt changes it.
    player.currentLevelTransition = 9;
    EXPECT_EQ(MakeSaveProgress(player, false, when, "Salt12345").s, body.s);
    player.money = 501;
    EXPECT_NE(MakeSaveProgress(player, false, when, "Salt12345").s, body.s);
    player.money = 500;
    EXPECT_NE(MakeSaveProgress(player, false, when, "Other1234").s, body.s);
}

TEST(MessageReaders, PlainReaderIgnoresUnknownKeysAndKeepsDefaultsForMissingOrOddValues) {
    // One bad field does not spoil its neighbours: each odd value falls back to its own default,
    // and reading goes on to the transitions at the end.
    auto prefs = JsonDecoder::FromJson<NetworkUserPreferences>(
        R"({"name":"Ana","score":"lots","world":4,"level":7.5,"extra":{"x":1},)"
        R"("avatar":99999999999,"date":null,"transitions":2})");
    EXPECT_EQ(prefs.name, "Ana");
    EXPECT_EQ(prefs.score, 0);  // text where a number belongs
    EXPECT_EQ(prefs.world, 4);
    EXPECT_EQ(prefs.level, 0);   // not an integer
    EXPECT_EQ(prefs.avatar, 0);  // does not fit 32 bits
    EXPECT_FALSE(prefs.date);
    EXPECT_EQ(prefs.transitions, 2);

    // "[1]" and "null" are valid JSON but not objects, so they are treated like broken text.
    // FromJson answers with a default struct, FromPlainJson with nothing, which lets a caller tell
    // the difference.
    for (const char* unreadable : {"", "not json", "[1]", "{\"name\":", "null"}) {
        SCOPED_TRACE(unreadable);
        auto fallback = JsonDecoder::FromJson<NetworkUserPreferences>(unreadable);
        EXPECT_FALSE(fallback.name);
        EXPECT_EQ(fallback.world, 0);
        EXPECT_FALSE(FromPlainJson<NetworkNicknameError>(unreadable));
    }
    EXPECT_EQ(JsonDecoder::FromJson<NetworkNicknameError>(R"({"result":-1})").err_code, 0);
}

TEST(MessageReaders, RankingListAndPosition) {
    auto list = FromPlainJson<NetworkRankingList>(
        R"({"scores":[{"name":"A","score":900,"gender":2,"avatar":3},{"name":"B","score":10},7]})");
    ASSERT_TRUE(list);
    // The bare 7 still takes a place in the list as an entry with default values, so the positions
    // of the entries match those in the reply.
    ASSERT_EQ(list->scores.size(), 3u);
    EXPECT_EQ(list->scores[0].name, "A");
    EXPECT_EQ(list->scores[0].score, 900);
    EXPECT_EQ(list->scores[0].gender, 2);
    EXPECT_EQ(list->scores[1].avatar, 0);
    EXPECT_FALSE(list->scores[2].name);

    EXPECT_EQ(ReadRankingPosition(R"({"pos":12})"), 12);
    // A position sent as text is accepted if it is a number; otherwise there is no position,
    // rather than 0.
    EXPECT_EQ(ReadRankingPosition(R"({"pos":"12"})"), 12);
    EXPECT_EQ(ReadRankingPosition(R"({"pos":"twelve"})"), std::nullopt);
    EXPECT_EQ(ReadRankingPosition(R"({"other":1})"), std::nullopt);
    EXPECT_EQ(ReadRankingPosition("garbage"), std::nullopt);
}

// The shapes room data needs: a user object that may be a plain value instead, and a
// move outcome that may be text, a number or true/false.
struct SampleUser {
    JsonText name;
    std::int32_t turn = 0;
    // One field list serves both reading and writing, and the order of the calls is the order of
    // the keys in the written text.
    template <typename V>
    void Fields(V& v) {
        v("name", name);
        v("turn", turn);
    }
};
struct SampleRoom {
    std::int32_t room_id = 0;
    std::vector<SampleUser> users;
    std::optional<SampleUser> winner;
    // Kept as raw JSON because its type varies from message to message.
    nlohmann::json action_result;
    template <typename V>
    void Fields(V& v) {
        v("room_id", room_id);
        v("users", users);
        v("winner", winner);
        v("action_result", action_result);
    }
};

TEST(MessageReaders, GeneralReaderTakesAPlainValueForAUserAsNoUser) {
    // None of these is an object, so the winner stays empty, yet the room around it is still read.
    // Text cut off in the middle, as at the end of this test, gives no room at all.
    for (const char* winner : {"false", "0", "\"\"", "null", "7"}) {
        SCOPED_TRACE(winner);
        auto room =
            FromGeneralJson<SampleRoom>(std::string(R"({"room_id":5,"winner":)") + winner + "}");
        ASSERT_TRUE(room);
        EXPECT_EQ(room->room_id, 5);
        EXPECT_FALSE(room->winner);
    }
    auto room = FromGeneralJson<SampleRoom>(
        R"({"room_id":5,"winner":{"name":"Ida","turn":2},"users":[{"name":"Ida","turn":2}]})");
    ASSERT_TRUE(room && room->winner);
    EXPECT_EQ(room->winner->name, "Ida");
    EXPECT_EQ(room->winner->turn, 2);
    ASSERT_EQ(room->users.size(), 1u);
    EXPECT_FALSE(FromGeneralJson<SampleRoom>("{\"room_id\":"));
}

TEST(MessageWriters, AnyValueIsWrittenByWhatItHolds) {
    SampleRoom room;
    room.room_id = 3;
    for (auto [value, text] :
         {std::pair{nlohmann::json(true), "true"}, std::pair{nlohmann::json(12), "12"},
          std::pair{nlohmann::json("A"), "\"A\""}}) {
        room.action_result = value;
        EXPECT_EQ(ToGeneralJson(room), std::string(R"({"room_id":3,"users":[],"winner":null,)") +
                                           "\"action_result\":" + text + "}");
        // Reading the text back must give the same type as well as the same value.
        EXPECT_EQ(FromGeneralJson<SampleRoom>(ToGeneralJson(room))->action_result, value);
    }
}

}  // namespace
}  // namespace velmora
