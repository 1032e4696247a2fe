// The hot-seat creator and the friends games' panels drawn off screen, compared with
// references (scripts/update_screenshots.sh lobbies redraws them), and every text of
// those panels measured with the real fonts in each of the 17 languages.
#include <gtest/gtest.h>

#include <httplib.h>

#include <filesystem>
#include <functional>

#include "engine/core/Random.h"
#include "engine/io/Files.h"
#include "engine/platform/DeviceLanguage.h"
#include "engine/platform/NetworkReachability.h"
#include "engine/scene/Templates.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/game_room_scene/GameRoomScene.h"
#include "game/lobbies/FacebookGameCreator.h"
#include "game/lobbies/FacebookLobby.h"
#include "game/lobbies/FriendsPanels.h"
#include "game/lobbies/HotSeatCreator.h"
#include "game/lobbies/UI_AddFriendRow.h"
#include "game/lobbies/UI_PopupWindow.h"
#include "game/localization/LanguageController.h"
#include "game/server_client/HttpNetworkManager.h"
#include "game/server_client/ServerClientFixture.h"
#include "game/server_client/ServerClientSettings.h"
#include "game/social/FacebookController.h"
#include "sdl/SdlTestUtil.h"
#include "support/ScriptedSocialSdk.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Answers the friends lobby: the social id taken, and one games list.
struct GamesServer : test::ScriptedServer {
    // The list is moved into the handler, which keeps it for as long as the server answers. Only
    // the game controller's script gets it, and any other request gets the plain result of 0.
    explicit GamesServer(std::string list) {
        SetScript([list = std::move(list)](const test::SeenRequest& seen, httplib::Response& res) {
            const bool games = seen.script == "VelmoraGameController";
            res.set_content(games ? list : R"({"result":0})", "application/json");
        });
    }
};

// Draws the lobby panels on an empty menu, with a scripted social network standing in for the real
// one and, in the lobby test, a local server answering with a list of games. Start builds the app
// and the script of answers, then a test opens a panel on menu, advances frames or taps, and
// compares or measures. Start may be called many times in one test, and menu belongs to the app of
// the latest call. OpenFriendsScreen is what sets creator.
class LobbyScreens : public ::testing::Test {
  protected:
    void SetUp() override { Start("en"); }
    void TearDown() override {
        // The app is destroyed before the overrides are lifted, so nothing in it runs on against
        // the real network or server address. The factory is cleared as well because its lambda
        // holds this fixture's pointer.
        app.reset();
        ServerClientSettings::SetServerUrlOverride(std::nullopt);
        SetNetworkState(nullptr);
        FacebookController::SetSdkFactory({});
        SetDeviceLanguageOverride(std::nullopt);
    }
    void Start(const std::string& language) {
        app.reset();
        PersistentData::SetPath(dir.path());
        LanguageController::ResetForTests();
        SetDeviceLanguageOverride(language);
        app = test::OffscreenApp(360, 640);
        ASSERT_TRUE(app->ok());
        Random::Seed(3, 4);
        GameRoomScene::EnsureServices();
        // The lambda reads script when it is called, not here, so the answers filled in below
        // still reach an SDK created after Start. The tests ask for FacebookController::Instance()
        // once Start is done.
        FacebookController::SetSdkFactory(
            [this] { return std::make_unique<test::ScriptedSdk>(script); });
        // Assigned and not appended, so another Start leaves one set of answers. The lobby test
        // gives seat 0 this same id to mark it as the local player's.
        script.answers[FacebookController::kMePath] = {{"", {{"id", "me-1"}, {"name", "Ana"}}}};
        // The names differ in length and letters, and one is a single word. Each id is "id-"
        // followed by the name, a form the lobby test repeats for its friends' seats.
        nlohmann::json data = nlohmann::json::array();
        for (const char* name :
             {"Bogumiła Wiśniewska", "Cyprian Nowak", "Daria Lis", "Edmund", "Florentyna Zawadzka"})
            data.push_back({{"id", std::string("id-") + name}, {"name", name}});
        script.answers[FacebookController::kFriendsPath] = {{"", {{"data", data}}}};
        menu = test::ScreenCanvas(app->world(), "Menu");
        menu->AddComponent<Image>()->picture = "UI/Backdrop";
    }
    void Advance(double seconds) {
        // Frames advance simulated time, while a request to the local server takes real time. The
        // short wait after each frame lets answers arrive between frames, and it is left out while
        // no network manager exists.
        for (double t = 0; t < seconds - 1e-9; t += kFrame) {
            app->Frame(kFrame);
            if (HttpNetworkManager* m = HttpNetworkManager::Instance())
                m->WaitForNetwork(0.005);
        }
    }
    // A tap at the node's centre, as the window delivers one.
    void Tap(Node* n) {
        // The centre is read once, so press and release land on the same point even if the node
        // moves in the frame between them. That frame lets the press be handled on its own, and
        // the 0.4 s after the release (24 frames) lets the panel react.
        const Vec2 at = n->WorldCenter();
        EventSystem::Current()->PointerDown(at);
        app->Frame(kFrame);
        EventSystem::Current()->PointerUp(at);
        Advance(0.4);
    }

    // Every active text under `root` fits its box with the real fonts.
    void ExpectTextsFit(Node* root, const std::string& language) {
        // Walks the tree with a stack of its own in place of recursion. An inactive node is
        // dropped with all its children, so a caller that wants a hidden text measured has to
        // activate it first.
        std::vector<Node*> stack{root};
        while (!stack.empty()) {
            Node* n = stack.back();
            stack.pop_back();
            if (!n->activeInHierarchy())
                continue;
            if (auto* t = n->GetComponent<Text>(); t && !t->text.empty()) {
                // Measured afresh from the text, size and weight, so a text changed a moment ago
                // can be checked without running a frame.
                Vec2 size = TextMeasurer::Current().Measure(t->text, t->fontSize, t->bold);
                Rect box = n->LocalRect();
                // The half unit is room for rounding: a box 120 wide takes 120.5.
                EXPECT_LE(size.x, box.width + 0.5f)
                    << language << ": " << n->name() << " \"" << t->text << "\"";
                EXPECT_LE(size.y, box.height + 0.5f)
                    << language << ": " << n->name() << " \"" << t->text << "\"";
            }
            for (size_t i = 0; i < n->ChildCount(); ++i)
                stack.push_back(n->Child(i));
        }
    }

    void OpenFriendsScreen() {
        auto* c = FacebookController::Instance();
        // Gives the friends list up to 30 frames, half a second, before the creator opens. Running
        // out is not an error here; a caller that needs the friends checks the panels itself.
        for (int i = 0; i < 30 && !c->IsFriendsListDownloaded(); ++i)
            app->Frame(kFrame);
        creator = OpenFacebookGameCreator(*menu);
        Advance(0.5);
    }

    test::TempDir dir;
    std::unique_ptr<SdlApp> app;
    test::ScriptedSdk::Script script;
    Node* menu = nullptr;
    FacebookGameCreator* creator = nullptr;
};

TEST_F(LobbyScreens, HotSeatCreatorWithThreePlayers) {
    // English, and German for its long words.
    for (const char* language : {"en", "de"}) {
        SCOPED_TRACE(language);
        // SetUp has already started English, but each pass starts again so that both languages
        // begin from an untouched creator.
        Start(language);
        HotSeatCreator* hotSeat = OpenHotSeatCreator(*menu);
        ASSERT_NE(hotSeat, nullptr);
        Advance(0.5);
        // Index 2 is the third seat. It is added by a real tap, so the way from the event system
        // to the seat is tested along with the picture.
        Tap(hotSeat->spots[2]->addPlayerRect);
        Advance(0.5);
        ASSERT_TRUE(hotSeat->spots[2]->IsSelected);
        EXPECT_EQ(app->renderer().stats().placeholders, 0u);
        // English keeps the bare name, "hot_seat_creator", and German becomes
        // "hot_seat_creator_de".
        EXPECT_TRUE(test::MatchesReference(
            *app, std::string("hot_seat_creator") + (language == std::string("en") ? "" : "_de")));
    }
}

TEST_F(LobbyScreens, FriendsCreatorWithThreeFriendsChosen) {
    OpenFriendsScreen();
    ASSERT_NE(creator, nullptr);
    // The five friends scripted in Start. With fewer panels the indices tapped below would run
    // past the end.
    ASSERT_EQ(creator->friendsPanels.size(), 5u);
    // Leaves 1 and 4 untouched, so the picture holds chosen and unchosen friends side by side.
    for (int i : {0, 2, 3})
        Tap(creator->friendsPanels[static_cast<size_t>(i)]->node());
    ASSERT_EQ(creator->selectedFriends.size(), 3u);
    EXPECT_EQ(app->renderer().stats().placeholders, 0u);
    EXPECT_TRUE(test::MatchesReference(*app, "friends_creator"));
}

TEST_F(LobbyScreens, FriendsGamePanelsInTheirThreeStatesAndTheAddFriendRow) {
    FacebookController::Instance();
    Advance(0.2);
    // Templates::Create further down finds a panel by its template, which has to be registered by
    // then.
    UI_FacebookGamePanel::RegisterTemplates();
    UI_AddFriendRow::RegisterTemplates();
    struct State {
        int turn, connected, timeLeft;
    };
    float y = 420;
    // In order: seat 0 to move with plenty of time, seat 1 to move with under a minute left, and
    // seat 0 not connected with no time left. The panels stand at y 420, 260 and 100.
    for (State s : {State{0, 1, 5000}, State{1, 1, 59}, State{1, 0, 0}}) {
        NetworkGameRoomData room;
        room.room_id = 1;
        room.turn = s.turn;
        room.time_left = s.timeLeft;
        for (int i = 0; i < 3; ++i) {
            NetworkUser u;
            u.turn = i;
            // Only seat 0 takes the state's value, and the other two stay connected in all three
            // rooms.
            u.connected = i == 0 ? s.connected : 1;
            u.facebook_id = "nobody-" + std::to_string(i);
            room.users.push_back(u);
        }
        Node* n = Templates::Create(UI_FacebookGamePanel::kTemplate, *menu);
        n->rect().anchoredPosition = {0, y};
        n->GetComponent<UI_FacebookGamePanel>()->Setup(room);
        y -= 160;
    }
    // The row shows where the friends graph is the game server's own; with the
    // scripted network it hides, so it is shown here by hand.
    Node* row = Templates::Create(UI_AddFriendRow::kTemplate, *menu);
    row->rect().anchoredPosition = {0, -300};
    auto* rowPart = row->GetComponent<UI_AddFriendRow>();
    // The row gets its frames to hide itself first. Activated before that, it could be hidden
    // again before the picture.
    Advance(0.1);
    row->SetActive(true);
    rowPart->waiting = {"Zofia", "Radek"};
    rowPart->message->text = LanguageController::Instance().GetString("friends_request_sent");
    Advance(0.1);
    // The node names count from 1 and waiting counts from 0, so Request_1 shows waiting[0].
    for (int i = 1; i <= 2; ++i) {
        Node* r = row->Find("Requests/Request_" + std::to_string(i));
        r->SetActive(true);
        r->Find("Nick")->GetComponent<Text>()->text = rowPart->waiting[static_cast<size_t>(i - 1)];
    }
    Advance(0.1);
    EXPECT_EQ(app->renderer().stats().placeholders, 0u);
    EXPECT_TRUE(test::MatchesReference(*app, "friends_game_panels"));
}

TEST_F(LobbyScreens, FriendsLobbyWithGamesInTheirThreeStates) {
    // Our turn with 5000 s left, a friend's with 59 s, and one whose time ran out.
    nlohmann::json rooms = nlohmann::json::array();
    struct State {
        int id, turn, connected, timeLeft, seats;
    };
    for (State s : {State{11, 0, 1, 5000, 3}, State{12, 1, 1, 59, 2}, State{13, 1, 0, 0, 4}}) {
        nlohmann::json users = nlohmann::json::array();
        for (int i = 0; i < s.seats; ++i)
            users.push_back({{"turn", i},
                             {"connected", i == 0 ? s.connected : 1},
                             {"facebook_id", i == 0 ? "me-1" : "id-Daria Lis"}});
        rooms.push_back({{"room_id", s.id},
                         {"users", users},
                         {"turn", s.turn},
                         {"user_turn", 0},
                         {"time_left", s.timeLeft}});
    }
    // The network state and the server address are both set before the lobby opens, so its first
    // request already goes to this server.
    GamesServer server(nlohmann::json{{"rooms", rooms}}.dump());
    SetNetworkState(std::make_shared<FixedNetworkState>());
    ServerClientSettings::SetServerUrlOverride(server.BaseUrl());
    FacebookController::Instance();
    FacebookLobby* lobby = OpenFacebookLobby(*menu);
    ASSERT_NE(lobby, nullptr);
    Advance(0.6);
    // The desktop's add-friend row (hidden over the scripted network), a request
    // waiting in it.
    lobby->addFriendRow->node()->SetActive(true);
    lobby->addFriendRow->waiting = {"Zofia"};
    Node* request = lobby->addFriendRow->node()->Find("Requests/Request_1");
    request->SetActive(true);
    request->Find("Nick")->GetComponent<Text>()->text = "Zofia";
    // At most 200 rounds of 0.1 s, or 20 s of simulated time, ending as soon as the three games
    // are there. The assertion below reports a list that never came.
    for (int i = 0; i < 200 && lobby->spawnedPanels.size() < 3; ++i)
        Advance(0.1);
    Advance(2.0);  // one more list, laid out with the row
    ASSERT_EQ(lobby->spawnedPanels.size(), 3u);
    // The count-downs stand where they were when the picture is taken.
    for (auto* panel : lobby->spawnedPanels)
        panel->timer->Set(static_cast<float>(panel->data.time_left));
    // A single frame draws the timers just set. More frames would let them count down away from
    // the reference.
    app->Frame(kFrame);
    EXPECT_EQ(app->renderer().stats().placeholders, 0u);
    EXPECT_TRUE(test::MatchesReference(*app, "friends_lobby"));
}

TEST_F(LobbyScreens, TimeOutWindow) {
    UI_PopupWindow* window = OpenTimeOutPopup(*menu);
    ASSERT_NE(window, nullptr);
    Advance(0.6);
    // Checked apart from the placeholder count, which would also be zero if the window showed no
    // picture at all.
    EXPECT_NE(window->ShownImage(), nullptr);
    EXPECT_EQ(app->renderer().stats().placeholders, 0u);
    EXPECT_TRUE(test::MatchesReference(*app, "friends_time_out"));
}

TEST_F(LobbyScreens, EveryTextFitsItsBoxInEveryLanguage) {
    namespace fs = std::filesystem;
    // Counted along the way and compared at the end, so a missing or empty folder cannot pass with
    // nothing measured.
    int languages = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(VELMORA_RESOURCES_DIR) / "Strings")) {
        if (entry.path().extension() != ".ini")
            continue;
        const std::string language = entry.path().stem().string();
        ++languages;
        Start(language);
        HotSeatCreator* hotSeat = OpenHotSeatCreator(*menu);
        Advance(0.5);
        // Fills the whole table before measuring, so the texts of taken seats are covered. Seats
        // already selected are skipped, as they need no tap to be added.
        for (auto* spot : hotSeat->spots)
            if (!spot->IsSelected)
                Tap(spot->addPlayerRect);
        Advance(0.5);
        ExpectTextsFit(hotSeat->node(), language);
        // The creator is taken away before the friends screen opens on the same canvas. The panels
        // opened after it may stay, since each is measured from its own root.
        Destroy(hotSeat->node());
        Advance(0.1);
        OpenFriendsScreen();
        ExpectTextsFit(creator->node(), language);
        UI_FacebookGamePanel::RegisterTemplates();
        Node* game = Templates::Create(UI_FacebookGamePanel::kTemplate, *menu);
        NetworkGameRoomData room;
        room.users.resize(4);
        room.users[0].connected = 1;
        // One second short of a day, 23 h 59 min 59 s, so hours, minutes and seconds are all at
        // their largest.
        room.time_left = 86399;
        game->GetComponent<UI_FacebookGamePanel>()->Setup(room);
        ExpectTextsFit(game, language);
        UI_AddFriendRow::RegisterTemplates();
        Node* row = Templates::Create(UI_AddFriendRow::kTemplate, *menu);
        Advance(0.1);
        row->SetActive(true);
        auto* rowPart = row->GetComponent<UI_AddFriendRow>();
        // The messages share one label, so each is put in and measured in turn. A message added to
        // the row has to be added here to be covered.
        for (const char* key :
             {"friends_request_sent", "friends_now_friends", "friends_no_such_nick",
              "friends_oneself", "friends_already_asked", "friends_already_friends",
              "friends_no_request", "friends_no_answer"}) {
            rowPart->message->text = LanguageController::Instance().GetString(key);
            ExpectTextsFit(row, language);
        }
        Node* request = row->Find("Requests/Request_1");
        request->SetActive(true);
        // A row of W, among the widest letters of a proportional font, stands in for the worst
        // nick.
        request->Find("Nick")->GetComponent<Text>()->text = "WWWWWWWWWWWWWWWW";
        ExpectTextsFit(row, language);
        // The lobby, with its empty-list line, and the time-out window with each of
        // its pictures.
        FacebookLobby* lobby = OpenFacebookLobby(*menu);
        Advance(0.5);
        // The line is hidden unless shown by hand, and ExpectTextsFit would skip it.
        lobby->node()->FindDeep("Empty")->SetActive(true);
        ExpectTextsFit(lobby->node(), language);
        UI_PopupWindow* window = OpenTimeOutPopup(*menu);
        Advance(0.5);
        ExpectTextsFit(window->node(), language);
    }
    EXPECT_EQ(languages, 17);
}

}  // namespace
}  // namespace velmora
