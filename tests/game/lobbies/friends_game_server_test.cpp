// A friends game end to end on a real velmora-server on loopback: two game clients,
// each its own data folder and account, become friends through the lobby's add-friend
// row, one creates a game in the creator, and they play it one turn per run of the
// client: every run is a process of its own that starts from the data folder, opens
// the lobby, taps the game, resumes it from the room's move list, plays its turn
// through the drawn buttons and quits. At the end each client leaves the summary,
// which releases the game, and the game is gone from both lists.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>
#include <chrono>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "engine/audio/Audio.h"
#include "engine/io/Files.h"
#include "engine/platform/Application.h"
#include "engine/platform/DeviceLanguage.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/game_room/GameRoomController.h"
#include "game/game_room/GameRoomSetup.h"
#include "game/game_room_scene/GameRoomScene.h"
#include "game/lobbies/FacebookGameCreator.h"
#include "game/lobbies/FacebookLobby.h"
#include "game/lobbies/FriendsPanels.h"
#include "game/lobbies/UI_AddFriendRow.h"
#include "game/localization/LanguageController.h"
#include "game/opponents/OnlineRoomSync.h"
#include "game/player_state/UserPreferences.h"
#include "game/server_client/HttpNetworkManager.h"
#include "game/server_client/ServerClientSettings.h"
#include "game/server_client/ServerCommunication.h"
#include "game/social/FacebookController.h"
#include "game/startup/LoadingCanvasController.h"
#include "support/RoomPlayer.h"
#include "support/SelfProcess.h"
#include "support/ServerProcess.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

using nlohmann::json;
constexpr const char* kClientEnv = "VELMORA_FRIENDS_CLIENT";
const std::string kLobby = "Menu/UI_FacebookLobby/Panel/";
const std::string kCreator = "Menu/UI_FacebookGameCreator/Panel/";

struct Registration : IRegisterResponse {
    std::vector<REGISTER_RESPONSE> outcomes;
    void OnRegisterResponse(REGISTER_RESPONSE r) override { outcomes.push_back(r); }
};

// ---------------------------------------------------------------------------------
// One run of a game client: the test binary started again with kClientEnv naming
// what to do. The menu scene holds only the friends lobby.

class FriendsClient {
  public:
    explicit FriendsClient(const json& config)
        : config_(config), app_(1.0 / 60.0, config["seed"]) {}

    json Run() {
        Application::Reset();
        AudioMixer::Instance().SetDevice(&audio_);
        PersistentData::SetPath(config_["data"].get<std::string>());
        LanguageController::ResetForTests();
        SetDeviceLanguageOverride("en");
        ServerClientSettings::SetServerUrlOverride(config_["server"].get<std::string>());
        GameRoomScene::Register(app_.world());
        app_.world().RegisterScene("MainMenu", [](Node& root) {
            GameRoomScene::EnsureServices();
            Node* menu = root.AddChild("Menu");
            menu->rect().SetStretch();
            menu->AddComponent<Canvas>();
            menu->AddComponent<GraphicRaycaster>();
            OpenFacebookLobby(*menu);
        });
        GameRoomScene::EnsureServices();
        PlayerData& record = UserPreferences::Instance()->playerData;
        record.userId = config_["account"];
        record.playerName = config_["nick"];
        served_ = HttpNetworkManager::Instance()->onServed.Subscribe(
            [this](const HttpRequest& request, const HttpResponse&) {
                ++served[static_cast<int>(request.requestType)];
            });
        deadline_ =
            std::chrono::steady_clock::now() + std::chrono::seconds(config_.value("seconds", 60));
        const std::string action = config_["action"];
        if (action == "register")
            return Register();
        controller_ = FacebookController::Instance();
        // The multiplayer menu opens the lobby once the social login is through.
        controller_->LogInUser();
        EXPECT_TRUE(Until([&] { return controller_->IsLoggedIn(); }));
        EXPECT_TRUE(app_.world().LoadScene("MainMenu"));
        app_.StepFrame();
        if (action == "add")
            return Add();
        if (action == "accept")
            return Accept();
        if (action == "create")
            return Create();
        if (action == "play")
            return Play(config_["room"]);
        return List();
    }

  private:
    bool Until(const std::function<bool()>& done) {
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline_)
                return false;
            app_.StepFrame();
            if (HttpNetworkManager* m = HttpNetworkManager::Instance())
                m->WaitForNetwork(0.002);
        }
        return true;
    }
    FacebookLobby* Lobby() { return app_.world().FindComponent<FacebookLobby>(); }
    UI_AddFriendRow* Row() {
        FacebookLobby* lobby = Lobby();
        return lobby ? lobby->addFriendRow : nullptr;
    }
    bool Says(const char* key) {
        return Row() && Row()->message &&
               Row()->message->text == LanguageController::Instance().GetString(key);
    }
    // The lobby is shown and has taken in a games list since.
    bool Listed(int lists = 1) {
        return Lobby() && Lobby()->isVisible &&
               served[static_cast<int>(HttpRequestType::GetWithFriendsGames)] >= lists &&
               !Lobby()->IsFading();
    }
    bool FriendsKnown() {
        return controller_->IsFriendsListDownloaded() && controller_->FriendsCount() > 0;
    }

    json Register() {
        Registration registration;
        auto* communication = app_.root().AddChild("Screen")->AddComponent<ServerCommunication>();
        communication->RegisterUser(&registration, config_["nick"].get<std::string>());
        EXPECT_TRUE(Until([&] { return !registration.outcomes.empty(); }));
        UserPreferences::Instance()->Save();
        return {{"ok", !registration.outcomes.empty() &&
                           registration.outcomes[0] == REGISTER_RESPONSE::SUCCESS}};
    }

    json Add() {
        EXPECT_TRUE(Until([&] { return Listed() && Row() && Row()->node()->activeInHierarchy(); }));
        EXPECT_TRUE(app_.Tap(kLobby + "AddFriend/NickField"));
        app_.Type(config_["friend"].get<std::string>());
        EXPECT_TRUE(app_.Tap(kLobby + "AddFriend/AddButton"));
        const bool sent = Until([&] { return Says("friends_request_sent"); });
        return {{"ok", sent}};
    }

    json Accept() {
        const std::string request = kLobby + "AddFriend/Requests/Request_1";
        EXPECT_TRUE(Until([&] {
            return Listed() && app_.IsActive(request) &&
                   app_.Get<Text>(request + "/Nick")->text == config_["friend"];
        }));
        EXPECT_TRUE(app_.Tap(request + "/AcceptButton"));
        const bool friends = Until([&] { return Says("friends_now_friends") && FriendsKnown(); });
        return {{"ok", friends}, {"friends", controller_->FriendsCount()}};
    }

    json Create() {
        EXPECT_TRUE(Until([&] { return Listed() && FriendsKnown(); }));
        EXPECT_TRUE(app_.Tap(kLobby + "CreateButton"));
        FacebookGameCreator* creator = nullptr;
        EXPECT_TRUE(Until([&] {
            creator = app_.world().FindComponent<FacebookGameCreator>();
            return creator && !creator->friendsPanels.empty() && !creator->IsFading() &&
                   app_.IsTouchable(kCreator + "List/Content/Friend_1");
        }));
        if (!creator)
            return {{"ok", false}};
        EXPECT_TRUE(app_.Tap(kCreator + "List/Content/Friend_1"));
        app_.Advance(0.3);
        EXPECT_TRUE(app_.Tap(kCreator + "CreateButton"));
        return PlayTurn();
    }

    json Play(int room) {
        const std::string game = kLobby + "Games/Content/Game_" + std::to_string(room);
        EXPECT_TRUE(Until([&] { return Listed() && FriendsKnown() && app_.TryFind(game); }))
            << "room " << room << " is not listed";
        app_.Advance(0.1);
        EXPECT_TRUE(app_.Tap(game));
        return PlayTurn();
    }

    json List() {
        EXPECT_TRUE(Until([&] { return Listed(); }));
        json rooms = json::array();
        for (auto* panel : Lobby()->spawnedPanels)
            rooms.push_back(panel->data.room_id);
        return {{"ok", true}, {"rooms", rooms}};
    }

    static GameRoomController* Engine() { return test::RoomPlayer::Engine(); }
    Node* Summary() { return player_.Summary(); }

    // In the game room: the opponents' moves since our last one play out, then our
    // own turn through the buttons; the run ends when the turn has passed on and our
    // moves are with the server, or at the summary, which is left with its continue
    // button (that releases the game) once the level is over.
    json PlayTurn() {
        bool played = false;
        json result;
        const bool done = Until([&] {
            GameRoomController* engine = Engine();
            if (!engine || !engine->CurrentPlayer())
                return false;
            auto* sync = engine->node()->GetComponent<OnlineRoomSync>();
            if (engine->IsLevelOver())
                return Summary() != nullptr;
            // The loading screen still fades out over the room.
            if (auto* loading = LoadingCanvasController::Instance(); loading && loading->Busy())
                return false;
            InGamePlayerLocal* on = engine->CurrentPlayer();
            if (on->IsBot())
                return played && sync && !sync->HasUnsentMoves();
            // One letter a run, then the turn goes to the friend: each device comes
            // back to the game several times.
            if (played && player_.PassWhenOffered())
                return false;
            if (player_.Step())
                played = true;
            return false;
        });
        result["ok"] = done;
        GameRoomController* engine = Engine();
        if (!engine)
            return result;
        auto* setup = engine->node()->GetComponent<GameRoomSetup>();
        result["room"] = setup && setup->networkRoomData ? setup->networkRoomData->room_id : 0;
        result["account"] = config_["account"];
        result["over"] = engine->IsLevelOver();
        result["played"] = played;
        result["taps"] = player_.Taps();
        result["sentence"] = engine->GetGameInfo().sentence;
        for (auto& p : engine->InGamePlayers())
            result["money"].push_back(p->Money());
        if (engine->IsLevelOver()) {
            result["summary"] = Summary()->name();
            app_.Advance(1.0);
            const int unmarks = static_cast<int>(HttpRequestType::UnmarkFriendsGame);
            EXPECT_TRUE(app_.Tap(test::PathOf(Summary()) + "/Content/ContinueButton"));
            result["released"] = Until([&] { return served[unmarks] > 0; });
        }
        return result;
    }

    json config_;
    test::TestApp app_;
    RecordingAudioDevice audio_;
    test::RoomPlayer player_{app_};
    FacebookController* controller_ = nullptr;
    Subscription served_;
    std::map<int, int> served;
    std::chrono::steady_clock::time_point deadline_;
};

TEST(FriendsClient, RunsOnce) {
    const char* settings = std::getenv(kClientEnv);
    if (!settings)
        GTEST_SKIP() << "run by FriendsGameOnServer as a client of its own";
    std::ifstream in(settings);
    const json config = json::parse(in);
    json result = FriendsClient(config).Run();
    std::ofstream(config["result"].get<std::string>()) << result.dump();
}

// ---------------------------------------------------------------------------------
// The game

#ifdef VELMORA_HAS_SERVER

class FriendsGameOnServer : public ::testing::Test {
  protected:
    // One run of a client: started, waited for, its result read.
    json Run(const std::string& account, const std::string& nick, json config) {
        const auto data = dir.path() / ("client_" + account);
        std::filesystem::create_directories(data);
        config["server"] = server.BaseUrl();
        config["data"] = data.string();
        config["account"] = account;
        config["nick"] = nick;
        config["seed"] = ++runs;
        config["result"] = (data / "result.json").string();
        std::filesystem::remove(data / "result.json");
        const auto settings = data / "client.json";
        std::ofstream(settings) << config.dump();
        const pid_t pid = test::SpawnSelf("FriendsClient.RunsOnce", kClientEnv, settings.string(),
                                          data / "client.log");
        int status = 0;
        waitpid(pid, &status, 0);
        std::ifstream in(data / "result.json");
        json r = json::parse(in, nullptr, false);
        const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !r.is_discarded() &&
                        r.value("ok", false);
        if (!ok) {
            const std::string text = Files::ReadAll(data / "client.log").value_or("");
            ADD_FAILURE() << nick << " " << config["action"] << " failed: " << r.dump()
                          << "\nlog ends:\n"
                          << text.substr(text.size() > 6000 ? text.size() - 6000 : 0);
        }
        return r.is_discarded() ? json::object() : r;
    }

    json Room(const std::string& account, int64_t room) {
        httplib::Client client("127.0.0.1", Port());
        json body = {{"google_id", account}, {"ios", 0}, {"room_id", room}};
        auto r = client.Post("/VelmoraGameController.php?t=2", body.dump(), "application/json");
        return r ? json::parse(r->body, nullptr, false) : json();
    }
    int Port() {
        const std::string& url = server.BaseUrl();
        return std::stoi(url.substr(url.rfind(':') + 1));
    }

    test::TempDir dir;
    test::ServerProcess server{VELMORA_BINARY_DIR, dir.path() / "server.db"};
    int runs = 0;
};

TEST_F(FriendsGameOnServer, TwoFriendsPlayOneGameOverManyRunsToItsEndAndReleaseIt) {
    ASSERT_FALSE(server.BaseUrl().empty()) << "velmora-server did not start";
    const std::string marta = "7101", bruno = "7102";
    ASSERT_TRUE(Run(marta, "Marta", {{"action", "register"}}).value("ok", false));
    ASSERT_TRUE(Run(bruno, "Bruno", {{"action", "register"}}).value("ok", false));
    // Friends through the lobby's row: Marta asks, Bruno accepts in his lobby.
    ASSERT_TRUE(Run(marta, "Marta", {{"action", "add"}, {"friend", "Bruno"}}).value("ok", false));
    ASSERT_EQ(Run(bruno, "Bruno", {{"action", "accept"}, {"friend", "Marta"}}).value("friends", 0),
              1);

    // Marta creates the game with Bruno and plays the first turn.
    json first = Run(marta, "Marta", {{"action", "create"}});
    const int room = first.value("room", 0);
    ASSERT_GT(room, 0) << first.dump();
    const std::string sentence = first.value("sentence", "");
    ASSERT_FALSE(sentence.empty());

    // Then one run per turn, for whoever the room waits for, until the game is over.
    const std::map<int, std::pair<std::string, std::string>> seats = {{0, {marta, "Marta"}},
                                                                      {1, {bruno, "Bruno"}}};
    std::map<std::string, json> lastRun;
    lastRun[marta] = first;
    std::map<std::string, int> gameRuns{{marta, 1}};
    int turns = 1;
    std::set<std::string> released;
    std::vector<json> finals;  // the runs that saw the end
    for (; turns < 120; ++turns) {
        const json state = Room(marta, room);
        ASSERT_TRUE(state.contains("turn")) << state.dump();
        if (state.value("finished", 0) > 0)
            break;
        const auto& [account, nick] = seats.at(state["turn"].get<int>());
        json r = Run(account, nick, {{"action", "play"}, {"room", room}});
        ASSERT_TRUE(r.value("ok", false)) << "turn " << turns;
        EXPECT_EQ(r.value("sentence", ""), sentence) << "the same puzzle on both devices";
        lastRun[account] = r;
        ++gameRuns[account];
        if (r.value("over", false)) {
            EXPECT_TRUE(r.value("released", false));
            released.insert(account);
            finals.push_back(r);
            break;
        }
    }
    const json end = Room(marta, room);
    ASSERT_EQ(end.value("finished", 0), 1) << "not over after " << turns << " turns";
    ASSERT_TRUE(end["winner"].is_object()) << end.dump();

    // The other player opens it once more, sees it end and leaves the summary too.
    for (const auto& [seat, who] : seats) {
        if (released.count(who.first))
            continue;
        json r = Run(who.first, who.second, {{"action", "play"}, {"room", room}});
        EXPECT_TRUE(r.value("over", false)) << r.dump();
        EXPECT_TRUE(r.value("released", false));
        finals.push_back(r);
        ++gameRuns[who.first];
    }
    // Each client came back to the game more than once, every time from its folder.
    EXPECT_GE(gameRuns[marta], 2);
    EXPECT_GE(gameRuns[bruno], 2);
    // Both devices saw the same end as the server: its scores, its winner.
    std::vector<int> scores;
    for (const json& u : end["users"])
        scores.push_back(u["score"]);
    ASSERT_EQ(finals.size(), 2u);
    for (const json& r : finals) {
        EXPECT_EQ(r["money"].get<std::vector<int>>(), scores) << r.dump();
        const bool won = r.value("summary", "").find("Win") != std::string::npos;
        const int seat = r["account"] == marta ? 0 : 1;
        EXPECT_EQ(won, end["winner"]["turn"] == seat) << r.dump();
    }
    // Gone from both lists.
    for (const auto& [seat, who] : seats) {
        json listed = Run(who.first, who.second, {{"action", "list"}});
        EXPECT_EQ(listed.value("rooms", json::array()), json::array()) << who.second;
    }
}

#endif

}  // namespace
}  // namespace velmora
