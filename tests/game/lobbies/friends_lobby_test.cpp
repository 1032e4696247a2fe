// The friends lobby against a scripted server: the social id first, then the games
// list asked again 1.5 s after every answer, the panels brought in line with each
// list, a game whose time ran out unmarked and gone with the time-out window, a tap on
// a running game leading into the game room, failures closing the lobby, and a lobby
// closed while an answer is on its way.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/platform/DeviceLanguage.h"
#include "engine/ui/Graphic.h"
#include "game/game_room/LevelData.h"
#include "game/lobbies/FacebookGameCreator.h"
#include "game/lobbies/FacebookLobby.h"
#include "game/lobbies/FriendsPanels.h"
#include "game/lobbies/UI_PopupWindow.h"
#include "game/localization/LanguageController.h"
#include "game/server_client/ServerClientFixture.h"
#include "game/social/FacebookController.h"
#include "support/ScriptedSocialSdk.h"

namespace velmora {
namespace {

using nlohmann::json;
using test::ScriptedSdk;
using test::ScriptedServer;
using test::SeenRequest;
using test::ServerClientWorld;

// The request kinds, as numbered in HttpRequestType.
constexpr int kSetFacebookId = 8;
constexpr int kGetGames = 15;
constexpr int kUnmark = 16;
int Kind(const SeenRequest& seen) {
    if (seen.script == "velmora")
        return seen.t;
    return seen.t == 5 ? kGetGames : seen.t == 6 ? kUnmark : -1;
}
const std::string kLobby = "Menu/UI_FacebookLobby/";
const std::string kGames = kLobby + "Panel/Games/Content/";

// A room seen by the player at seat 0 ("me-1"), with a friend at seat 1.
json Room(int id, int turn, int connected = 1, int timeLeft = 3000) {
    json users = json::array();
    for (int i = 0; i < 2; ++i)
        users.push_back({{"name", i == 0 ? "Ana" : "Bo"},
                         {"score", 0},
                         {"gender", 1},
                         {"avatar", 0},
                         {"turn", i},
                         {"connected", i == 0 ? connected : 1},
                         {"facebook_id", i == 0 ? "me-1" : "id-Bo"}});
    return {{"room_id", id},
            {"users", users},
            {"moves", json::array()},
            {"turn", turn},
            {"start", 1},
            {"finished", 0},
            {"winner", false},
            {"user_turn", 0},
            {"time_left", timeLeft},
            {"question", {{"question", "WYjJ"}, {"hint", "X"}}}};
}

class FriendsLobbyTest : public ::testing::Test {
  protected:
    FriendsLobbyTest() {
        LanguageController::ResetForTests();
        SetDeviceLanguageOverride("en");
        FacebookController::SetSdkFactory([this] { return std::make_unique<ScriptedSdk>(sdk); });
        sdk.answers[FacebookController::kMePath] = {{"", {{"id", "me-1"}, {"name", "Ana"}}}};
        sdk.answers[FacebookController::kFriendsPath] = {
            {"", {{"data", json::array({{{"id", "id-Bo"}, {"name", "Bo Lane"}}})}}}};
        server.SetScript([this](const SeenRequest& seen, httplib::Response& res) {
            std::unique_lock lock(mutex);
            json answer = {{"result", 0}};
            if (Kind(seen) == kSetFacebookId && refuseId)
                answer = {{"result", -1}};
            if (Kind(seen) == kGetGames) {
                ++gamesAsked;
                answer = {{"rooms", rooms}};
            }
            if (Kind(seen) == kUnmark) {
                const int id = json::parse(seen.body).value("room_id", 0);
                rooms.erase(std::remove_if(rooms.begin(), rooms.end(),
                                           [&](const json& r) { return r["room_id"] == id; }),
                            rooms.end());
            }
            if (Kind(seen) == kGetGames && !badList.empty()) {
                res.status = badStatus;
                res.set_content(badList, "application/json");
                return;
            }
            res.set_content(answer.dump(), "application/json");
        });
        Node* menu = w.app.root().AddChild("Menu");
        menu->rect().SetStretch();
    }
    ~FriendsLobbyTest() override {
        FacebookController::SetSdkFactory({});
        SetDeviceLanguageOverride(std::nullopt);
    }

    FacebookLobby* Open() {
        social = FacebookController::Instance();
        lobby = OpenFacebookLobby(*w.app.Find("Menu"));
        lobby->onClosed = [this] { ++closed; };
        return lobby;
    }
    int Seen(int t) {
        int n = 0;
        for (const auto& s : server.Seen())
            n += Kind(s) == t;
        return n;
    }
    // Pumps until the lobby has taken in `n` games lists in all.
    bool Lists(int n) {
        return w.PumpUntil(
            [&] { return Seen(kGetGames) >= n && w.manager->GetRequestsNumber() == 0; });
    }
    std::vector<int> Shown() {
        std::vector<int> ids;
        for (auto* panel : lobby->spawnedPanels)
            ids.push_back(panel->data.room_id);
        return ids;
    }
    void SetRooms(json list) {
        std::lock_guard lock(mutex);
        rooms = std::move(list);
    }
    bool ProblemsShown() { return w.app.TryFind("Menu/UI_ServerProblemPanel") != nullptr; }

    // Before the server: its threads read them until it is gone.
    std::mutex mutex;
    json rooms = json::array();
    bool refuseId = false;
    std::string badList;
    int badStatus = 200;
    std::atomic<int> gamesAsked{0};
    ScriptedServer server;
    ServerClientWorld w{server.BaseUrl()};
    ScriptedSdk::Script sdk;
    FacebookController* social = nullptr;
    FacebookLobby* lobby = nullptr;
    int closed = 0;
};

TEST_F(FriendsLobbyTest, ListsTheGamesAndFollowsEveryNewList) {
    SetRooms({Room(1, 0), Room(2, 1), Room(3, 0, 0)});
    Open();
    ASSERT_TRUE(Lists(1));
    // The social id is told first, and only then is the list asked for.
    const auto seen = server.Seen();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(Kind(seen[0]), kSetFacebookId);
    EXPECT_EQ(json::parse(seen[0].body)["facebook_id"], "me-1");
    EXPECT_EQ(Kind(seen[1]), kGetGames);
    EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3}));
    auto* first = lobby->spawnedPanels[0];
    EXPECT_TRUE(first->activeBackground->activeSelf());
    EXPECT_TRUE(lobby->spawnedPanels[1]->inactiveBackground->activeSelf());
    EXPECT_TRUE(lobby->spawnedPanels[2]->completedBackground->activeSelf());
    EXPECT_FALSE(w.app.IsActive(kLobby + "Panel/Empty"));

    // The next list: room 2 is gone, room 1 has moved on to the friend, room 4 is new
    // and comes last. Room 1 keeps its panel.
    SetRooms({Room(4, 0), Room(3, 0, 0), Room(1, 1)});
    ASSERT_TRUE(Lists(2));
    EXPECT_EQ(Shown(), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(lobby->spawnedPanels[0], first);
    EXPECT_TRUE(first->inactiveBackground->activeSelf());
    EXPECT_FALSE(first->activeBackground->activeSelf());
    w.app.StepFrame();
    EXPECT_EQ(w.app.TryFind(kGames + "Game_2"), nullptr);
    // Drawn top to bottom in list order, where a player can tap them.
    EXPECT_GT(w.app.CenterOf(kGames + "Game_1").y, w.app.CenterOf(kGames + "Game_3").y);
    EXPECT_GT(w.app.CenterOf(kGames + "Game_3").y, w.app.CenterOf(kGames + "Game_4").y);
    EXPECT_TRUE(w.app.IsTouchable(kGames + "Game_4"));

    // An empty list says so.
    SetRooms(json::array());
    ASSERT_TRUE(Lists(3));
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(w.app.IsActive(kLobby + "Panel/Empty"));
}

TEST_F(FriendsLobbyTest, TheListIsAskedForAgainOneAndAHalfSecondsAfterEachAnswer) {
    Open();
    ASSERT_TRUE(Lists(1));
    // Game time only: the frames go by, the server answers at once.
    w.app.Advance(1.4);
    w.manager->WaitForNetwork(0.05);
    EXPECT_EQ(gamesAsked.load(), 1);
    ASSERT_TRUE(Lists(2));
    ASSERT_TRUE(Lists(3));
    EXPECT_EQ(Seen(kSetFacebookId), 1);
}

TEST_F(FriendsLobbyTest, AGameWhoseTimeRanOutShowsTheWindowIsUnmarkedAndGoes) {
    SetRooms({Room(5, 0), Room(7, 1, 0)});
    Open();
    ASSERT_TRUE(w.PumpUntil([&] { return social->IsFriendsListDownloaded(); }));
    ASSERT_TRUE(Lists(1));
    w.app.Advance(0.5);
    ASSERT_TRUE(w.app.Tap(kGames + "Game_7"));
    ASSERT_TRUE(w.PumpUntil([&] { return Seen(kUnmark) == 1; }));
    const auto seen = server.Seen();
    auto unmark =
        std::find_if(seen.begin(), seen.end(), [](auto& s) { return Kind(s) == kUnmark; });
    EXPECT_EQ(json::parse(unmark->body)["room_id"], 7);
    EXPECT_EQ(Shown(), std::vector<int>{5});
    w.app.StepFrame();
    EXPECT_EQ(w.app.TryFind(kGames + "Game_7"), nullptr);

    // The window: one of its pictures, touchable once it has faded in.
    const std::string popup = kLobby + UI_PopupWindow::kTimeOutTemplate;
    auto* window = w.app.Get<UI_PopupWindow>(popup);
    ASSERT_NE(window, nullptr);
    int pictures = 0;
    for (Node* n : window->randomImages)
        pictures += n->activeSelf() ? 1 : 0;
    EXPECT_EQ(pictures, 1);
    EXPECT_EQ(window->randomImages.size(), 3u);
    w.app.Advance(0.2);
    EXPECT_TRUE(w.app.TapInactive(popup + "/Panel/OkButton")) << "still fading in";
    w.app.Advance(0.3);
    EXPECT_NE(w.app.TryFind(popup), nullptr);
    ASSERT_TRUE(w.app.Tap(popup + "/Panel/OkButton"));
    w.app.Advance(0.5);
    EXPECT_EQ(w.app.TryFind(popup), nullptr);

    // The server no longer lists it, and the lobby does not bring it back.
    ASSERT_TRUE(Lists(gamesAsked.load() + 1));
    EXPECT_EQ(Shown(), std::vector<int>{5});
}

TEST_F(FriendsLobbyTest, TappingARunningGameMakesItTheLevel) {
    SetRooms({Room(9, 1, 1, 500)});
    Open();
    ASSERT_TRUE(w.PumpUntil([&] { return social->IsFriendsListDownloaded(); }));
    ASSERT_TRUE(Lists(1));
    w.app.Advance(0.5);
    w.globals->levelData.reset();
    ASSERT_TRUE(w.app.Tap(kGames + "Game_9"));
    auto* level = dynamic_cast<FacebookGameLevelData*>(w.globals->levelData.get());
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->Room().room_id, 9);
    EXPECT_EQ(level->Room().users.size(), 2u);
    EXPECT_EQ(Seen(kUnmark), 0);
}

TEST_F(FriendsLobbyTest, AFailedAnswerOpensTheProblemsPanelWhichClosesTheLobby) {
    struct Case {
        const char* what;
        bool refuseId;
        int status;
        const char* list;
    } cases[] = {
        {"social id refused", true, 200, ""},
        {"list refused", false, 200, R"({"result":-1})"},
        {"server error", false, 500, "oops"},
        {"list without rooms", false, 200, R"({"result":0})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard lock(mutex);
            refuseId = c.refuseId;
            badStatus = c.status;
            badList = c.list;
        }
        closed = 0;
        const int before = gamesAsked.load();
        Open();
        ASSERT_TRUE(w.PumpUntil([&] { return ProblemsShown(); }));
        w.app.Advance(2.0);
        EXPECT_EQ(closed, 0) << "the lobby stays until the panel is accepted";
        // The request queue's own second attempt, and no refresh after the failure.
        EXPECT_LE(gamesAsked.load(), before + w.manager->maxAttempts);
        ASSERT_TRUE(w.app.Tap("Menu/UI_ServerProblemPanel/Panel/OkButton"));
        w.app.Advance(1.0);
        EXPECT_EQ(closed, 1);
        EXPECT_FALSE(ProblemsShown());
        EXPECT_EQ(w.app.TryFind("Menu/UI_FacebookLobby"), nullptr) << "gone once faded out";
    }
}

TEST_F(FriendsLobbyTest, TheCloseButtonGivesTheMenuBackAndTheNextOpeningStartsAfresh) {
    SetRooms({Room(1, 0)});
    Open();
    ASSERT_TRUE(Lists(1));
    w.app.Advance(0.5);
    ASSERT_TRUE(w.app.Tap(kLobby + "Panel/CloseButton"));
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(w.app.TapInactive(kLobby + "Panel/CloseButton")) << "fading out";
    EXPECT_EQ(closed, 1);
    w.app.Advance(0.5);
    EXPECT_EQ(w.app.TryFind("Menu/UI_FacebookLobby"), nullptr);
    const int asked = gamesAsked.load();
    w.app.Advance(2.0);
    w.manager->WaitForNetwork(0.05);
    EXPECT_EQ(gamesAsked.load(), asked) << "no refresh after closing";
    Open();
    ASSERT_TRUE(Lists(asked + 1));
    EXPECT_EQ(Shown(), std::vector<int>{1});
    EXPECT_EQ(Seen(kSetFacebookId), 2);
}

TEST_F(FriendsLobbyTest, AnAnswerThatArrivesAfterHidingIsIgnored) {
    SetRooms({Room(1, 0)});
    // Hold the games list until the lobby has been closed.
    std::atomic<bool> hold{true};
    server.SetScript([&](const SeenRequest& seen, httplib::Response& res) {
        if (Kind(seen) == kGetGames) {
            ++gamesAsked;
            while (hold)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        res.set_content(json{{"result", 0}, {"rooms", rooms}}.dump(), "application/json");
    });
    Open();
    ASSERT_TRUE(w.PumpUntil([&] { return gamesAsked.load() == 1; }));
    w.app.Advance(0.5);
    lobby->Hide();
    hold = false;
    ASSERT_TRUE(w.Drain());
    w.app.Advance(3.0);
    w.manager->WaitForNetwork(0.05);
    w.app.StepFrame();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(gamesAsked.load(), 1) << "no refresh is scheduled by the late answer";

    // Opened again (the same lobby): one chain of refreshes, the old answer counted
    // nowhere.
    EXPECT_EQ(OpenFacebookLobby(*w.app.Find("Menu")), lobby);
    EXPECT_EQ(closed, 0);
    ASSERT_TRUE(Lists(2));
    EXPECT_EQ(Shown(), std::vector<int>{1});
    ASSERT_TRUE(Lists(4));
    EXPECT_EQ(Seen(kSetFacebookId), 2);
    EXPECT_EQ(gamesAsked.load(), 4);
}

}  // namespace
}  // namespace velmora
