// Online play end to end: real game clients, each a process of its own with its own
// data folder and account, find one room on a real velmora-server on loopback and
// play it to its end through the real turn engine, pressing the drawn buttons; then
// the same with one person and the server's computer seats, and once more with the
// server killed in mid-game and started again on the same store.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/audio/Audio.h"
#include "engine/io/Files.h"
#include "engine/platform/Application.h"
#include "engine/platform/DeviceLanguage.h"
#include "game/game_room/GameRoomController.h"
#include "game/game_room/GameRoomSetup.h"
#include "game/game_room_scene/GameRoomScene.h"
#include "game/lobbies/FastGameScene.h"
#include "game/localization/LanguageController.h"
#include "game/opponents/OnlineRoomSync.h"
#include "game/player_state/UserPreferences.h"
#include "game/server_client/ServerClientSettings.h"
#include "support/RoomPlayer.h"
#include "support/SelfProcess.h"
#include "support/ServerProcess.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

using nlohmann::json;
// Holds the path of a JSON settings file, not the settings themselves. Where it is unset, as in an
// ordinary run of the binary, the client test skips itself.
constexpr const char* kClientEnv = "VELMORA_ONLINE_CLIENT";

// ---------------------------------------------------------------------------------
// One game client: the test binary run again with kClientEnv naming its settings.

class OnlineClient {
  public:
    explicit OnlineClient(const json& config) : config_(config), app_(1.0 / 60.0, config["seed"]) {}

    // Sets the process up as one player, plays until a summary shows or the time is up, lets the
    // unsent moves go out, and reports what this client saw as JSON for the parent to compare.
    json Play() {
        Application::Reset();
        AudioMixer::Instance().SetDevice(&audio_);
        // The data folder, language and server address are all in place before the scenes are
        // registered and the lobby loads, so nothing there starts from another client's settings.
        PersistentData::SetPath(config_["data"].get<std::string>());
        LanguageController::ResetForTests();
        SetDeviceLanguageOverride("en");
        ServerClientSettings::SetServerUrlOverride(config_["server"].get<std::string>());
        GameRoomScene::Register(app_.world());
        FastGameScene::Register(app_.world());
        GameRoomScene::EnsureServices();
        PlayerData& record = UserPreferences::Instance()->playerData;
        record.userId = config_["account"];
        record.playerName = config_["nick"];
        // EXPECT and not ASSERT, because ASSERT returns without a value and this method has to
        // return one.
        EXPECT_TRUE(app_.world().LoadScene(FastGameScene::kSceneName));

        // The limit is real time, since the server is a process of its own and does not follow the
        // app's simulated frames.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(config_["seconds"].get<int>());
        json result;
        while (std::chrono::steady_clock::now() < deadline) {
            if (player_.Summary())
                break;
            // A frame passes here just when the player reports false. Each one is 1/60 s of game
            // time against a sleep of 400 microseconds, so the game can run up to about 40 times
            // faster than the clock while the server still gets time to answer.
            if (!player_.Step()) {
                app_.StepFrame();
                std::this_thread::sleep_for(std::chrono::microseconds(400));
            }
        }
        GameRoomController* engine = test::RoomPlayer::Engine();
        // The move that ended the level may still be on its way: a player who closes
        // the game at the summary would not lose it either (the queue outlives scenes).
        if (auto* sync = engine ? engine->node()->GetComponent<OnlineRoomSync>() : nullptr)
            while (sync->HasUnsentMoves() && std::chrono::steady_clock::now() < deadline) {
                app_.StepFrame();
                std::this_thread::sleep_for(std::chrono::microseconds(400));
            }
        result["summary"] = player_.Summary() ? player_.Summary()->name() : "";
        // Without an engine the game room was never reached. The result then has no "over", which
        // the parent reads as false and reports as a failure together with the log.
        if (!engine)
            return result;
        auto* setup = engine->node()->GetComponent<GameRoomSetup>();
        auto* sync = engine->node()->GetComponent<OnlineRoomSync>();
        // The fallbacks are values that the parent's checks reject: room 0 is not above 0, seat -1
        // matches no winner, and -1 problems is not 0.
        result["room_id"] = setup && setup->networkRoomData ? setup->networkRoomData->room_id : 0;
        result["user_turn"] =
            setup && setup->networkRoomData ? setup->networkRoomData->user_turn : -1;
        result["sentence"] = engine->GetGameInfo().sentence;
        result["solved"] = player_.Board() && player_.Board()->CheckIfSolvingIsCorrect();
        result["turn"] = engine->Turn();
        result["over"] = engine->IsLevelOver();
        result["problems"] = sync ? sync->ProblemsShown() : -1;
        for (auto& p : engine->InGamePlayers())
            result["money"].push_back(p->Money());
        result["taps"] = player_.Taps();
        return result;
    }

  private:
    json config_;
    test::TestApp app_;
    RecordingAudioDevice audio_;
    test::RoomPlayer player_{app_};
};

TEST(OnlineClient, PlaysOneFastGame) {
    const char* settings = std::getenv(kClientEnv);
    if (!settings)
        GTEST_SKIP() << "run by OnlinePlay as a client of its own";
    std::ifstream in(settings);
    const json config = json::parse(in);
    json result = OnlineClient(config).Play();
    // The temporary stream is destroyed at the end of the statement, so the file is written out
    // and closed before the process exits and the parent reads it.
    std::ofstream(config["result"].get<std::string>()) << result.dump();
}

// ---------------------------------------------------------------------------------
// The runs

int FreePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 here, which makes the system choose a free one; getsockname then reads
    // back the number it chose.
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

// The port and the folder belong to the fixture, so a server started a second time comes up at the
// address the clients already hold and on the same rooms.db. The folder is declared before the
// server and so outlives it.
class OnlinePlay : public ::testing::Test {
  protected:
    // A turn may last 600 s, longer than the 240 s a client plays by default, so a slow client
    // does not lose its turn to the clock.
    void StartServer(const std::vector<std::string>& extra) {
        std::vector<std::string> args = {"--port", std::to_string(port), "--match-wait",
                                         "1",      "--turn-seconds",     "600"};
        args.insert(args.end(), extra.begin(), extra.end());
        // The new process is created before the assignment lets go of the old one. Both use the
        // same port, so a running server has to be killed before this is called again.
        server = std::make_unique<test::ServerProcess>(VELMORA_BINARY_DIR, dir.path() / "rooms.db",
                                                       args, dir.path() / "server.log");
        ASSERT_FALSE(server->BaseUrl().empty()) << "velmora-server did not start";
    }

    // Account "5101" gets the folder client_5101 with its settings, data, log and result, so
    // clients running side by side share no files. The result's path is kept under the process id,
    // where Wait looks it up.
    pid_t SpawnClient(const std::string& account, uint32_t seed) {
        const auto data = dir.path() / ("client_" + account);
        std::filesystem::create_directories(data);
        json config = {{"server", "http://127.0.0.1:" + std::to_string(port) + "/"},
                       {"data", data.string()},
                       {"account", account},
                       {"nick", "P" + account},
                       {"seed", seed},
                       // The most a client plays (VELMORA_ONLINE_SECONDS shortens it).
                       {"seconds", std::getenv("VELMORA_ONLINE_SECONDS")
                                       ? std::atoi(std::getenv("VELMORA_ONLINE_SECONDS"))
                                       : 240},
                       {"result", (data / "result.json").string()}};
        const auto settings = data / "client.json";
        std::ofstream(settings) << config.dump();
        const pid_t pid = test::SpawnSelf("OnlineClient.PlaysOneFastGame", kClientEnv,
                                          settings.string(), data / "client.log");
        results[pid] = data / "result.json";
        return pid;
    }

    // Blocks until the client has ended. A client that crashed, left no readable result or did not
    // finish its game is reported here, with the end of its log.
    json Wait(pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "client " << pid << " failed; see " << results[pid].parent_path() / "client.log";
        std::ifstream in(results[pid]);
        // With exceptions off, a missing or broken file gives a discarded value, which is tested
        // first below because value() works on objects alone.
        json r = json::parse(in, nullptr, false);
        if (r.is_discarded() || !r.value("over", false)) {
            // What the client saw last, to tell why it did not finish.
            const std::string log =
                Files::ReadAll(results[pid].parent_path() / "client.log").value_or("");
            // VELMORA_ONLINE_KEEP_LOGS=DIR keeps the clients' logs for a look afterwards.
            if (const char* keep = std::getenv("VELMORA_ONLINE_KEEP_LOGS"))
                std::filesystem::copy_file(
                    results[pid].parent_path() / "client.log",
                    std::string(keep) + "/client_" + std::to_string(pid) + ".log",
                    std::filesystem::copy_options::overwrite_existing);
            ADD_FAILURE() << "client " << pid << " log ends:\n"
                          << log.substr(log.size() > 6000 ? log.size() - 6000 : 0);
        }
        return r.is_discarded() ? json::object() : r;
    }

    // Asks the server directly, in the account's name, so the outcome can be held against
    // something other than the clients' own view. It gives null when there is no answer, as while
    // the server is down.
    json Room(const std::string& account, int64_t room) {
        httplib::Client client("127.0.0.1", port);
        json body = {{"google_id", account}, {"ios", 0}, {"room_id", room}};
        auto r = client.Post("/VelmoraGameController.php?t=2", body.dump(), "application/json");
        return r ? json::parse(r->body, nullptr, false) : json();
    }

    // Both clients and the server end with one board, one set of scores, one winner.
    void ExpectOneOutcome(const std::vector<json>& clients, const std::string& account) {
        ASSERT_FALSE(clients.empty());
        const json& first = clients.front();
        ASSERT_GT(first.value("room_id", 0), 0) << first.dump();
        const json room = Room(account, first["room_id"]);
        ASSERT_EQ(room.value("finished", 0), 1) << room.dump();
        ASSERT_TRUE(room["winner"].is_object()) << room.dump();
        std::vector<int> scores;
        for (const json& u : room["users"])
            scores.push_back(u["score"]);
        // Scores and money are both compared seat by seat, so their order counts as well as their
        // amounts. If the winner's turn is 1, the client with user_turn 1 must show a "Win"
        // summary and the other a "Lose" one.
        for (const json& c : clients) {
            EXPECT_EQ(c["room_id"], first["room_id"]);
            EXPECT_TRUE(c.value("over", false)) << c.dump();
            EXPECT_TRUE(c.value("solved", false)) << c.dump();
            EXPECT_EQ(c["sentence"], first["sentence"]);
            EXPECT_EQ(c["money"].get<std::vector<int>>(), scores) << c.dump();
            EXPECT_EQ(c["turn"], room["winner"]["turn"]) << c.dump();
            const bool won = c["user_turn"] == room["winner"]["turn"];
            EXPECT_EQ(
                c["summary"].get<std::string>().find(won ? "Win" : "Lose") != std::string::npos,
                true)
                << c.dump();
            EXPECT_EQ(c["problems"], 0);
            EXPECT_GT(c.value("taps", 0), 0) << "the person played through the drawn buttons";
        }
    }

    test::TempDir dir;
    int port = FreePort();
    std::unique_ptr<test::ServerProcess> server;
    std::map<pid_t, std::filesystem::path> results;
};

TEST_F(OnlinePlay, TwoPeopleOnTwoClientsPlayOneRoomToTheSameEnd) {
    StartServer({"--fill-bots", "off"});
    const pid_t a = SpawnClient("5101", 11);
    const pid_t b = SpawnClient("5102", 12);
    const json ra = Wait(a), rb = Wait(b);
    // One amount for each seat, so two means that both clients met in one room and no computer
    // seat was added.
    ASSERT_EQ(ra["money"].size(), 2u) << ra.dump();
    EXPECT_NE(ra["user_turn"], rb["user_turn"]);
    ExpectOneOutcome({ra, rb}, "5101");
}

TEST_F(OnlinePlay, OnePersonPlaysTheServersComputerSeats) {
    StartServer({"--fill-bots", "on", "--bot-step-ms", "150"});
    const json r = Wait(SpawnClient("5201", 21));
    // One person and four amounts: the other three seats were filled by the server.
    ASSERT_EQ(r["money"].size(), 4u) << r.dump();
    ExpectOneOutcome({r}, "5201");
}

TEST_F(OnlinePlay, AServerKilledInMidGameComesBackWithEveryMove) {
    StartServer({"--fill-bots", "off"});
    const pid_t a = SpawnClient("5301", 31);
    const pid_t b = SpawnClient("5302", 32);
    // Wait for a few moves, then kill the server outright and start it again.
    const int64_t roomId = 1;  // the first room of a fresh store
    size_t before = 0;
    // Up to 600 looks 50 ms apart, so about 30 s for four moves to be made. Until the room exists
    // the answer has no moves and the count stays as it was.
    for (int i = 0; i < 600 && before < 4; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        json room = Room("5301", roomId);
        if (room.contains("moves"))
            before = room["moves"].size();
    }
    ASSERT_GE(before, 4u) << "the game did not get going";
    // Taken afresh right before the kill, since the clients play on and may have added moves after
    // the loop's last look.
    const json snapshot = Room("5301", roomId);
    server->Kill();
    StartServer({"--fill-bots", "off"});
    const json after = Room("5301", roomId);
    // The clients keep running through the restart and may already have moved again, so the list
    // may be longer, but the moves in the snapshot must stand unchanged at its head.
    ASSERT_GE(after["moves"].size(), snapshot["moves"].size());
    for (size_t i = 0; i < snapshot["moves"].size(); ++i)
        EXPECT_EQ(after["moves"][i], snapshot["moves"][i]) << "an acknowledged move was lost";
    const json ra = Wait(a), rb = Wait(b);
    // This also expects 0 problems shown, so the clients have to get over the restart without the
    // player being told of it.
    ExpectOneOutcome({ra, rb}, "5301");
}

}  // namespace
}  // namespace velmora
