// Online play end to end: real game clients, each a process of its own with its own
// data folder and account, find one room on a real velmora-server on loopback and
// play it to its end through the real turn engine, pressing the drawn buttons; then
// the same with one person and the server's computer seats, and once more with the
// server killed in mid-game and started again on the same store.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <spawn.h>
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
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/board/ConsonantsKeyboard.h"
#include "game/board/SentencePanelController.h"
#include "game/board/SolvingKeyboard.h"
#include "game/board/VowelsKeyboard.h"
#include "game/game_room/GameRoomController.h"
#include "game/game_room/GameRoomSetup.h"
#include "game/game_room_scene/GameRoomScene.h"
#include "game/lobbies/FastGameScene.h"
#include "game/localization/LanguageController.h"
#include "game/opponents/OnlineRoomSync.h"
#include "game/player_state/UserPreferences.h"
#include "game/room_panels/BottomPanel.h"
#include "game/room_panels/InputButtons.h"
#include "game/server_client/ServerClientSettings.h"
#include "game/wheel/UIWheel.h"
#include "support/ServerProcess.h"
#include "support/TestApp.h"

extern char** environ;

namespace velmora {
namespace {

using nlohmann::json;
constexpr const char* kClientEnv = "VELMORA_ONLINE_CLIENT";
const std::string kPanel = "GameRoom/BottomPanel/";

std::string PathOf(Node* node) {
    std::string path;
    for (Node* n = node; n && n->parent(); n = n->parent())
        path = path.empty() ? n->name() : n->name() + "/" + path;
    return path;
}

// ---------------------------------------------------------------------------------
// One game client: the test binary run again with kClientEnv naming its settings.

class OnlineClient {
  public:
    explicit OnlineClient(const json& config) : config_(config), app_(1.0 / 60.0, config["seed"]) {}

    json Play() {
        Application::Reset();
        AudioMixer::Instance().SetDevice(&audio_);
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
        EXPECT_TRUE(app_.world().LoadScene(FastGameScene::kSceneName));

        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(config_["seconds"].get<int>());
        json result;
        while (std::chrono::steady_clock::now() < deadline) {
            if (Summary())
                break;
            if (!Step()) {
                app_.StepFrame();
                std::this_thread::sleep_for(std::chrono::microseconds(400));
            }
        }
        GameRoomController* engine =
            (World::Current() ? World::Current()->FindComponent<GameRoomController>() : nullptr);
        // The move that ended the level may still be on its way: a player who closes
        // the game at the summary would not lose it either (the queue outlives scenes).
        if (auto* sync = engine ? engine->node()->GetComponent<OnlineRoomSync>() : nullptr)
            while (sync->HasUnsentMoves() && std::chrono::steady_clock::now() < deadline) {
                app_.StepFrame();
                std::this_thread::sleep_for(std::chrono::microseconds(400));
            }
        result["summary"] = Summary() ? Summary()->name() : "";
        if (!engine)
            return result;
        auto* setup = engine->node()->GetComponent<GameRoomSetup>();
        auto* sync = engine->node()->GetComponent<OnlineRoomSync>();
        result["room_id"] = setup && setup->networkRoomData ? setup->networkRoomData->room_id : 0;
        result["user_turn"] =
            setup && setup->networkRoomData ? setup->networkRoomData->user_turn : -1;
        result["sentence"] = engine->GetGameInfo().sentence;
        result["solved"] = Board() && Board()->CheckIfSolvingIsCorrect();
        result["turn"] = engine->Turn();
        result["over"] = engine->IsLevelOver();
        result["problems"] = sync ? sync->ProblemsShown() : -1;
        for (auto& p : engine->InGamePlayers())
            result["money"].push_back(p->Money());
        result["taps"] = taps_;
        return result;
    }

  private:
    Node* Summary() {
        Node* panels = app_.TryFind("Panels");
        if (!panels ||
            !(World::Current() ? World::Current()->FindComponent<GameRoomController>() : nullptr))
            return nullptr;
        for (auto& child : panels->children())
            if (child->name().starts_with("UI_Summary"))
                return child.get();
        return nullptr;
    }
    BottomPanel* Panel() {
        return app_.world().Find("GameRoom/BottomPanel")
                   ? app_.Get<BottomPanel>("GameRoom/BottomPanel")
                   : nullptr;
    }
    SentencePanelController* Board() {
        return app_.world().Find("GameRoom/SentencePanel")
                   ? app_.Get<SentencePanelController>("GameRoom/SentencePanel")
                   : nullptr;
    }
    template <typename K>
    static bool SlidIn(K* keyboard) {
        return keyboard && keyboard->IsVisible() && !keyboard->IsSliding();
    }
    template <typename K>
    static Node* KeyNode(K* keyboard, const std::string& letter) {
        for (auto* key : keyboard->letterPanels)
            if (key->character == letter)
                return key->node();
        return nullptr;
    }
    bool Tap(const std::string& path) {
        ++taps_;
        return app_.Tap(path);
    }

    // One step of the person at this device: spin and name a hidden consonant, pass
    // after it; with no consonant left buy a hidden vowel, else solve on the keys.
    bool Step() {
        GameRoomController* engine =
            (World::Current() ? World::Current()->FindComponent<GameRoomController>() : nullptr);
        BottomPanel* panel = Panel();
        SentencePanelController* board = Board();
        if (!engine || !panel || !board || engine->IsLevelOver())
            return false;
        InGamePlayerLocal* on = engine->CurrentPlayer();
        if (!on || on->IsBot())
            return false;
        UIWheel* wheel = UIWheel::GetWheel();
        if (wheel && wheel->IsInputEnable()) {
            app_.Drag({560, 900}, {160, 900}, 0.08);
            return true;
        }
        if (SlidIn(panel->consonantsKeyboard) && !board->GetNotGuessedConsonants().empty()) {
            Node* key =
                KeyNode(panel->consonantsKeyboard, board->GetNotGuessedConsonants().front());
            return key && Tap(PathOf(key));
        }
        if (SlidIn(panel->vowelsKeyboard) && !board->GetNotGuessedVowels().empty()) {
            // A vowel is marked first and bought with the keyboard's OK.
            if (panel->vowelsKeyboard->highlightedPanel)
                return Tap(kPanel + "VowelsKeyboard/OkButton");
            Node* key = KeyNode(panel->vowelsKeyboard, board->GetNotGuessedVowels().front());
            return key && Tap(PathOf(key));
        }
        if (SlidIn(panel->solvingKeyboard)) {
            for (auto* tile : board->slotsWithChar) {
                if (tile->isGuessed || tile->isOccupied)
                    continue;
                Node* key = KeyNode(panel->solvingKeyboard, tile->character);
                if (!key || !Tap(PathOf(key)))
                    return false;
            }
            return Tap(kPanel + "SolvingKeyboard/OkButton");
        }
        InputButtons* buttons = panel->bottomPanel;
        if (buttons && buttons->IsVisible() && buttons->raycaster->enabled()) {
            if (buttons->_spinButton->interactable)
                return Tap(kPanel + "InputButtons/SpinButton");
            if (!board->GetNotGuessedConsonants().empty())
                return Tap(kPanel + "InputButtons/PassButton");
            if (buttons->_vowelButton->interactable)
                return Tap(kPanel + "InputButtons/VowelButton");
            return Tap(kPanel + "InputButtons/SolveButton");
        }
        return false;
    }

    json config_;
    test::TestApp app_;
    RecordingAudioDevice audio_;
    int taps_ = 0;
};

TEST(OnlineClient, PlaysOneFastGame) {
    const char* settings = std::getenv(kClientEnv);
    if (!settings)
        GTEST_SKIP() << "run by OnlinePlay as a client of its own";
    std::ifstream in(settings);
    const json config = json::parse(in);
    json result = OnlineClient(config).Play();
    std::ofstream(config["result"].get<std::string>()) << result.dump();
}

// ---------------------------------------------------------------------------------
// The runs

int FreePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

class OnlinePlay : public ::testing::Test {
  protected:
    void StartServer(const std::vector<std::string>& extra) {
        std::vector<std::string> args = {"--port", std::to_string(port), "--match-wait",
                                         "1",      "--turn-seconds",     "600"};
        args.insert(args.end(), extra.begin(), extra.end());
        server = std::make_unique<test::ServerProcess>(VELMORA_BINARY_DIR, dir.path() / "rooms.db",
                                                       args, dir.path() / "server.log");
        ASSERT_FALSE(server->BaseUrl().empty()) << "velmora-server did not start";
    }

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
        std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        std::string filter = "--gtest_filter=OnlineClient.PlaysOneFastGame";
        std::string env = std::string(kClientEnv) + "=" + settings.string();
        std::vector<char*> argv = {self.data(), filter.data(), nullptr};
        std::vector<std::string> envs;
        for (char** e = environ; *e; ++e)
            envs.emplace_back(*e);
        envs.push_back(env);
        std::vector<char*> envp;
        for (auto& e : envs)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = (data / "client.log").string();
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        results[pid] = data / "result.json";
        return pid;
    }

    json Wait(pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "client " << pid << " failed; see " << results[pid].parent_path() / "client.log";
        std::ifstream in(results[pid]);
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
    ASSERT_EQ(ra["money"].size(), 2u) << ra.dump();
    EXPECT_NE(ra["user_turn"], rb["user_turn"]);
    ExpectOneOutcome({ra, rb}, "5101");
}

TEST_F(OnlinePlay, OnePersonPlaysTheServersComputerSeats) {
    StartServer({"--fill-bots", "on", "--bot-step-ms", "150"});
    const json r = Wait(SpawnClient("5201", 21));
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
    for (int i = 0; i < 600 && before < 4; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        json room = Room("5301", roomId);
        if (room.contains("moves"))
            before = room["moves"].size();
    }
    ASSERT_GE(before, 4u) << "the game did not get going";
    const json snapshot = Room("5301", roomId);
    server->Kill();
    StartServer({"--fill-bots", "off"});
    const json after = Room("5301", roomId);
    ASSERT_GE(after["moves"].size(), snapshot["moves"].size());
    for (size_t i = 0; i < snapshot["moves"].size(); ++i)
        EXPECT_EQ(after["moves"][i], snapshot["moves"][i]) << "an acknowledged move was lost";
    const json ra = Wait(a), rb = Wait(b);
    ExpectOneOutcome({ra, rb}, "5301");
}

}  // namespace
}  // namespace velmora
