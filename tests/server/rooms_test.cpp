// The fast game's rooms on both stores: matching, the referee's refusals, money, turns
// and the winner as the game room's own engine reckons them from the same moves,
// deadlines, seats that leave, and computer seats that play a room to its end.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <map>
#include <set>
#include <thread>

#include "game/game_room/RoomStandIns.h"
#include "game/opponents/InGameBotRemote.h"
#include "game/rules/RoomReferee.h"
#include "game/server_client/NetworkRoomData.h"
#include "game/wheel/WheelManager.h"
#include "server/RoomStore.h"
#include "server/Rooms.h"
#include "server/ServerTestSupport.h"

namespace velmora::server::test {
namespace {

// The operation numbers that Handle takes as its first argument.
constexpr int kFind = 0, kMove = 1, kState = 2;
constexpr const char* kSentence = "Pizza time";  // as the question file has it

// Time in these tests is the member now, which the service reads through a callback. Nothing
// sleeps: a test moves now forward, and a deadline takes effect when the next call or Tick looks
// at it.
class RoomsDb : public ::testing::Test {
  protected:
    void SetUp() override { Open(); }

    // Also serves as a restart: the database and now stay, while store and service are built anew.
    // The service goes first because it was constructed on the store that the next line replaces.
    void Open(bool fillBots = false) {
        service.reset();
        store = OpenRoomStore(db.Url(), 4);
        RoomOptions o;
        // These numbers fix the arithmetic below: a room starts 10 s after its first seat, and a
        // turn lasts 55 s.
        o.matchWaitSeconds = 10;
        o.turnSeconds = 55;
        o.fillBots = fillBots;
        o.botStepSeconds = 2;
        // On a database other than Postgres this fixture's service is the only one writing. The
        // test with two servers sets this to false.
        o.soleWriter = !db.IsPostgres();
        o.nowMs = [this] { return now; };
        // Every room gets the same sentence, which lets the tests write their letters and amounts
        // in advance.
        o.questionSource = [](const std::string&) { return Question(-1, kSentence, "Food"); };
        service = std::make_unique<RoomService>(*store, identity, o);
    }

    json Call(int op, const std::string& id, json body = json::object()) {
        body["google_id"] = id;
        body["ios"] = 0;
        ServiceReply r = service->Handle(op, body.dump(), "");
        // Parsing without exceptions turns a reply that is no JSON into a discarded value, so the
        // test goes on to its own checks.
        return json::parse(r.body, nullptr, false);
    }
    json Find(const std::string& id, const std::string& name = "P") {
        return Call(kFind, id, {{"name", name}, {"gender", 1}, {"avatar", 2}, {"language", "en"}});
    }
    json State(const std::string& id, int64_t room) {
        return Call(kState, id, {{"room_id", room}});
    }
    // The kinds used here are 5, a spin with the wheel's field and a letter; 2, a bought vowel; 4,
    // a solution; and 7, a pass. The action is sent under two names, and a move without a letter
    // carries null.
    static json Move(int id, int state, json action, int turn, json letter = nullptr) {
        return {{"move_id", id},    {"state", state}, {"action_result", action},
                {"result", action}, {"turn", turn},   {"letter", letter}};
    }
    json Send(const std::string& id, int64_t room, json moves) {
        return Call(kMove, id, {{"room_id", room}, {"moves", moves}});
    }
    // Two players in a started room: "21" on seat 0, "22" on seat 1.
    int64_t StartTwo() {
        // The order of the two Find calls settles the seats: 21 opens the room and so is on turn
        // first.
        const int64_t room = Find("21")["room_id"];
        EXPECT_EQ(Find("22")["room_id"], room);
        // Exactly the waiting time passes, and the State call that follows is what finds the room
        // started.
        now += 10'000;
        EXPECT_EQ(State("21", room)["start"], 1);
        return room;
    }

    // Reverse destruction ends the service before the store and the identity check it was
    // constructed with, and the database last.
    TestDatabase db;
    TrustingIdentity identity;
    std::unique_ptr<RoomStore> store;
    std::unique_ptr<RoomService> service;
    int64_t now = 1'700'000'000'000;
};

TEST_F(RoomsDb, PlayersOfOneLanguageShareARoomThatStartsFullOrAfterTheWait) {
    const json first = Find("11", "ALA");
    const int64_t room = first["room_id"];
    EXPECT_GT(room, 0);
    EXPECT_EQ(first["user_turn"], 0);
    EXPECT_EQ(first["start"], 0);
    // Asking again while seated gets the same seat, not a second one.
    EXPECT_EQ(Find("11")["users"].size(), 1u);
    EXPECT_EQ(Find("11")["user_turn"], 0);

    const json second = Find("12", "OLA");
    EXPECT_EQ(second["room_id"], room);
    EXPECT_EQ(second["user_turn"], 1);
    EXPECT_EQ(second["users"][1]["name"], "OLA");
    // The wait counts from the first seat: 9 s are too few, and one more makes the 10 s of
    // matchWaitSeconds.
    now += 9'000;
    EXPECT_EQ(State("11", room)["start"], 0) << "the first seat has not waited long enough";
    now += 1'000;
    const json started = State("12", room);
    EXPECT_EQ(started["start"], 1);
    EXPECT_EQ(started["user_turn"], 1);
    // The turn has 55 s and has just begun; 55 less a margin of 10 gives 45.
    EXPECT_EQ(started["time_left"], 45) << "the clients' time is the deadline less the margin";
    // The question travels scrambled and reads back as it was.
    NetworkQuestion q;
    // Only the scrambled text is copied in, so Question() has to recover the sentence from it
    // alone.
    q.question = started["question"]["question"];
    EXPECT_EQ(q.Question(), kSentence);
    EXPECT_EQ(started["question"]["hint"], "FOOD");

    // A started room takes nobody more: a third player opens the next room; a room of
    // four starts at once.
    const int64_t next = Find("13")["room_id"];
    EXPECT_NE(next, room);
    Find("14");
    Find("15");
    // The clock has not moved since 13 sat down, so it is the fourth seat that starts the room.
    EXPECT_EQ(Find("16")["start"], 1);
    // The full room takes nobody more, and the room opened for 17 gets the next number.
    EXPECT_EQ(Find("17")["room_id"], next + 1);
}

TEST_F(RoomsDb, EveryBadMoveIsRefusedAndChangesNothing) {
    const int64_t room = StartTwo();
    // Kept to compare with the state after all the refusals, which must have left no trace.
    const json before = State("21", room);
    struct Case {
        const char* what;
        std::string who;
        json body;
        int errCode;
    };
    // Each case breaks a rule in a room with no moves yet and seat 0 on turn, so the expected next
    // number is 1. Codes come from three sets: RoomRefusal for seat, turn and order, MoveVerdict
    // for the rules of the game, RefusalCode for a malformed body. An empty list shares its code
    // with a list that is too long.
    const std::vector<Case> cases = {
        {"a seat not on turn", "22", json::array({Move(1, 7, true, 1)}), RoomRefusal::kNotYourTurn},
        {"a player not seated", "99", json::array({Move(1, 7, true, 0)}), RoomRefusal::kNotSeated},
        {"out of sequence", "21", json::array({Move(3, 7, true, 0)}), RoomRefusal::kOutOfSequence},
        {"an unknown kind", "21", json::array({Move(1, 9, true, 0)}),
         static_cast<int>(rules::MoveVerdict::UnknownKind)},
        {"a consonant named as a move kind of its own", "21",
         json::array({Move(1, 6, "P", 0, "P")}), static_cast<int>(rules::MoveVerdict::UnknownKind)},
        {"a field not on the room's wheel", "21", json::array({Move(1, 5, 7, 0, "P")}),
         static_cast<int>(rules::MoveVerdict::UnknownField)},
        {"a field number that is no number", "21", json::array({Move(1, 5, "x", 0, "P")}),
         static_cast<int>(rules::MoveVerdict::UnknownField)},
        {"a vowel for a money field", "21", json::array({Move(1, 5, 3, 0, "A")}),
         static_cast<int>(rules::MoveVerdict::NotALetter)},
        {"no letter for a money field", "21", json::array({Move(1, 5, 3, 0)}),
         static_cast<int>(rules::MoveVerdict::NotALetter)},
        {"a letter of no alphabet", "21", json::array({Move(1, 5, 3, 0, "Ж")}),
         static_cast<int>(rules::MoveVerdict::NotALetter)},
        {"a vowel bought with no money", "21", json::array({Move(1, 2, "A", 0, "A")}),
         static_cast<int>(rules::MoveVerdict::CannotBuyVowel)},
        {"too many moves at once", "21",
         json::array({Move(1, 7, true, 0), Move(2, 7, true, 1), Move(3, 7, true, 0),
                      Move(4, 7, true, 1), Move(5, 7, true, 0), Move(6, 7, true, 1),
                      Move(7, 7, true, 0), Move(8, 7, true, 1), Move(9, 7, true, 0)}),
         RoomRefusal::kTooManyMoves},
        {"no moves", "21", json::array(), RoomRefusal::kTooManyMoves},
        {"moves that are no list", "21", json::object(), RefusalCode::kMalformed},
        {"a move that is no object", "21", json::array({7}), RefusalCode::kMalformed},
    };
    for (const Case& c : cases) {
        const json r = Send(c.who, room, c.body);
        EXPECT_LT(r.value("result", 0), 0) << c.what;
        EXPECT_EQ(r.value("err_code", 0), c.errCode) << c.what;
    }
    EXPECT_EQ(Send("21", 987654, json::array({Move(1, 7, true, 0)}))["err_code"],
              RoomRefusal::kNoRoom);
    EXPECT_EQ(State("21", 987654)["err_code"], RoomRefusal::kNoRoom);
    EXPECT_EQ(State("99", room)["err_code"], RoomRefusal::kNotSeated);
    // The room id must be a number; the same digits as text are malformed.
    EXPECT_EQ(Call(kState, "21", {{"room_id", "1"}})["err_code"], RefusalCode::kMalformed);
    EXPECT_LT(json::parse(service->Handle(kMove, "not json", "").body)["result"], 0);

    const json after = State("21", room);
    EXPECT_EQ(after["moves"], before["moves"]);
    EXPECT_EQ(after["users"], before["users"]);
    EXPECT_EQ(after["turn"], 0);

    // A letter named before, and a second spin in one turn, once a spin was made.
    ASSERT_EQ(Send("21", room, json::array({Move(1, 5, 3, 0, "P")}))["result"], 0);
    // The right letter P left seat 0 on turn, but not free to spin again at once.
    EXPECT_EQ(Send("21", room, json::array({Move(2, 5, 3, 0, "T")}))["err_code"],
              static_cast<int>(rules::MoveVerdict::CannotSpin));
    // The pass is number 2 again, because the refused spin used up no number.
    ASSERT_EQ(Send("21", room, json::array({Move(2, 7, true, 0)}))["result"], 0);
    // Seat 0 named P, and seat 1 is refused it: named letters belong to the room and not to a
    // seat.
    EXPECT_EQ(Send("22", room, json::array({Move(3, 5, 3, 1, "P")}))["err_code"],
              static_cast<int>(rules::MoveVerdict::LetterNamed));
}

TEST_F(RoomsDb, AMoveSentAgainIsAcknowledgedOnceAndStoredOnce) {
    const int64_t room = StartTwo();
    const json pass = json::array({Move(1, 7, true, 0)});
    EXPECT_EQ(Send("21", room, pass)["result"], 0);
    EXPECT_EQ(Send("21", room, pass)["result"], 0) << "the answer was lost; the client sends again";
    // Both sends got result 0, but the second added nothing to the room.
    EXPECT_EQ(State("21", room)["moves"].size(), 1u);
    // The same number with other content is not the same move.
    EXPECT_EQ(Send("21", room, json::array({Move(1, 4, "X", 0)}))["err_code"],
              RoomRefusal::kOutOfSequence);
}

// The server's money, turns and winner against the game room's own engine, which
// replays the room's moves through remote seats exactly as a watching client does.
TEST_F(RoomsDb, MoneyTurnsAndTheWinnerAgreeWithTheClientsEngine) {
    const int64_t room = StartTwo();
    // Seat 0: 500 on P (1 tile), buys I (2 tiles), passes. Seat 1: bankrupt.
    // Seat 0: 1000 on Z (2 tiles), a wrong solution. Seat 1: 250 on M, right, solves.
    const std::vector<std::pair<std::string, json>> moves = {
        {"21", Move(1, 5, 3, 0, "P")}, {"21", Move(2, 2, "I", 0, "I")},
        {"21", Move(3, 7, true, 0)},   {"22", Move(4, 5, 16, 1)},
        {"21", Move(5, 5, 4, 0, "Z")}, {"21", Move(6, 4, rules::kIncorrectSolution, 0)},
        {"22", Move(7, 5, 2, 1, "M")}, {"22", Move(8, 4, kSentence, 1)},
    };
    // Moves go one at a time, so each is judged against the state the one before it left behind.
    for (const auto& [who, move] : moves)
        ASSERT_EQ(Send(who, room, json::array({move}))["result"], 0) << move.dump();
    const json final = State("21", room);
    EXPECT_EQ(final["finished"], 1);
    EXPECT_EQ(final["winner"]["turn"], 1);
    // P has one tile and pays 500, the vowel costs 200 whatever its number of tiles, and Z pays
    // 1000 for each of two tiles: 2300. The wrong solution costs nothing.
    EXPECT_EQ(final["users"][0]["score"], 500 - 200 + 2000);
    // Bankrupt hits an empty purse, one M pays 250, and solving adds nothing to that.
    EXPECT_EQ(final["users"][1]["score"], 250);

    // The client's engine, seats played by remote players fed the room data.
    auto english = velmora::test::StartEnglish();
    velmora::test::TempDir dir;
    velmora::test::TestApp app;
    velmora::test::Room client(app.root(), GameType::MULTIPLAYER_FAST_GAME, "PIZZA TIME");
    client.node->AddComponent<WheelManager>();
    std::vector<InGameBotRemote*> seats;
    for (int i = 0; i < 2; ++i) {
        // Seats are made in the order of users, so seat i in the engine stands for users[i] when
        // the money is compared.
        auto* remote = client.engine->GeneratePlayer<InGameBotRemote>(
            static_cast<FrameColor>(i), "SEAT" + std::to_string(i), "", 0);
        remote->Setup(i);
        seats.push_back(remote);
    }
    auto data = ReadRoomData(final.dump());
    ASSERT_TRUE(data);
    // Every request for news hands the whole finished room to the seat on turn, which must pick
    // its own next move from all eight. The cast gives null when the current player is no remote
    // seat, and then nothing is delivered.
    client.engine->updateGameRoom = [&] {
        if (auto* on = dynamic_cast<InGameBotRemote*>(client.engine->CurrentPlayer()))
            on->OnDataReceived(*data);
    };
    app.StepFrame();
    // The limit makes a replay that gets stuck fail instead of running on.
    ASSERT_TRUE(app.AdvanceUntil([&] { return client.engine->IsLevelOver(); }, 120));
    EXPECT_EQ(client.engine->Turn(), 1) << "the seat that solved is on turn at the end";
    EXPECT_EQ(seats[0]->Money(), final["users"][0]["score"]);
    EXPECT_EQ(seats[1]->Money(), final["users"][1]["score"]);
    EXPECT_TRUE(client.board->CheckIfSolvingIsCorrect());
}

TEST_F(RoomsDb, MissedTurnsPassAndTwoInARowLeaveTheSeat) {
    const int64_t room = StartTwo();
    // 44 s into the turn, 55 - 10 - 44 leaves the client 1 s.
    now += 44'000;
    EXPECT_EQ(State("22", room)["time_left"], 1);
    now += 10'000;
    // At 54 s the client's time would be -9 and is shown as 0, while the real deadline is still 1
    // s away.
    EXPECT_EQ(State("22", room)["time_left"], 0);
    EXPECT_EQ(State("22", room)["turn"], 0) << "the margin is still ours";
    now += 1'000;
    // 55 s have now passed, and Tick records the pass without any player's request.
    service->Tick();
    json r = State("22", room);
    EXPECT_EQ(r["turn"], 1) << "the deadline passed: a pass was recorded";
    ASSERT_EQ(r["moves"].size(), 1u);
    EXPECT_EQ(r["moves"][0]["state"], 7);
    EXPECT_EQ(r["moves"][0]["turn"], 0);
    // Seat 1 moves in time; seat 0 misses again and leaves the game.
    ASSERT_EQ(Send("22", room, json::array({Move(2, 7, true, 1)}))["result"], 0);
    now += 55'000;
    // There is no Tick this time: the State call itself finds the deadline passed. The pass it
    // records is move 3, which is why seat 1 goes on with 4.
    r = State("22", room);
    EXPECT_EQ(r["users"][0]["connected"], 0);
    EXPECT_EQ(r["turn"], 1);
    // From now on seat 0 is passed at once; seat 1 going too finishes the room.
    ASSERT_EQ(Send("22", room, json::array({Move(4, 7, true, 1)}))["result"], 0);
    // Seat 1's pass gives the turn to seat 0, which has left and is passed at once, so the turn is
    // back with seat 1 and the last move belongs to seat 0.
    r = State("22", room);
    EXPECT_EQ(r["turn"], 1) << r["moves"].dump();
    EXPECT_EQ(r["moves"].back()["turn"], 0);
    // Seat 1's move 4 was in time, so it takes two fresh misses of 55 s each before this seat
    // leaves too.
    now += 55'000;
    service->Tick();
    now += 55'000;
    service->Tick();
    r = State("22", room);
    EXPECT_EQ(r["finished"], 1);
    // With nobody left to win, "winner" is false and not an object, and readers must expect both
    // forms.
    EXPECT_EQ(r["winner"], false);
}

TEST_F(RoomsDb, ComputerSeatsFillAQuietRoomAndPlayItThroughTheReferee) {
    // Reopened before anybody is seated, so the room is made by a service that fills empty seats.
    Open(/*fillBots=*/true);
    const int64_t room = Find("31", "SOLO")["room_id"];
    now += 10'000;
    json r = State("31", room);
    ASSERT_EQ(r["start"], 1);
    // One person waited out the 10 s alone, and the three other seats were filled by the computer.
    ASSERT_EQ(r["users"].size(), 4u);
    for (int i = 1; i < 4; ++i) {
        EXPECT_FALSE(r["users"][i]["name"].get<std::string>().empty());
        EXPECT_EQ(r["users"][i]["connected"], 1);
    }
    // The person passes on every turn; the computer seats play the room to its end.
    for (int step = 0; step < 2000 && r["finished"] == 0; ++step) {
        if (r["turn"] == 0) {
            // The next number is the count of stored moves plus one, computer moves included.
            const int next = static_cast<int>(r["moves"].size()) + 1;
            ASSERT_EQ(Send("31", room, json::array({Move(next, 7, true, 0)}))["result"], 0);
        }
        // Equal to botStepSeconds, so every Tick comes late enough for a computer seat's next
        // step.
        now += 2'000;
        service->Tick();
        r = State("31", room);
    }
    ASSERT_EQ(r["finished"], 1);
    ASSERT_TRUE(r["winner"].is_object());
    // The person only ever passed, so the winner has to be a computer seat.
    EXPECT_NE(r["winner"]["turn"], 0);
    // Every stored move is legal when judged again from the start.
    rules::RoomRules rules;
    rules.sentence = kSentence;
    rules.language = "en";
    rules.wheel = WheelLoader::GetWheel(
        WheelLoader::WheelTypeId(GameType::MULTIPLAYER_FAST_GAME, LevelType::Normal));
    rules.vowels = velmora::test::EnglishVowels();
    rules.consonants = velmora::test::EnglishConsonants();
    rules::RefereeState s = rules::RefereeState::Start(rules, 4);
    for (const json& m : r["moves"]) {
        // ApplyMove moves s.turn on, so a stored seat that differs from it stops the replay at the
        // first wrong turn.
        ASSERT_EQ(m["turn"], s.turn) << m.dump();
        NetworkMove nm;
        // The stored action can be a number, a text or a boolean; it is turned into the text the
        // referee takes. A null letter becomes an empty optional.
        nm.SetOutcome(m["action_result"]);
        rules::WireMove w{
            m["state"], nm.ActionText(),
            m["letter"].is_string() ? std::optional<std::string>(m["letter"]) : std::nullopt};
        ASSERT_EQ(rules::ApplyMove(rules, s, w).verdict, rules::MoveVerdict::Accepted) << m.dump();
    }
    EXPECT_TRUE(s.finished);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s.seats[i].money, r["users"][i]["score"]) << i;
}

// The store keeps the room: a new service over the same database (a restarted
// server) carries on where the old one stopped.
TEST_F(RoomsDb, ARestartedServerCarriesOnFromTheStore) {
    const int64_t room = StartTwo();
    ASSERT_EQ(Send("21", room, json::array({Move(1, 5, 3, 0, "P")}))["result"], 0);
    // The clock stands still over the restart, so the turn's deadline has not passed when play
    // goes on.
    Open();
    const json r = State("21", room);
    EXPECT_EQ(r["moves"].size(), 1u);
    EXPECT_EQ(r["users"][0]["score"], 500);
    // Accepting number 2 from seat 0 shows that the sequence and the turn were both restored, not
    // just the list of moves.
    EXPECT_EQ(Send("21", room, json::array({Move(2, 7, true, 0)}))["result"], 0);
    EXPECT_EQ(State("22", room)["turn"], 1);
}

// Two servers on one database (any request may reach either): players matched from
// many threads at once each get one seat, no room more than four; a move sent to both
// at the same moment is stored once.
TEST_F(RoomsDb, TwoServersOnOneDatabaseHandOutEverySeatOnceAndJudgeEveryMoveOnce) {
    auto secondStore = OpenRoomStore(db.Url(), 4);
    RoomOptions o;
    o.fillBots = false;
    // Two services write to this database, so neither may act as its sole writer.
    o.soleWriter = false;
    // now is not changed while the threads run, so both services can read it without a lock.
    o.nowMs = [this] { return now; };
    o.questionSource = [](const std::string&) { return Question(-1, kSentence, "Food"); };
    RoomService second(*secondStore, identity, o);
    // The fixture's service was opened with its own options; it is replaced so that both servers
    // run with the same ones.
    service.reset();
    store = OpenRoomStore(db.Url(), 4);
    service = std::make_unique<RoomService>(*store, identity, o);
    RoomService* servers[] = {service.get(), &second};

    constexpr int kPlayers = 24;
    std::vector<std::thread> threads;
    std::vector<int64_t> roomOf(kPlayers);
    for (int i = 0; i < kPlayers; ++i)
        threads.emplace_back([&, i] {
            json body = {{"google_id", std::to_string(4000 + i)}, {"ios", 0}, {"name", "N"}};
            ServiceReply r = servers[i % 2]->Handle(kFind, body.dump(), "");
            // Each thread fills its own element, and the vector is read only after the joins.
            roomOf[i] = json::parse(r.body).value("room_id", 0);
        });
    for (auto& t : threads)
        t.join();
    std::map<int64_t, std::set<std::string>> seated;
    for (int i = 0; i < kPlayers; ++i) {
        ASSERT_GT(roomOf[i], 0);
        // (i + 1) % 2 asks the server that did not seat this player, so the seat must be visible
        // through the shared database.
        const json r = json::parse(servers[(i + 1) % 2]
                                       ->Handle(kState,
                                                json{{"google_id", std::to_string(4000 + i)},
                                                     {"ios", 0},
                                                     {"room_id", roomOf[i]}}
                                                    .dump(),
                                                "")
                                       .body);
        ASSERT_EQ(r.value("result", 0), 0) << r.dump();
        EXPECT_LE(r["users"].size(), 4u);
        // user_turn is an index into users, so this also shows that the seat lies within the list.
        EXPECT_EQ(r["users"][r["user_turn"].get<int>()]["name"], "N");
        seated[roomOf[i]].insert(std::to_string(4000 + i));
    }
    size_t seats = 0;
    for (auto& [room, who] : seated) {
        EXPECT_LE(who.size(), 4u);
        seats += who.size();
    }
    // The sets drop an account listed twice in one room, so a total of 24 means every player has a
    // place. With at most 4 to a room, 24 / 4 = 6 rooms means each is full.
    EXPECT_EQ(seats, static_cast<size_t>(kPlayers));
    EXPECT_EQ(seated.size(), static_cast<size_t>(kPlayers / 4)) << "full rooms, no stragglers";

    // Both servers get the same first move of a started room at once.
    const int64_t room = roomOf[0];
    // Only the seat on turn may move, so the account on seat 0 has to be found; which thread got
    // that seat differs from run to run.
    std::string account;
    for (int i = 0; i < kPlayers; ++i)
        if (roomOf[i] == room) {
            const json mine = json::parse(
                service
                    ->Handle(
                        kState,
                        json{{"google_id", std::to_string(4000 + i)}, {"ios", 0}, {"room_id", room}}
                            .dump(),
                        "")
                    .body);
            if (mine["user_turn"] == 0)
                account = std::to_string(4000 + i);
        }
    ASSERT_FALSE(account.empty());
    // The body is built once, so all eight senders post the same bytes under the same move number.
    const std::string move = json{{"google_id", account},
                                  {"ios", 0},
                                  {"room_id", room},
                                  {"moves", json::array({Move(1, 5, 3, 0, "P")})}}
                                 .dump();
    // Raised from eight threads at once, hence atomic.
    std::atomic<int> accepted{0};
    std::vector<std::thread> senders;
    for (int i = 0; i < 8; ++i)
        senders.emplace_back([&, i] {
            if (json::parse(servers[i % 2]->Handle(kMove, move, "").body)["result"] == 0)
                ++accepted;
        });
    for (auto& t : senders)
        t.join();
    EXPECT_EQ(accepted, 8) << "the same move again is acknowledged";
    const json after = json::parse(
        second
            .Handle(kState, json{{"google_id", account}, {"ios", 0}, {"room_id", room}}.dump(), "")
            .body);
    EXPECT_EQ(after["moves"].size(), 1u);
    // One P tile on the 500 field; had every send been paid, this would be 4000.
    EXPECT_EQ(after["users"][0]["score"], 500) << "paid once";
}

}  // namespace
}  // namespace velmora::server::test
