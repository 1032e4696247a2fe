// Friends rooms of velmora-server on loopback, on both stores: who may be seated, the
// games list each player sees and unmarks for themselves, the long turn deadline of
// the setting, and a whole game refereed through NewMove, over a server restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>

#include "ServerTestSupport.h"
#include "game/localization/LettersArrays.h"
#include "game/localization/TextCase.h"
#include "game/rules/RoomReferee.h"
#include "game/server_client/NetworkRoomData.h"
#include "server/Rooms.h"

namespace velmora::server::test {
namespace {

constexpr int kMove = 1, kState = 2, kCreate = 4, kList = 5, kUnmark = 6;
constexpr const char* kWrong = "ZZZZZZZ";

class FriendsRoomsDb : public ::testing::Test {
  protected:
    FriendsRoomsDb() {
        Start();
        for (auto [id, nick] :
             {std::pair{"1", "Ala"}, std::pair{"2", "Bob"}, std::pair{"3", "Cyd"},
              std::pair{"4", "Dee"}, std::pair{"5", "Eve"}, std::pair{"6", "Fox"}}) {
            json body = Envelope(id);
            body["name"] = nick;
            EXPECT_GE(server->User(0, body).Json().value("err_code", -1), 0) << nick;
        }
        // Ala's friends: Bob, Cyd, Dee, Eve. Fox knows nobody; Bob also knows Cyd.
        for (const char* id : {"2", "3", "4", "5"})
            server->App().Friends().MakeFriends("1", id);
        server->App().Friends().MakeFriends("2", "3");
    }

    void Start() {
        server.reset();
        server = std::make_unique<TestServer>(
            db.Url(), [](ServerConfig& c) { c.friendsTurnHours = 2; }, nullptr,
            [this] { return now.load(); });
    }

    std::string Social(const std::string& account) {
        return server->App().Friends().PersonOfAccount(account)->socialId;
    }
    json Call(int op, const std::string& id, json body = json::object()) {
        body["google_id"] = id;
        body["ios"] = 0;
        return server->Post("/VelmoraGameController.php?t=" + std::to_string(op), body.dump())
            .Json();
    }
    json Create(const std::string& id, const std::vector<std::string>& accounts) {
        json users = json::array();
        for (const auto& a : accounts)
            users.push_back(Social(a));
        return Call(kCreate, id, {{"users", users}});
    }
    json List(const std::string& id) { return Call(kList, id); }
    std::vector<int64_t> Listed(const std::string& id) {
        std::vector<int64_t> rooms;
        const json list = List(id);
        for (const json& r : list["rooms"])
            rooms.push_back(r["room_id"]);
        return rooms;
    }
    json Send(const std::string& id, int64_t room, int moveId, int state, json action, int turn,
              json letter = nullptr) {
        json move = {{"move_id", moveId}, {"state", state}, {"action_result", action},
                     {"result", action},  {"turn", turn},   {"letter", letter}};
        return Call(kMove, id, {{"room_id", room}, {"moves", json::array({move})}});
    }
    json Unmark(const std::string& id, int64_t room) {
        return Call(kUnmark, id, {{"room_id", room}});
    }

    TestDatabase db;
    std::atomic<int64_t> now{1'700'000'000'000};
    std::unique_ptr<TestServer> server;
};

TEST_F(FriendsRoomsDb, TheCreatorAndUpToThreeFriendsAreSeatedAndEveryOtherListIsRefused) {
    const json room = Create("1", {"1", "2", "4"});
    ASSERT_EQ(room.value("result", -1), 0) << room.dump();
    EXPECT_GT(room["room_id"], 0);
    EXPECT_EQ(room["user_turn"], 0);
    EXPECT_EQ(room["turn"], 0);
    EXPECT_EQ(room["start"], 1) << "everybody is seated: it may begin at once";
    ASSERT_EQ(room["users"].size(), 3u);
    const char* names[] = {"Ala", "Bob", "Dee"};
    const char* accounts[] = {"1", "2", "4"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(room["users"][i]["name"], names[i]);
        EXPECT_EQ(room["users"][i]["turn"], i);
        EXPECT_EQ(room["users"][i]["connected"], 1);
        EXPECT_EQ(room["users"][i]["facebook_id"], Social(accounts[i]));
    }
    EXPECT_EQ(Create("1", {"1", "2", "3", "4"})["users"].size(), 4u) << "three friends";

    struct Case {
        const char* what;
        std::string caller;
        json users;
        int errCode;
    };
    const std::string ala = Social("1"), bob = Social("2"), fox = Social("6");
    const std::vector<Case> cases = {
        {"a stranger", "1", {ala, fox}, RoomRefusal::kNotAFriend},
        {"a friend's friend", "2", {bob, Social("4")}, RoomRefusal::kNotAFriend},
        {"the caller missing", "1", {bob, Social("3")}, RoomRefusal::kCallerNotFirst},
        {"the caller not first", "1", {bob, ala}, RoomRefusal::kCallerNotFirst},
        {"someone else's id first", "6", {ala, bob}, RoomRefusal::kCallerNotFirst},
        {"four friends",
         "1",
         {ala, bob, Social("3"), Social("4"), Social("5")},
         RoomRefusal::kSeatCount},
        {"nobody but the caller", "1", {ala}, RoomRefusal::kSeatCount},
        {"no one at all", "1", json::array(), RoomRefusal::kSeatCount},
        {"a friend twice", "1", {ala, bob, bob}, RoomRefusal::kDuplicateSeat},
        {"the caller twice", "1", {ala, ala}, RoomRefusal::kDuplicateSeat},
        {"an id nobody has", "1", {ala, "123456789012345"}, RoomRefusal::kUnknownPlayer},
        {"an account's own id for its social id", "1", {ala, "2"}, RoomRefusal::kUnknownPlayer},
        {"an id that is no text", "1", {ala, 2}, RefusalCode::kMalformed},
        {"users that are no list", "1", ala, RefusalCode::kMalformed},
        {"an account that does not exist", "77", {"77", bob}, RefusalCode::kNoAccount},
    };
    for (const Case& c : cases) {
        const json r = Call(kCreate, c.caller, {{"users", c.users}});
        EXPECT_LT(r.value("result", 0), 0) << c.what;
        EXPECT_EQ(r.value("err_code", 0), c.errCode) << c.what;
    }
    // Nothing of the refusals was stored: the lists hold the two rooms made above.
    EXPECT_EQ(Listed("1").size(), 2u);
    EXPECT_EQ(Listed("2").size(), 2u);
    EXPECT_TRUE(Listed("6").empty());
    EXPECT_TRUE(Listed("5").empty());
}

// The client asks again when an answer is slow (its own retry): that must not make a
// second room of the same table.
TEST_F(FriendsRoomsDb, TheSameTableAskedForAgainAtOnceIsTheRoomMadeAlready) {
    const int64_t room = Create("1", {"1", "2"})["room_id"];
    now += 6000;
    EXPECT_EQ(Create("1", {"1", "2"})["room_id"], room);
    EXPECT_EQ(Listed("2"), (std::vector<int64_t>{room}));
    // Another table, a table asked for later, or once somebody moved: a new room.
    const int64_t other = Create("1", {"1", "2", "3"})["room_id"];
    EXPECT_NE(other, room);
    now += 30'000;
    const int64_t later = Create("1", {"1", "2"})["room_id"];
    EXPECT_NE(later, room);
    ASSERT_EQ(Send("1", later, 1, 7, true, 0)["result"], 0);
    EXPECT_NE(Create("1", {"1", "2"})["room_id"], later);
    EXPECT_EQ(Listed("2").size(), 4u);
}

TEST_F(FriendsRoomsDb, EachPlayerListsTheirOwnRoomsNewestFirstAndUnmarksForThemselvesOnly) {
    const int64_t first = Create("1", {"1", "2"})["room_id"];
    now += 1000;
    const int64_t second = Create("1", {"1", "3", "2"})["room_id"];
    now += 1000;
    EXPECT_EQ(Listed("1"), (std::vector<int64_t>{second, first}));
    // A move makes a room the newest again.
    ASSERT_EQ(Send("1", first, 1, 7, true, 0)["result"], 0);
    EXPECT_EQ(Listed("1"), (std::vector<int64_t>{first, second}));
    const json bob = List("2");
    ASSERT_EQ(bob["rooms"].size(), 2u);
    EXPECT_EQ(bob["rooms"][0]["user_turn"], 1) << "Bob's own seat in each room";
    EXPECT_EQ(bob["rooms"][1]["user_turn"], 2);
    EXPECT_EQ(bob["rooms"][0]["turn"], 1) << "Ala passed: Bob's turn";
    EXPECT_EQ(Listed("3"), (std::vector<int64_t>{second}));

    // Dee is Ala's friend but sits in neither room: she never sees them nor moves in them.
    EXPECT_TRUE(Listed("4").empty());
    EXPECT_EQ(Call(kState, "4", {{"room_id", first}})["err_code"], RoomRefusal::kNotSeated);
    EXPECT_EQ(Send("4", first, 2, 7, true, 1)["err_code"], RoomRefusal::kNotSeated);
    EXPECT_EQ(Unmark("4", first)["err_code"], RoomRefusal::kNotSeated);
    EXPECT_EQ(Unmark("4", 987654)["err_code"], RoomRefusal::kNoRoom);
    EXPECT_EQ(Call(kUnmark, "1", {{"room_id", "1"}})["err_code"], RefusalCode::kMalformed);
    EXPECT_EQ(Call(kState, "2", {{"room_id", first}})["moves"].size(), 1u);

    // Unmarked by Ala: off her list only, twice as well as once.
    EXPECT_EQ(Unmark("1", second)["result"], 0);
    EXPECT_EQ(Unmark("1", second)["result"], 0);
    EXPECT_EQ(Listed("1"), (std::vector<int64_t>{first}));
    EXPECT_EQ(Listed("2"), (std::vector<int64_t>{first, second}));
    EXPECT_EQ(Listed("3"), (std::vector<int64_t>{second}));
    // The room itself goes on: it is still hers to open and play.
    EXPECT_EQ(Call(kState, "1", {{"room_id", second}})["user_turn"], 0);
}

TEST_F(FriendsRoomsDb, ATurnLastsTheSettingsHoursAndRunningOutOfItEndsThePlayersGame) {
    const int64_t room = Create("1", {"1", "2"})["room_id"];
    // Clients are told the time less the server's margin, as in the fast game.
    EXPECT_EQ(List("1")["rooms"][0]["time_left"], 2 * 3600 - 10);
    // The game's own reader takes a listed room as it takes any room data.
    auto read = ReadRoomData(List("2")["rooms"][0].dump());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->room_id, room);
    EXPECT_EQ(read->user_turn, 1);
    EXPECT_EQ(read->time_left, 2 * 3600 - 10);
    ASSERT_EQ(read->users.size(), 2u);
    EXPECT_EQ(read->users[1].facebook_id, Social("2"));
    EXPECT_EQ(read->users[0].name, "Ala");
    EXPECT_FALSE(read->question.Question().empty());
    now += 3600'000;
    EXPECT_EQ(List("2")["rooms"][0]["time_left"], 3600 - 10);
    now += 3600'000 - 1;
    EXPECT_EQ(List("1")["rooms"][0]["users"][0]["connected"], 1) << "not yet";
    now += 1;
    // The listing sees the deadline as soon as it passes, whether or not the clock has.
    json r = List("1")["rooms"][0];
    EXPECT_EQ(r["room_id"], room);
    EXPECT_EQ(r["users"][0]["connected"], 0) << "Ala's time ran out: her game is over";
    EXPECT_EQ(r["users"][1]["connected"], 1);
    EXPECT_EQ(r["turn"], 1);
    ASSERT_EQ(r["moves"].size(), 1u);
    EXPECT_EQ(r["moves"][0]["state"], 7) << "her turn was passed for her";
    EXPECT_EQ(r["moves"][0]["turn"], 0);
    EXPECT_EQ(r["time_left"], 2 * 3600 - 10) << "Bob's turn has the whole time";
    EXPECT_EQ(r["finished"], 0);
    // Bob plays on: a seat that is out is passed over at once.
    ASSERT_EQ(Send("2", room, 2, 7, true, 1)["result"], 0);
    r = Call(kState, "2", {{"room_id", room}});
    EXPECT_EQ(r["turn"], 1);
    EXPECT_EQ(r["moves"].back()["turn"], 0);
    // Bob's time running out as well ends the room.
    now += 2 * 3600'000;
    r = List("2")["rooms"][0];
    EXPECT_EQ(r["finished"], 1);
    EXPECT_EQ(r["users"][1]["connected"], 0);
}

TEST_F(FriendsRoomsDb, AGameIsRefereedToItsEndAndTheListsAndMarksSurviveARestart) {
    const json created = Create("1", {"1", "2", "3"});
    const int64_t room = created["room_id"];
    NetworkQuestion q;
    q.question = created["question"]["question"];
    const std::string sentence = q.Question();
    ASSERT_FALSE(sentence.empty());
    const std::string upper = ToUpper(sentence, "en");
    std::string consonant;
    for (const std::string& c :
         LettersArrays::GetLettersArray(LettersArrays::kConsonants, "English (en)"))
        if (upper.find(c) != std::string::npos) {
            consonant = c;
            break;
        }
    ASSERT_FALSE(consonant.empty()) << sentence;

    // Ala: 500 on a consonant of the sentence, then passes. Bob: a wrong solution.
    // Cyd: passes. Ala solves.
    ASSERT_EQ(Send("1", room, 1, 5, 3, 0, consonant)["result"], 0);
    EXPECT_EQ(Send("1", room, 2, 5, 3, 0, consonant)["err_code"],
              static_cast<int>(rules::MoveVerdict::CannotSpin))
        << "the fast game's referee judges friends rooms too";
    ASSERT_EQ(Send("1", room, 2, 7, true, 0)["result"], 0);
    EXPECT_EQ(Send("1", room, 3, 7, true, 0)["err_code"], RoomRefusal::kNotYourTurn);
    ASSERT_EQ(Send("2", room, 3, 4, kWrong, 1)["result"], 0);
    // Server restarts between moves: the room, its seats and the lists come back.
    Start();
    EXPECT_EQ(Listed("3"), (std::vector<int64_t>{room}));
    ASSERT_EQ(Send("3", room, 4, 7, true, 2)["result"], 0);
    ASSERT_EQ(Send("1", room, 5, 4, sentence, 0)["result"], 0);

    for (const char* who : {"1", "2", "3"}) {
        const json list = List(who);
        ASSERT_EQ(list["rooms"].size(), 1u) << who;
        const json& r = list["rooms"][0];
        EXPECT_EQ(r["finished"], 1);
        EXPECT_EQ(r["winner"]["turn"], 0);
        EXPECT_EQ(r["winner"]["name"], "Ala");
        EXPECT_EQ(r["users"][0]["score"],
                  500 * static_cast<int>(std::count(upper.begin(), upper.end(), consonant[0])));
        EXPECT_EQ(r["moves"].size(), 5u);
        EXPECT_LT(Send(who, room, 6, 7, true, 0).value("result", 0), 0)
            << "nothing is played in a finished room";
    }
    // Each player unmarks the finished game at the end of the level.
    EXPECT_EQ(Unmark("1", room)["result"], 0);
    EXPECT_EQ(Unmark("2", room)["result"], 0);
    Start();
    EXPECT_TRUE(Listed("1").empty());
    EXPECT_TRUE(Listed("2").empty());
    EXPECT_EQ(Listed("3"), (std::vector<int64_t>{room})) << "Cyd has not unmarked it yet";
}

// Finished rooms are cleared away, but not from under a player who has yet to see how
// the game ended.
TEST_F(FriendsRoomsDb, AFinishedRoomIsKeptWhileOneOfItsPlayersStillListsIt) {
    const int64_t seen = Create("1", {"1", "2"})["room_id"];
    const int64_t unseen = Create("1", {"1", "2", "3"})["room_id"];
    // Nobody moves: every turn runs out and both rooms finish.
    for (int turn = 0; turn < 3; ++turn) {
        now += 2 * 3600'000;
        List("1");
    }
    const json list = List("2");
    ASSERT_EQ(list["rooms"].size(), 2u);
    for (const json& r : list["rooms"])
        EXPECT_EQ(r["finished"], 1);
    EXPECT_EQ(Unmark("1", seen)["result"], 0);
    EXPECT_EQ(Unmark("2", seen)["result"], 0);
    EXPECT_EQ(Unmark("1", unseen)["result"], 0);

    now += int64_t{server->Config().roomKeepSeconds} * 1000 + 1;
    server->App().Rooms().Tick();
    EXPECT_EQ(Call(kState, "1", {{"room_id", seen}})["err_code"], RoomRefusal::kNoRoom);
    EXPECT_EQ(Unmark("2", seen)["err_code"], RoomRefusal::kNoRoom) << "its seats went with it";
    EXPECT_EQ(Listed("2"), (std::vector<int64_t>{unseen})) << "Bob has not unmarked it";
    now += int64_t{31} * 86400 * 1000;
    server->App().Rooms().Tick();
    EXPECT_TRUE(Listed("2").empty()) << "a month later it goes all the same";
}

TEST(FriendsRoomsConfig, TheFriendsTurnIsADayUnlessTheSettingSaysOtherwise) {
    std::string error;
    EXPECT_EQ(ParseServerConfig({}, error)->friendsTurnHours, 24);
    EXPECT_EQ(ParseServerConfig({"--friends-turn-hours", "48"}, error)->friendsTurnHours, 48);
    velmora::test::TempDir dir;
    const std::string file = (dir.path() / "velmora.ini").string();
    std::ofstream(file) << "[rooms]\nfriends_turn_hours = 6\n";
    EXPECT_EQ(ParseServerConfig({"--config", file}, error)->friendsTurnHours, 6);
    for (const char* bad : {"0", "721", "x"})
        EXPECT_FALSE(ParseServerConfig({"--friends-turn-hours", bad}, error)) << bad;
    EXPECT_NE(ServerUsage().find("--friends-turn-hours"), std::string::npos);
}

}  // namespace
}  // namespace velmora::server::test
