// The start-up's branches: without a network, with consent to wait for, a platform
// that refuses the sign-in, a new player the server does not know (the nick panel),
// and a login that succeeds. Every branch ends on the map.
#include "StartupFixture.h"

#include "engine/ui/InputField.h"
#include "game/game_room/InterfaceFactory.h"
#include "game/scenes/LoadingSceneController.h"
#include "game/server_client/HttpNetworkManager.h"
#include "game/server_client/ServerClientFixture.h"

namespace velmora {
namespace {

using test::ScriptedServer;
using test::StartupTest;

// Plays the loading scene with scripted consent, network, platform and server answers, and judges
// each branch by the stage it stops at, the events sent and what is saved. Control runs from
// consent to the platform sign-in, then to the server login, perhaps the nick panel, and at last
// the map. The answers that steer a branch are set before Start, except where a test changes one
// halfway to release a wait. Tests that talk to a ScriptedServer advance with AdvanceWithNetwork
// until its replies have been handled.
class StartupSequenceTest : public StartupTest {
  protected:
    // Searched for on each call, because the controller goes away with its scene; the waits below
    // therefore test for null before asking for the stage.
    LoadingSceneController* Controller() {
        return app.world().FindComponent<LoadingSceneController>();
    }
    bool WaitingPanelUp() {
        return InterfaceFactory::Shared().currentWaitingPanel.Get() != nullptr;
    }
};

TEST_F(StartupSequenceTest, WithoutANetworkTheConsentIsNotAwaitedAndTheMenuOpens) {
    consent->status = ConsentStatus::REQUIRED;  // would hold the start-up up with a network
    // One scripted answer serves every attempt: the plugin is called three times and refuses each
    // time.
    plugin->answers = {SignInStatus::InternalError};
    Start();
    EXPECT_TRUE(WaitingPanelUp());
    ASSERT_TRUE(ReachScene("MainMenu", 8)) << EventList();
    EXPECT_EQ(plugin->calls, 3);
    EXPECT_TRUE(Sent("play_games_login_failure"));
    EXPECT_TRUE(Sent("main_menu_opened"));
    // The status is still REQUIRED at the end, so passing the consent step must not be reported as
    // acceptance.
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
    // No sign-in may begin before the consent is answered, even after five seconds of waiting.
    EXPECT_EQ(plugin->calls, 0);
    EXPECT_EQ(Count("GTPR_shown"), 1);

    // Nothing is called to announce the change: the waiting start-up has to notice the new status
    // by itself.
    consent->status = ConsentStatus::OBTAINED;
    ASSERT_TRUE(ReachScene("MainMenu", 8)) << EventList();
    EXPECT_EQ(Count("GTPR_accepted"), 1);
    EXPECT_EQ(Settings::GetInt("RodoPanelAccepted"), 1);
    EXPECT_EQ(Settings::GetInt("firstShown"), 1);

    // The next start reports neither again.
    events->clear();
    // The same app enters the loading scene again, so settings and record carry over; that is why
    // gameRuns reaches 2 below.
    ASSERT_TRUE(app.world().LoadScene("LoadingScene"));
    app.StepFrame();
    // The map was the scene before this, so without the check ReachScene could succeed at once on
    // the old one.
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
        // The name is matched with its {0} as written; the attempt number travels in the event's
        // value, here 3.
        return e.name == "play_games_login_failure_attempt_{0}";
    });
    // Must be fatal, since the next line dereferences the iterator.
    ASSERT_NE(failure, events->end()) << EventList();
    EXPECT_EQ(failure->value, 3.f);
    EXPECT_TRUE(Sent("play_games_login_failure"));
    EXPECT_TRUE(Record().userId.empty());
}

TEST_F(StartupSequenceTest, ANewPlayerSeesTheNickPanelBeforeTheMenu) {
    // The server knows nobody, whatever is asked.
    ScriptedServer server;
    // The one answer is given to the login and to whatever else might be asked.
    server.Answer(200, R"({"result":-1,"err_code":0})");
    ServerClientSettings::SetServerUrlOverride(server.BaseUrl());
    network->Set(NetworkReachability::ReachableViaLocalAreaNetwork);
    Start();
    const std::string panel = "Panels/UI_NickPanel";
    ASSERT_TRUE(AdvanceWithNetwork([&] { return app.TryFind(panel) != nullptr; }, 8))
        << EventList();
    EXPECT_FALSE(app.IsActive(panel + "/Card/CloseButton")) << "no way round the nick";
    EXPECT_EQ(Record().playerName, "ADA LOVELACE") << "the platform's name, in capitals";
    EXPECT_EQ(Record().userId, "42") << "the platform id's digits";
    app.Advance(0.5);
    EXPECT_EQ(app.Get<InputField>(panel + "/Card/InputField")->text(), "ADA LOVELACE")
        << "proposed as the nick";
    app.Advance(5);
    EXPECT_EQ(Scene(), "LoadingScene") << "the menu waits for the nick";
    EXPECT_FALSE(WaitingPanelUp());

    // The back key leaves the panel without a nick: the game asks the server once more,
    // and without an account plays offline rather than asking again.
    auto logins = [&] {
        int n = 0;
        // Requests whose t is 1 are the logins; the rest are left out of this count.
        for (const auto& seen : server.Seen())
            n += seen.t == 1;
        return n;
    };
    // Exactly one login before the key is pressed, so a count of 2 afterwards can only come from
    // leaving the panel.
    ASSERT_EQ(logins(), 1);
    Application::ReportBack();
    ASSERT_TRUE(AdvanceWithNetwork([&] { return logins() == 2; }, 4));
    ASSERT_TRUE(AdvanceWithNetwork(
        [&] {
            return Controller() &&
                   Controller()->stage() == LoadingSceneController::Stage::GoingToMenu;
        },
        4));
    ASSERT_TRUE(ReachScene("MainMenu", 6));
    EXPECT_EQ(logins(), 2);
    EXPECT_EQ(app.TryFind(panel), nullptr) << "the nick panel is asked for once a run";
    // Two requests in all and two of them logins leaves none over for a registration.
    EXPECT_EQ(server.SeenCount(), 2) << "no registration was sent";
}

TEST_F(StartupSequenceTest, ASuccessfulLoginSavesTheRecordAndOpensTheMenuThreeSecondsLater) {
    ScriptedServer server;
    server.Answer(200, R"({"result":0,"err_code":0,"name":"ADA","facebook_id":""})");
    ServerClientSettings::SetServerUrlOverride(server.BaseUrl());
    network->Set(NetworkReachability::ReachableViaLocalAreaNetwork);
    Start();
    // Start has not yet carried the sign-in through, so the name is in place when the answers
    // come. Neither the platform's name nor the server's "ADA" may overwrite it.
    Record().playerName = "NICK";  // set before: the platform's name does not replace it
    // Stops as soon as the stage is reached, so that the delay measured below starts from here.
    ASSERT_TRUE(AdvanceWithNetwork(
        [&] {
            return Controller() &&
                   Controller()->stage() == LoadingSceneController::Stage::GoingToMenu;
        },
        8))
        << EventList();
    EXPECT_EQ(Record().playerName, "NICK");
    // Looked for while the loading scene is still up, so the save cannot come from the map.
    EXPECT_TRUE(Files::Exists(dir.path() / "userPreferences.dat")) << "saved after the login";
    EXPECT_FALSE(Sent("GTPR_accepted")) << "consent was not required";
    // At 2.9 seconds the three-second delay has not run out; the wait after it covers the last
    // tenth and the scene change.
    app.Advance(2.9);
    EXPECT_EQ(Scene(), "LoadingScene");
    ASSERT_TRUE(ReachScene("MainMenu", 3));
}

}  // namespace
}  // namespace velmora
