// A friends game opened again in the game room: the letters of the moves up to the
// player's own last one are on the board at once, without money or notifications;
// the opponents' later moves are then played out from the polls; a game left in the
// middle of the player's own turn goes on with that turn.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/platform/Application.h"
#include "engine/platform/DeviceLanguage.h"
#include "game/board/ConsonantsKeyboard.h"
#include "game/board/SentencePanelController.h"
#include "game/board/VowelsKeyboard.h"
#include "game/content/DES.h"
#include "game/game_room/GameRoomController.h"
#include "game/game_room/LevelData.h"
#include "game/game_room_scene/GameRoomScene.h"
#include "game/localization/LanguageController.h"
#include "game/opponents/InGameBotRemote.h"
#include "game/opponents/OnlineRoomSync.h"
#include "game/room_panels/BottomPanel.h"
#include "game/server_client/ServerClientFixture.h"

namespace velmora {
namespace {

using nlohmann::json;
using test::ScriptedServer;
using test::SeenRequest;
using test::ServerClientWorld;

// The rooms' scrambling: Base64 without its padding, each pair of characters swapped.
std::string Scramble(const std::string& text) {
    static const char* alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string b64;
    unsigned value = 0;
    int bits = 0;
    for (unsigned char c : text) {
        value = (value << 8) | c;
        bits += 8;
        while (bits >= 6) {
            b64 += alphabet[(value >> (bits - 6)) & 63];
            bits -= 6;
        }
    }
    if (bits > 0)
        b64 += alphabet[(value << (6 - bits)) & 63];
    for (size_t i = 0; i + 1 < b64.size(); i += 2)
        std::swap(b64[i], b64[i + 1]);
    return b64;
}

const std::string kSentence = "TALL CAT";

json Move(int id, int turn, int state, json outcome, json letter = nullptr) {
    return {{"move_id", id},     {"turn", turn},    {"state", state}, {"action_result", outcome},
            {"result", outcome}, {"letter", letter}};
}

// The scores are the server's: every move of the list counted.
json Room(int userTurn, int turn, json moves, std::vector<int> scores = {500, 500}) {
    json users = json::array();
    for (int i = 0; i < 2; ++i)
        users.push_back({{"name", i == 0 ? "Ana" : "Bo"},
                         {"score", scores[static_cast<size_t>(i)]},
                         {"gender", 1},
                         {"avatar", 0},
                         {"turn", i},
                         {"connected", 1},
                         {"facebook_id", "f" + std::to_string(i)}});
    return {{"room_id", 4},
            {"users", users},
            {"moves", std::move(moves)},
            {"turn", turn},
            {"start", 1},
            {"finished", 0},
            {"winner", false},
            {"user_turn", userTurn},
            {"time_left", 3000},
            {"question", {{"question", Scramble(kSentence)}, {"hint", "ANIMALS"}}}};
}

class FriendsResume : public ::testing::Test {
  protected:
    FriendsResume() {
        Application::Reset();
        AudioMixer::Instance().SetDevice(&audio);
        LanguageController::ResetForTests();
        SetDeviceLanguageOverride("en");
        GameRoomScene::Register(w.app.world());
        server.SetScript([this](const SeenRequest& seen, httplib::Response& res) {
            std::lock_guard lock(mutex);
            if (seen.script == "VelmoraGameController" && seen.t == 2)
                ++polls;
            res.set_content(room.dump(), "application/json");
        });
    }
    ~FriendsResume() override {
        SetDeviceLanguageOverride(std::nullopt);
        AudioMixer::Instance().SetDevice(nullptr);
        Application::Reset();
    }

    void Open(const json& r) {
        {
            std::lock_guard lock(mutex);
            room = r;
        }
        auto data = ReadRoomData(r.dump());
        ASSERT_TRUE(data);
        w.globals->levelData = std::make_shared<FacebookGameLevelData>(*data);
        ASSERT_TRUE(w.app.world().LoadScene("GameRoom"));
        w.app.StepFrame();
        w.app.StepFrame();
        ASSERT_NE(Engine(), nullptr);
    }
    GameRoomController* Engine() { return w.app.world().FindComponent<GameRoomController>(); }
    SentencePanelController* Board() {
        return w.app.world().FindComponent<SentencePanelController>();
    }
    bool Uncovered(const std::string& letter) {
        return Board()->GetUncoverLettersAmount(letter) == 0;
    }
    // Waiting to be greyed at our next turn, or greyed on the keyboards already.
    bool Greyed(const std::string& letter) {
        const auto& waiting = Engine()->KeyboardLetters();
        if (std::find(waiting.begin(), waiting.end(), letter) != waiting.end())
            return true;
        auto* panel = w.app.world().FindComponent<BottomPanel>();
        for (auto* key : panel->consonantsKeyboard->letterPanels)
            if (key->character == letter)
                return !key->isAvailableToGuess;
        for (auto* key : panel->vowelsKeyboard->letterPanels)
            if (key->character == letter)
                return !key->isAvailableToGuess;
        return false;
    }
    int Polls() {
        std::lock_guard lock(mutex);
        return polls;
    }

    // Before the server: its threads read them until it is gone.
    std::mutex mutex;
    json room;
    int polls = 0;
    ScriptedServer server;
    ServerClientWorld w{server.BaseUrl()};
    RecordingAudioDevice audio;
};

TEST_F(FriendsResume, ScrambleIsTheRoomsOwn) {
    NetworkQuestion q;
    q.question = Scramble(kSentence);
    EXPECT_EQ(q.Question(), kSentence);
}

TEST_F(FriendsResume, UncoversUpToOurLastMoveThenPlaysTheOpponentsMovesOut) {
    // We (seat 0) named T on a 500 field (2 tiles), bought A and passed; Bo then named
    // L on a 500 field (2 tiles) and passed, so it is our turn again. The server's
    // scores count all of it: 800 and 1000.
    Open(Room(0, 0,
              {Move(1, 0, 5, 3, "T"), Move(2, 0, 2, "A"), Move(3, 0, 7, true),
               Move(4, 1, 5, 3, "L"), Move(5, 1, 7, true)},
              {800, 1000}));
    GameRoomController* engine = Engine();
    EXPECT_TRUE(Uncovered("T"));
    EXPECT_TRUE(Uncovered("A"));
    EXPECT_FALSE(Uncovered("L")) << "Bo's move is played out, not taken as done";
    EXPECT_EQ(engine->KeyboardLetters(), (std::vector<std::string>{"T", "A"}));
    // Each seat starts from its money at our last move: Bo's move is still to come.
    EXPECT_EQ(engine->InGamePlayers()[0]->Money(), 800);
    EXPECT_EQ(engine->InGamePlayers()[1]->Money(), 0);
    ASSERT_NE(dynamic_cast<InGameBotRemote*>(engine->InGamePlayers()[1].get()), nullptr);
    // The first turn is the one after ours: Bo's, from the polls.
    EXPECT_EQ(engine->Turn(), 1);
    ASSERT_TRUE(w.PumpUntil([&] { return Uncovered("L"); }, 30));
    // Played out, Bo ends where the server has him, not paid twice.
    EXPECT_EQ(engine->InGamePlayers()[1]->Money(), 1000);
    EXPECT_EQ(engine->InGamePlayers()[0]->Money(), 800);
    ASSERT_TRUE(w.PumpUntil([&] { return engine->Turn() == 0; }, 30));
    EXPECT_FALSE(engine->CurrentPlayer()->IsBot());
    EXPECT_GE(Polls(), 1);
}

TEST_F(FriendsResume, WhereThePlayerWasOnTurnAndWhereNobodyMovedYet) {
    struct Case {
        const char* what;
        int userTurn;
        int roomTurn;
        json moves;
        int firstTurn;
        std::vector<std::string> uncovered;
        std::vector<int> money;  // the seats' money when play goes on
    } cases[] = {
        // Left after a right letter and a vowel: the room still waits for us.
        {"own turn goes on",
         0,
         0,
         json::array({Move(1, 0, 5, 3, "T"), Move(2, 0, 2, "A")}),
         0,
         {"T", "A"}},
        // We sit at seat 1 and have not moved: play starts at seat 0 with its moves.
        {"not moved yet", 1, 1, json::array({Move(1, 0, 5, 3, "T"), Move(2, 0, 7, true)}), 0, {}},
        // Our time ran out and the server passed for us: the turn moved on.
        {"passed by the server",
         0,
         1,
         json::array({Move(1, 0, 5, 3, "T"), Move(2, 0, 7, true)}),
         1,
         {"T"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Open(Room(c.userTurn, c.roomTurn, c.moves));
        EXPECT_EQ(Engine()->Turn(), c.firstTurn);
        for (size_t i = 0; i < c.money.size(); ++i)
            EXPECT_EQ(Engine()->InGamePlayers()[i]->Money(), c.money[i]) << "seat " << i;
        for (const char* letter : {"T", "A", "L", "C"}) {
            const bool expected =
                std::find(c.uncovered.begin(), c.uncovered.end(), letter) != c.uncovered.end();
            EXPECT_EQ(Uncovered(letter), expected) << letter;
            EXPECT_EQ(Greyed(letter), expected) << letter;
        }
    }
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST(FriendsResumeMoney, CountsTheMovesUpToTheReplayPointByTheRules) {
    struct Case {
        const char* what;
        std::vector<json> moves;
        int upTo;
        std::vector<int> money;
    } cases[] = {
        {"a consonant pays per tile", {Move(1, 0, 5, 3, "T")}, 1, {1000, 0}},
        {"a vowel costs 200, there or not",
         {Move(1, 0, 5, 4, "T"), Move(2, 0, 2, "E")},
         2,
         {1800, 0}},
        {"bankrupt takes it all",
         {Move(1, 0, 5, 3, "T"), Move(2, 0, 7, true), Move(3, 1, 5, 3, "L"), Move(4, 1, 7, true),
          Move(5, 0, 5, 16)},
         5,
         {0, 1000}},
        {"half of it lost", {Move(1, 0, 5, 3, "T"), Move(2, 0, 5, 17)}, 2, {500, 0}},
        {"a hint field pays no money", {Move(1, 0, 5, 14, "T")}, 1, {0, 0}},
        {"only up to the replay point",
         {Move(1, 0, 5, 3, "T"), Move(2, 1, 5, 3, "L")},
         1,
         {1000, 0}},
        {"nothing moved yet", {Move(1, 0, 5, 3, "T")}, 0, {0, 0}},
        {"an unreadable field, a seat nobody holds",
         {Move(1, 0, 5, "x", "T"), Move(2, 7, 5, 3, "L")},
         2,
         {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto room = ReadRoomData(Room(0, 0, c.moves).dump());
        ASSERT_TRUE(room);
        EXPECT_EQ(OnlineRoomSync::MoneyUpTo(*room, c.upTo, kSentence, "en"), c.money);
    }
}

}  // namespace
}  // namespace velmora
