// The multiplayer page of the main menu, in the whole game from the loading screen on,
// against a scripted game server on loopback: the page toggle, the three modes opening
// their panels and the mode buttons coming back when a panel closes, the sign-in and
// login chains with the waiting, problems and nick panels, the social login before
// the friends lobby, and the page opening again after a hot-seat game of three people
// reached from the menu and played through the room's buttons.
#include <atomic>
#include <chrono>
#include <mutex>
#include <ostream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "game/game_room/GameRoomController.h"
#include "game/game_room/InterfaceFactory.h"
#include "game/game_room/LevelData.h"
#include "game/lobbies/FastGameCreator.h"
#include "game/lobbies/HotSeatCreator.h"
#include "game/lobbies/UI_MainMenuMultiplayerPanel.h"
#include "game/menus/ToggleButton.h"
#include "game/player_state/Globals.h"
#include "game/server_client/ServerClientFixture.h"
#include "game/social/FacebookController.h"
#include "game/startup/StartupFixture.h"
#include "support/RoomPlayer.h"
#include "support/ScriptedSocialSdk.h"
#include "support/ServerProcess.h"

namespace velmora {
namespace {

using nlohmann::json;

const std::string kToggle = "MainMenu/Overlay/PageToggle/";
const std::string kModes = "MainMenu/MultiplayerPage/Modes/";
const std::string kNick = "Panels/UI_NickPanel/Card/";
const std::string kProblem = "Panels/UI_ServerProblemPanel/Panel/OkButton";

struct Answer {
    int status = 200;
    std::string body;
};

const Answer kLoggedIn{200, R"({"result":0,"name":"ANA","date":""})"};

// The social SDK of a player who logs in when asked, or refuses, as the test says.
// The script is shared: the controller (and its SDK) outlives the test's own members.
struct SocialScript {
    test::ScriptedSdk::Script script;
    bool grantsLogin = true;
    int logins = 0;
};

class LoggingInSdk : public test::ScriptedSdk {
  public:
    explicit LoggingInSdk(std::shared_ptr<SocialScript> s) : ScriptedSdk(s->script), s_(s) {}
    void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                  std::function<void()> done) override {
        ++s_->logins;
        if (s_->grantsLogin)
            s_->script.loggedIn = true;
        ScriptedSdk::LogInWithReadPermissions(permissions, std::move(done));
    }

  private:
    std::shared_ptr<SocialScript> s_;
};

class MultiplayerMenuTest : public test::StartupTest {
  protected:
    void SetUp() override {
        StartupTest::SetUp();
        // The device is online and the game server is the scripted one.
        network->Set(NetworkReachability::ReachableViaLocalAreaNetwork);
        ServerClientSettings::SetServerUrlOverride(server.BaseUrl());
        server.SetScript([this](const test::SeenRequest& seen, httplib::Response& res) {
            Answer a = Next(KindOf(seen));
            res.status = a.status;
            res.set_content(a.body, "application/json");
        });
        // Start-up's own login meets a server error: the menu opens without an account.
        Script(HttpRequestType::Login, {{500, ""}});
        social->script.answers[FacebookController::kMePath] = {
            {"", {{"id", "me-1"}, {"name", "Ana"}}}};
        social->script.answers[FacebookController::kFriendsPath] = {
            {"", {{"data", json::array({{{"id", "f-1"}, {"name", "Bo"}}})}}}};
        social->script.loggedIn = false;
        FacebookController::SetSdkFactory(
            [s = social] { return std::make_unique<LoggingInSdk>(s); });
    }
    void TearDown() override {
        FacebookController::SetSdkFactory({});
        StartupTest::TearDown();
    }

    // The request kinds the tests script, by the script and number they travel under.
    static int KindOf(const test::SeenRequest& seen) {
        const bool user = seen.script == HttpNetworkManager::USER_SERVICES;
        if (user && seen.t == 0)
            return static_cast<int>(HttpRequestType::Register);
        if (user && seen.t == 1)
            return static_cast<int>(HttpRequestType::Login);
        if (!user && seen.t == 0)
            return static_cast<int>(HttpRequestType::FindGame);
        if (!user && seen.t == 2)
            return static_cast<int>(HttpRequestType::GetRoomState);
        if (!user && seen.t == 5)
            return static_cast<int>(HttpRequestType::GetWithFriendsGames);
        return -1;
    }
    // Answers for requests of a kind, in turn; once one is left it repeats.
    void Script(HttpRequestType t, std::vector<Answer> answers) {
        std::lock_guard lock(mutex);
        scripted[static_cast<int>(t)] = std::move(answers);
    }
    Answer Next(int t) {
        std::lock_guard lock(mutex);
        auto& queue = scripted[t];
        if (queue.empty())
            return DefaultAnswer(t);
        Answer a = queue.front();
        if (queue.size() > 1)
            queue.erase(queue.begin());
        return a;
    }
    static Answer DefaultAnswer(int t) {
        switch (static_cast<HttpRequestType>(t)) {
            case HttpRequestType::Login:
                return {200, R"({"result":0,"name":"ANA","date":""})"};
            case HttpRequestType::FindGame:
            case HttpRequestType::GetRoomState:
                return {200, json{{"room_id", 7},
                                  {"users", json::array({{{"name", "ANA"}, {"turn", 0}}})},
                                  {"moves", json::array()},
                                  {"start", 0},
                                  {"question", {{"question", "WYjJ"}, {"hint", "X"}}}}
                                 .dump()};
            case HttpRequestType::GetWithFriendsGames:
                return {200, R"({"result":0,"err_code":0,"rooms":[]})"};
            default:
                return {200, R"({"result":0,"err_code":0})"};
        }
    }
    int Requests(HttpRequestType t) {
        int n = 0;
        for (const auto& s : server.Seen())
            n += KindOf(s) == static_cast<int>(t);
        return n;
    }

    // Until the node can be pressed where it is drawn.
    bool Pressable(const std::string& path, double seconds = 5) {
        return AdvanceWithNetwork(
            [&] { return app.TryFind(path) && app.WhyNotPressable(path).empty(); }, seconds);
    }
    void OpenMenu() {
        Start();
        ASSERT_TRUE(AdvanceWithNetwork([&] { return Scene() == "MainMenu" && !OverlayUp(); }, 15))
            << Scene() << " / " << EventList();
        ASSERT_TRUE(
            AdvanceWithNetwork([&] { return !app.TryFind("Panels/UI_NewWorldTransition"); }, 5));
        page = app.world().FindComponent<UI_MainMenuMultiplayerPanel>();
        ASSERT_NE(page, nullptr);
    }
    void OpenPage() {
        ASSERT_TRUE(app.Tap(kToggle + "MultiplayerButton"));
        app.Advance(0.6);
        ASSERT_FLOAT_EQ(page->rectTransform->anchoredPosition.x, 0);
    }
    bool ModesShown() {
        for (const char* name : {"HotSeatButton", "FastGameButton", "FacebookGameButton",
                                 "HotSeatDescription", "InternetModesDescription"})
            if (app.Find(kModes + name)->rect().localScale.x != 1)
                return false;
        return page->canvasGroup->alpha == 1 && page->canvasGroup->interactable;
    }
    bool ModesGone() {
        for (const char* name : {"HotSeatButton", "FastGameButton", "FacebookGameButton",
                                 "HotSeatDescription", "InternetModesDescription"})
            if (app.Find(kModes + name)->rect().localScale.x != 0)
                return false;
        return true;
    }
    bool Waiting() { return InterfaceFactory::Shared().currentWaitingPanel.Get() != nullptr; }
    bool FastGameOpen() {
        auto* fast = page->fastGameCreator.Get();
        return fast && fast->IsVisible;
    }
    bool FriendsLobbyOpen() { return page->facebookLobby.Get() != nullptr; }
    void Authenticated(bool yes) { plugin->authenticated = yes; }
    void LoggedIn() { Globals::Instance()->serverLoggedIn = true; }

    // Before the server: its threads may answer until it is gone.
    std::mutex mutex;
    std::map<int, std::vector<Answer>> scripted;
    std::atomic<bool> hold{false};
    test::ScriptedServer server;
    std::shared_ptr<SocialScript> social = std::make_shared<SocialScript>();
    UI_MainMenuMultiplayerPanel* page = nullptr;
};

TEST_F(MultiplayerMenuTest, ThePageSlidesInOverTheMapAndOut) {
    OpenMenu();
    auto* toggle = app.Get<ToggleButton>(kToggle + "MultiplayerButton");
    EXPECT_FALSE(toggle->state);
    EXPECT_FLOAT_EQ(page->rectTransform->anchoredPosition.x, 720);
    EXPECT_FALSE(page->canvas->enabled());
    ASSERT_TRUE(app.Tap(kToggle + "MultiplayerButton"));
    EXPECT_TRUE(toggle->state);
    EXPECT_EQ(app.Get<Image>(kToggle + "MultiplayerButton")->picture, "StoryMode/toggle_on");
    EXPECT_EQ(app.Get<Image>(kToggle + "StoryButton")->picture, "StoryMode/toggle_off");
    app.Advance(0.25);
    const float midway = page->rectTransform->anchoredPosition.x;
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 720);
    app.Advance(0.3);
    EXPECT_FLOAT_EQ(page->rectTransform->anchoredPosition.x, 0);
    EXPECT_FALSE(app.IsActive("MainMenu/StoryModePage")) << "the map rests under the page";
    EXPECT_TRUE(ModesShown());
    // A second tap on the toggle that is on changes nothing.
    ASSERT_TRUE(app.Tap(kToggle + "MultiplayerButton"));
    EXPECT_TRUE(toggle->state);
    EXPECT_FLOAT_EQ(page->rectTransform->anchoredPosition.x, 0);

    ASSERT_TRUE(app.Tap(kToggle + "StoryButton"));
    EXPECT_FALSE(toggle->state);
    EXPECT_TRUE(app.IsActive("MainMenu/StoryModePage"));
    app.Advance(0.6);
    EXPECT_FLOAT_EQ(page->rectTransform->anchoredPosition.x, 720);
    EXPECT_FALSE(page->canvas->enabled());
    EXPECT_TRUE(app.IsTouchable(LevelPath(0)));

    // The back key on the page goes back to the map; on the map it leaves the game.
    OpenPage();
    Application::ReportBack();
    app.StepFrame();
    EXPECT_FALSE(Application::quitRequested());
    EXPECT_FALSE(toggle->state);
    EXPECT_TRUE(app.Get<ToggleButton>(kToggle + "StoryButton")->state);
    app.Advance(0.6);
    EXPECT_FLOAT_EQ(page->rectTransform->anchoredPosition.x, 720);
    Application::ReportBack();
    app.StepFrame();
    EXPECT_TRUE(Application::quitRequested());
}

// Each mode hides the mode buttons and opens its panel; the panel's close button
// brings them back. A player signed in and logged in everywhere meets no waiting.
TEST_F(MultiplayerMenuTest, EachModeOpensItsPanelAndClosingItBringsTheButtonsBack) {
    OpenMenu();
    Authenticated(true);
    LoggedIn();
    social->script.loggedIn = true;
    FacebookController::Instance();
    OpenPage();
    const int logins = Requests(HttpRequestType::Login);

    struct Mode {
        std::string button;
        std::function<bool()> open;
        std::string close;
    };
    const std::vector<Mode> modes = {
        {"HotSeatButton",
         [&] {
             auto* creator = page->hotSeatCreator.Get();
             return creator &&
                    app.IsTouchable(
                        "MainMenu/MultiplayerPage/UI_HotSeatCreator/Panel/ConfirmButton");
         },
         "UI_HotSeatCreator/Panel/CloseButton"},
        {"FastGameButton", [&] { return FastGameOpen(); }, "FastGameCreator/CloseButton"},
        {"FacebookGameButton", [&] { return FriendsLobbyOpen(); },
         "UI_FacebookLobby/Panel/CloseButton"},
    };
    for (int round = 0; round < 2; ++round)
        for (const Mode& mode : modes) {
            SCOPED_TRACE(mode.button + " round " + std::to_string(round));
            ASSERT_TRUE(Pressable(kModes + mode.button));
            ASSERT_TRUE(app.Tap(kModes + mode.button));
            EXPECT_FALSE(Waiting());
            app.Advance(0.45);
            EXPECT_TRUE(ModesGone());
            // Another mode cannot be chosen while this one is on its way.
            EXPECT_FALSE(page->canvasGroup->interactable);
            ASSERT_TRUE(AdvanceWithNetwork(mode.open, 5));
            const std::string close = "MainMenu/MultiplayerPage/" + mode.close;
            ASSERT_TRUE(Pressable(close));
            ASSERT_TRUE(app.Tap(close));
            ASSERT_TRUE(AdvanceWithNetwork([&] { return ModesShown(); }, 2));
            EXPECT_FALSE(Waiting());
        }
    EXPECT_EQ(Requests(HttpRequestType::Login), logins) << "logged in already";
    EXPECT_EQ(Requests(HttpRequestType::FindGame), 2);
    EXPECT_EQ(social->logins, 0);
    EXPECT_EQ(plugin->calls, 1) << "start-up's sign-in only";
}

// The fast game behind the chain: signed in or not, the login's outcome, and where the
// mode buttons are once the player has read a problems panel.
struct LoginCase {
    const char* name;
    bool signedIn;
    SignInStatus signIn;
    Answer login;
    bool opens;               // the fast game's search opens
    bool buttonsBackAfterOk;  // accepting the problems panel brings the buttons back
    bool serverGone = false;  // nobody listens where the server was
};
void PrintTo(const LoginCase& c, std::ostream* os) {
    *os << c.name;
}

class FastGameLoginChain : public MultiplayerMenuTest,
                           public ::testing::WithParamInterface<LoginCase> {};

TEST_P(FastGameLoginChain, OpensTheSearchOrTheProblemsPanel) {
    const LoginCase& c = GetParam();
    // Start-up never signs in: the platform refuses then.
    plugin->answers = {SignInStatus::Canceled};
    OpenMenu();
    plugin->answers = {c.signIn};
    Authenticated(c.signedIn);
    const int signIns = plugin->calls;
    Script(HttpRequestType::Login, {c.login});
    if (c.serverGone)
        ServerClientSettings::SetServerUrlOverride(std::string("http://127.0.0.1:9/"));
    OpenPage();
    ASSERT_TRUE(app.Tap(kModes + "FastGameButton"));
    EXPECT_TRUE(Waiting()) << "the waiting panel while the sign-in or login goes on";
    ASSERT_TRUE(AdvanceWithNetwork([&] { return !Waiting(); }, 10));
    if (c.signedIn)
        EXPECT_EQ(plugin->calls, signIns) << "no second sign-in";
    else
        EXPECT_GT(plugin->calls, signIns);
    if (!c.serverGone)
        EXPECT_EQ(Requests(HttpRequestType::Login) > 0, c.signIn == SignInStatus::Success)
            << "the server is asked only once signed in";
    app.Advance(0.5);
    EXPECT_EQ(FastGameOpen(), c.opens);
    EXPECT_EQ(Globals::Instance()->serverLoggedIn, c.opens);
    if (c.opens)
        EXPECT_TRUE(
            AdvanceWithNetwork([&] { return Requests(HttpRequestType::FindGame) == 1; }, 2));
    else
        EXPECT_EQ(Requests(HttpRequestType::FindGame), 0);
    if (c.opens) {
        EXPECT_TRUE(ModesGone());
        EXPECT_FALSE(app.TryFind("Panels/UI_ServerProblemPanel"));
        return;
    }
    ASSERT_TRUE(Pressable(kProblem));
    EXPECT_TRUE(ModesGone());
    ASSERT_TRUE(app.Tap(kProblem));
    app.Advance(1);
    EXPECT_EQ(ModesShown(), c.buttonsBackAfterOk);
    if (!c.buttonsBackAfterOk) {
        // They come back with the page: out and in again.
        ASSERT_TRUE(app.Tap(kToggle + "StoryButton"));
        app.Advance(0.6);
        OpenPage();
        EXPECT_TRUE(ModesShown());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FastGameLoginChain,
    ::testing::Values(
        LoginCase{"SignedInThenLoggedIn", true, SignInStatus::Success, kLoggedIn, true, false},
        LoginCase{"SignedInOnlyNowThenLoggedIn", false, SignInStatus::Success, kLoggedIn, true,
                  false},
        LoginCase{"SignInFails", false, SignInStatus::Canceled, kLoggedIn, false, true},
        LoginCase{"ServerFails", true, SignInStatus::Success, {500, ""}, false, false},
        LoginCase{"ServerUnreachable", true, SignInStatus::Success, kLoggedIn, false, false, true}),
    [](const ::testing::TestParamInfo<LoginCase>& info) { return std::string(info.param.name); });

// The server has no account for the player: the nick panel with its close button;
// the registration does not log in, so the buttons come back, and the next choice
// of the mode logs in and opens the search.
TEST_F(MultiplayerMenuTest, ANewAccountGetsANickAndThenTheModeIsChosenAgain) {
    OpenMenu();
    Authenticated(true);
    Script(HttpRequestType::Login,
           {{200, R"({"result":-1})"}, {200, R"({"result":0,"name":"KOTEK","date":""})"}});
    OpenPage();
    ASSERT_TRUE(app.Tap(kModes + "FastGameButton"));
    ASSERT_TRUE(Pressable(kNick + "OkButton"));
    EXPECT_FALSE(Waiting());
    EXPECT_TRUE(app.IsActive(kNick + "CloseButton"));
    EXPECT_TRUE(AdvanceWithNetwork([&] { return ModesGone(); }, 1));
    ASSERT_TRUE(app.Tap(kNick + "InputField"));
    while (!app.Get<InputField>(kNick + "InputField")->text().empty())
        app.Backspace();
    app.Type("kotek");
    ASSERT_TRUE(Pressable(kNick + "OkButton"));
    ASSERT_TRUE(app.Tap(kNick + "OkButton"));
    ASSERT_TRUE(AdvanceWithNetwork([&] { return !app.TryFind("Panels/UI_NickPanel"); }, 10));
    EXPECT_EQ(Requests(HttpRequestType::Register), 1);
    EXPECT_EQ(Record().playerName, "KOTEK");
    EXPECT_FALSE(Globals::Instance()->serverLoggedIn);
    ASSERT_TRUE(AdvanceWithNetwork([&] { return ModesShown(); }, 2));
    EXPECT_FALSE(FastGameOpen());

    ASSERT_TRUE(app.Tap(kModes + "FastGameButton"));
    ASSERT_TRUE(AdvanceWithNetwork([&] { return FastGameOpen(); }, 10));
    EXPECT_TRUE(Globals::Instance()->serverLoggedIn);
    const std::string closeSearch = "MainMenu/MultiplayerPage/FastGameCreator/CloseButton";
    ASSERT_TRUE(Pressable(closeSearch)) << "the search is shown once the server answers";
    EXPECT_EQ(Requests(HttpRequestType::FindGame), 1);

    // Closing the nick panel without a nick brings the buttons back too.
    Globals::Instance()->serverLoggedIn = false;
    Script(HttpRequestType::Login, {{200, R"({"result":-1})"}});
    ASSERT_TRUE(app.Tap(closeSearch));
    ASSERT_TRUE(AdvanceWithNetwork([&] { return ModesShown(); }, 2));
    ASSERT_TRUE(app.Tap(kModes + "FastGameButton"));
    ASSERT_TRUE(Pressable(kNick + "CloseButton"));
    ASSERT_TRUE(app.Tap(kNick + "CloseButton"));
    ASSERT_TRUE(AdvanceWithNetwork([&] { return ModesShown(); }, 3));
    EXPECT_EQ(Requests(HttpRequestType::FindGame), 1);
}

// Friends: the server login first, then the social login, then the friends lobby —
// never the fast game's search, whose continuation was the last one before.
TEST_F(MultiplayerMenuTest, FriendsLogInToTheServerThenSocialThenTheLobby) {
    OpenMenu();
    Authenticated(true);
    FacebookController::Instance();
    OpenPage();
    // First the fast game, so the page's continuation was the search's.
    LoggedIn();
    ASSERT_TRUE(app.Tap(kModes + "FastGameButton"));
    ASSERT_TRUE(AdvanceWithNetwork([&] { return FastGameOpen(); }, 5));
    ASSERT_TRUE(Pressable("MainMenu/MultiplayerPage/FastGameCreator/CloseButton"));
    ASSERT_TRUE(app.Tap("MainMenu/MultiplayerPage/FastGameCreator/CloseButton"));
    ASSERT_TRUE(AdvanceWithNetwork([&] { return ModesShown(); }, 2));

    Globals::Instance()->serverLoggedIn = false;
    Script(HttpRequestType::Login, {kLoggedIn});
    const int logins = Requests(HttpRequestType::Login);
    ASSERT_TRUE(app.Tap(kModes + "FacebookGameButton"));
    EXPECT_TRUE(Waiting());
    ASSERT_TRUE(AdvanceWithNetwork([&] { return FriendsLobbyOpen(); }, 10));
    EXPECT_EQ(Requests(HttpRequestType::Login), logins + 1);
    EXPECT_EQ(social->logins, 1);
    EXPECT_FALSE(Waiting());
    EXPECT_FALSE(FastGameOpen());
    EXPECT_EQ(Requests(HttpRequestType::FindGame), 1);

    // A refused social login: the problems panel, and accepting it brings the buttons
    // back; choosing again asks again (one subscription, one answer each time).
    ASSERT_TRUE(Pressable("MainMenu/MultiplayerPage/UI_FacebookLobby/Panel/CloseButton"));
    ASSERT_TRUE(app.Tap("MainMenu/MultiplayerPage/UI_FacebookLobby/Panel/CloseButton"));
    ASSERT_TRUE(AdvanceWithNetwork([&] { return ModesShown(); }, 2));
    social->script.loggedIn = false;
    social->grantsLogin = false;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        ASSERT_TRUE(app.Tap(kModes + "FacebookGameButton"));
        ASSERT_TRUE(Pressable(kProblem));
        EXPECT_FALSE(FriendsLobbyOpen());
        EXPECT_EQ(social->logins, 1 + attempt);
        ASSERT_TRUE(app.Tap(kProblem));
        ASSERT_TRUE(AdvanceWithNetwork([&] { return ModesShown(); }, 2));
    }
    EXPECT_EQ(Requests(HttpRequestType::Login), logins + 1) << "logged in to the server once";
}

// A login answer that comes after the page has gone opens nothing.
TEST_F(MultiplayerMenuTest, ALoginAnsweredAfterThePageWentOpensNothing) {
    OpenMenu();
    Authenticated(true);
    OpenPage();
    hold = true;
    server.SetScript([&](const test::SeenRequest&, httplib::Response& res) {
        while (hold)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        res.set_content(R"({"result":0,"name":"ANA","date":""})", "application/json");
    });
    ASSERT_TRUE(app.Tap(kModes + "FastGameButton"));
    app.Advance(0.1);
    EXPECT_TRUE(Waiting());
    ASSERT_TRUE(app.Tap(kToggle + "StoryButton"));
    EXPECT_FALSE(Waiting()) << "the waiting panel goes with the page";
    hold = false;
    ASSERT_TRUE(AdvanceWithNetwork([] { return Globals::Instance()->serverLoggedIn; }, 10));
    app.Advance(3);
    EXPECT_FALSE(FastGameOpen());
    EXPECT_EQ(Requests(HttpRequestType::FindGame), 0);
}

// The menu after a game: back from a multiplayer game it opens on this page after
// half a second; back from a story level it stays on the map.
TEST_F(MultiplayerMenuTest, TheMenuReopensOnThePageAfterAMultiplayerGameOnly) {
    OpenMenu();
    struct Case {
        std::shared_ptr<ILevelData> level;
        bool page;
    };
    const std::vector<Case> cases = {
        {std::make_shared<HotSeatLevelData>(std::vector<PlayerInfo>(2)), true},
        {std::make_shared<FastGameLevelData>(NetworkGameRoomData{}), true},
        {std::make_shared<FacebookGameLevelData>(NetworkGameRoomData{}), true},
        {std::make_shared<StoryModeLevelData>(1, 0, LevelType::Normal, 0), false},
    };
    for (const Case& c : cases) {
        Globals::Instance()->levelData = c.level;
        ASSERT_TRUE(app.world().LoadScene("MainMenu"));
        app.StepFrames(2);
        page = app.world().FindComponent<UI_MainMenuMultiplayerPanel>();
        app.Advance(0.4);
        EXPECT_FLOAT_EQ(page->rectTransform->anchoredPosition.x, 720);
        app.Advance(0.8);
        EXPECT_EQ(app.Get<ToggleButton>(kToggle + "MultiplayerButton")->state, c.page);
        EXPECT_FLOAT_EQ(page->rectTransform->anchoredPosition.x, c.page ? 0 : 720);
        EXPECT_EQ(app.IsActive("MainMenu/StoryModePage"), !c.page);
    }
}

// From the map to the multiplayer page, hot seat with a third player, a game in which
// the device goes round the three (two pass, the third solves), and from the summary
// back to the menu, which opens on the multiplayer page again.
TEST_F(MultiplayerMenuTest, AHotSeatGameOfThreeFromTheMenuAndBackToThePage) {
    OpenMenu();
    OpenPage();
    ASSERT_TRUE(app.Tap(kModes + "HotSeatButton"));
    EXPECT_FALSE(Waiting()) << "no sign-in for hot seat";
    const std::string creator = "MainMenu/MultiplayerPage/UI_HotSeatCreator/Panel/";
    ASSERT_TRUE(Pressable(creator + "Spots/Spot_3/AddPlayer"));
    ASSERT_TRUE(app.Tap(creator + "Spots/Spot_3/AddPlayer"));
    ASSERT_TRUE(Pressable(creator + "ConfirmButton"));
    ASSERT_TRUE(app.Tap(creator + "ConfirmButton"));
    ASSERT_TRUE(AdvanceWithNetwork(
        [&] {
            auto* room = app.world().FindComponent<GameRoomController>();
            return room && !room->InGamePlayers().empty() && !OverlayUp();
        },
        10));
    auto* engine = app.world().FindComponent<GameRoomController>();
    ASSERT_EQ(engine->InGamePlayers().size(), 3u);
    EXPECT_EQ(engine->GetGameInfo().gameType, GameType::HOT_SEAT);

    auto summary = [&] { return app.TryFind("Panels/UI_SummaryHotSeatWin") != nullptr; };
    test::HotSeatGame game;
    ASSERT_NO_FATAL_FAILURE(test::PlayHotSeatGame(app, summary, 120, game));
    ASSERT_TRUE(summary()) << "passes " << game.passes << ", solved " << game.solved;
    ASSERT_EQ(game.readied.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(game.readied[i], engine->InGamePlayers()[i].get()) << "seat " << i;

    // A level's end may ask for a rating over the summary: "Later".
    app.Advance(2);
    if (app.TryFind("UI_RateAppPanel")) {
        ASSERT_TRUE(app.Tap("UI_RateAppPanel/Card/LaterButton"));
        ASSERT_TRUE(AdvanceWithNetwork([&] { return !app.TryFind("UI_RateAppPanel"); }, 2));
    }
    const std::string next = "Panels/UI_SummaryHotSeatWin/Content/ContinueButton";
    ASSERT_TRUE(Pressable(next)) << app.WhyNotPressable(next);
    ASSERT_TRUE(app.Tap(next));
    ASSERT_TRUE(AdvanceWithNetwork([&] { return Scene() == "MainMenu" && !OverlayUp(); }, 10));
    page = app.world().FindComponent<UI_MainMenuMultiplayerPanel>();
    ASSERT_TRUE(
        AdvanceWithNetwork([&] { return page->rectTransform->anchoredPosition.x == 0; }, 2));
    EXPECT_TRUE(app.Get<ToggleButton>(kToggle + "MultiplayerButton")->state);
    EXPECT_TRUE(ModesShown());
    EXPECT_TRUE(Pressable(kModes + "HotSeatButton"));
}

#ifdef VELMORA_HAS_SERVER

// Against the real velmora-server, which has never seen this player: the fast game
// asks for a nick first, then (chosen again) finds a room that the server fills with
// computer seats, and the game room opens on it with the player in their seat.
TEST_F(MultiplayerMenuTest, ANewPlayerReachesAFastGameOnTheRealServer) {
    test::TempDir serverDir;
    test::ServerProcess real(VELMORA_BINARY_DIR, serverDir.path() / "server.db",
                             {"--match-wait", "1"});
    ASSERT_FALSE(real.BaseUrl().empty()) << "velmora-server did not start";
    OpenMenu();
    ServerClientSettings::SetServerUrlOverride(real.BaseUrl());
    OpenPage();
    ASSERT_TRUE(app.Tap(kModes + "FastGameButton"));
    ASSERT_TRUE(Pressable(kNick + "OkButton", 10));
    ASSERT_TRUE(app.Tap(kNick + "InputField"));
    while (!app.Get<InputField>(kNick + "InputField")->text().empty())
        app.Backspace();
    app.Type("sowa");
    ASSERT_TRUE(Pressable(kNick + "OkButton"));
    ASSERT_TRUE(app.Tap(kNick + "OkButton"));
    ASSERT_TRUE(AdvanceWithNetwork([&] { return ModesShown(); }, 10));
    EXPECT_FALSE(Globals::Instance()->serverLoggedIn);

    ASSERT_TRUE(app.Tap(kModes + "FastGameButton"));
    // The server's wait for more players runs on its own clock: frames at about the
    // pace of a real screen until the room has started.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(Scene() == "GameRoom" && !OverlayUp()) &&
           std::chrono::steady_clock::now() < deadline) {
        AdvanceWithNetwork([] { return false; }, 0.1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(Scene() == "GameRoom" && !OverlayUp())
        << Scene() << " search " << FastGameOpen() << " problems "
        << (app.TryFind("Panels/UI_ServerProblemPanel") != nullptr) << " logged in "
        << Globals::Instance()->serverLoggedIn << " nick "
        << (app.TryFind("Panels/UI_NickPanel") != nullptr);
    EXPECT_TRUE(Globals::Instance()->serverLoggedIn);
    auto* level = dynamic_cast<FastGameLevelData*>(Globals::Instance()->levelData.get());
    ASSERT_NE(level, nullptr);
    const NetworkGameRoomData& room = level->Room();
    ASSERT_GE(room.users.size(), 2u);
    ASSERT_GE(room.user_turn, 0);
    ASSERT_LT(room.user_turn, static_cast<int>(room.users.size()));
    EXPECT_EQ(room.users[static_cast<size_t>(room.user_turn)].name, "SOWA");
}

#endif

}  // namespace
}  // namespace velmora
