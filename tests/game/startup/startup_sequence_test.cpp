// The start-up's branches: without a network, with consent to wait for, a platform
// that refuses the sign-in, a new player the server does not know (the nick panel),
// and a login that succeeds. Every branch ends on the map.
#include "StartupFixture.h"

#include "engine/scene/Templates.h"
#include "game/game_room/InterfaceFactory.h"
#include "game/server_client/HttpNetworkManager.h"
#include "game/server_client/ServerClientFixture.h"
#include "game/scenes/LoadingSceneController.h"

namespace velmora {
namespace {

using test::ScriptedServer;
using test::StartupTest;

class StartupSequenceTest : public StartupTest {
  protected:
    // Frames, letting transfers to the loopback server move between them.
    bool AdvanceWithNetwork(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < app.FramesFor(seconds); ++i) {
            if (done())
                return true;
            if (auto* manager = HttpNetworkManager::Instance();
                manager && manager->IsRequestServed())
                manager->WaitForNetwork(0.05);
            app.StepFrame();
        }
        return done();
    }
    LoadingSceneController* Controller() {
        return app.world().FindComponent<LoadingSceneController>();
    }
    bool WaitingPanelUp() {
        return InterfaceFactory::Shared().currentWaitingPanel.Get() != nullptr;
    }
};

TEST_F(StartupSequenceTest, WithoutANetworkTheConsentIsNotAwaitedAndTheMenuOpens) {
    consent->status = ConsentStatus::REQUIRED;  // would hold the start-up up with a network
    plugin->answers = {SignInStatus::InternalError};
    Start();
    EXPECT_TRUE(WaitingPanelUp());
    ASSERT_TRUE(ReachScene("MainMenu", 8)) << EventList();
    EXPECT_EQ(plugin->calls, 3);
    EXPECT_TRUE(Sent("play_games_login_failure"));
    EXPECT_TRUE(Sent("main_menu_opened"));
    EXPECT_FALSE(Sent("GTPR_accepted"));
    EXPECT_FALSE(WaitingPanelUp());
}

TEST_F(StartupSequenceTest, WithConsentRequiredTheLoadingScreenWaitsForTheAnswer) {
    network->Set(NetworkReachability::ReachableViaLocalAreaNetwork);
    consent->status = ConsentStatus::REQUIRED;
    Settings::SetInt("showConsentFirstTime", 1);
    plugin->answers = {SignInStatus::Canceled};
    Start();
    app.Advance(5);
    EXPECT_EQ(Scene(), "LoadingScene");
    EXPECT_EQ(Controller()->stage(), LoadingSceneController::Stage::WaitingForConsent);
    EXPECT_EQ(plugin->calls, 0);
    EXPECT_EQ(Count("GTPR_shown"), 1);

    consent->status = ConsentStatus::OBTAINED;
    ASSERT_TRUE(ReachScene("MainMenu", 8)) << EventList();
    EXPECT_EQ(Count("GTPR_accepted"), 1);
    EXPECT_EQ(Settings::GetInt("RodoPanelAccepted"), 1);
    EXPECT_EQ(Settings::GetInt("firstShown"), 1);

    // The next start reports neither again.
    events->clear();
    ASSERT_TRUE(app.world().LoadScene("LoadingScene"));
    app.StepFrame();
    ASSERT_EQ(Scene(), "LoadingScene");
    ASSERT_TRUE(ReachScene("MainMenu", 8));
    EXPECT_FALSE(Sent("GTPR_shown"));
    EXPECT_FALSE(Sent("GTPR_accepted"));
    EXPECT_EQ(Record().gameRuns, 2);
}

TEST_F(StartupSequenceTest, APlatformThatCancelsThreeTimesEndsInTheMenu) {
    network->Set(NetworkReachability::ReachableViaLocalAreaNetwork);
    plugin->answers = {SignInStatus::Canceled};
    Start();
    ASSERT_TRUE(ReachScene("MainMenu", 8)) << EventList();
    EXPECT_EQ(plugin->calls, 3);
    EXPECT_EQ(Count("play_games_login_result_Canceled"), 3);
    const auto failure = std::find_if(events->begin(), events->end(), [](const auto& e) {
        return e.name == "play_games_login_failure_attempt_{0}";
    });
    ASSERT_NE(failure, events->end()) << EventList();
    EXPECT_EQ(failure->value, 3.f);
    EXPECT_TRUE(Sent("play_games_login_failure"));
    EXPECT_TRUE(Record().userId.empty());
}

// The nick panel comes with the menus; a stand-in shows what the start-up asks of it.
class NickPanelStandIn : public Behaviour, public IRegisterPanel {
  public:
    static inline std::function<void()> finished;
    static inline int opened = 0;
    static inline bool closeButton = true;
    void Setup(std::function<void()> callback, bool closeEnabled) override {
        ++opened;
        finished = std::move(callback);
        closeButton = closeEnabled;
    }
};

TEST_F(StartupSequenceTest, ANewPlayerSeesTheNickPanelBeforeTheMenu) {
    ScriptedServer server;
    server.Answer(200, R"({"result":-1,"err_code":0})");
    ServerClientSettings::SetServerUrlOverride(server.BaseUrl());
    Templates::Register(InterfaceFactory::kRegisterPanel, [](Node& parent) {
        Node* n = parent.AddChild(InterfaceFactory::kRegisterPanel);
        n->AddComponent<NickPanelStandIn>();
        return n;
    });
    NickPanelStandIn::opened = 0;
    Start();
    ASSERT_TRUE(AdvanceWithNetwork([] { return NickPanelStandIn::opened > 0; }, 8)) << EventList();
    Templates::Unregister(InterfaceFactory::kRegisterPanel);
    EXPECT_FALSE(NickPanelStandIn::closeButton);
    EXPECT_EQ(Record().playerName, "ADA LOVELACE") << "the platform's name, in capitals";
    EXPECT_EQ(Record().userId, "42") << "the platform id's digits";
    app.Advance(5);
    EXPECT_EQ(Scene(), "LoadingScene") << "the menu waits for the nick";
    NickPanelStandIn::finished();
    ASSERT_TRUE(ReachScene("MainMenu", 6));
}

TEST_F(StartupSequenceTest, ASuccessfulLoginSavesTheRecordAndOpensTheMenuThreeSecondsLater) {
    ScriptedServer server;
    server.Answer(200, R"({"result":0,"err_code":0,"name":"ADA","facebook_id":""})");
    ServerClientSettings::SetServerUrlOverride(server.BaseUrl());
    network->Set(NetworkReachability::ReachableViaLocalAreaNetwork);
    Start();
    Record().playerName = "NICK";  // set before: the platform's name does not replace it
    ASSERT_TRUE(AdvanceWithNetwork(
        [&] {
            return Controller() &&
                   Controller()->stage() == LoadingSceneController::Stage::GoingToMenu;
        },
        8))
        << EventList();
    EXPECT_EQ(Record().playerName, "NICK");
    EXPECT_TRUE(Files::Exists(dir.path() / "userPreferences.dat")) << "saved after the login";
    EXPECT_FALSE(Sent("GTPR_accepted")) << "consent was not required";
    app.Advance(2.9);
    EXPECT_EQ(Scene(), "LoadingScene");
    ASSERT_TRUE(ReachScene("MainMenu", 3));
}

}  // namespace
}  // namespace velmora
