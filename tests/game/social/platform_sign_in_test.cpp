// The platform sign-in's retries: at most three calls a quarter of a second apart,
// every answer reported, and exactly one of the two actions at the end.
#include <gtest/gtest.h>

#include "game/startup/StartupFixture.h"

namespace velmora {
namespace {

using test::RecordingAnalytics;
using test::ScriptedPlugin;

class PlatformSignInTest : public ::testing::Test {
  protected:
    // The plug-in, the analytics and the choice of service are all in place before Instance() is
    // first asked for, so the facade meets the scripted platform from the start.
    void SetUp() override {
        plugin = std::make_shared<ScriptedPlugin>();
        GameServicesPlugin::Install(plugin);
        Analytics::Install(std::make_unique<RecordingAnalytics>(events));
        PlatformServiceFacade::UseEditorService(false);
        facade = PlatformServiceFacade::Instance();
    }
    // These installations are global and would otherwise reach into the next test.
    void TearDown() override {
        GameServicesPlugin::Install(nullptr);
        Analytics::Install(nullptr);
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : *events)
            names.push_back(e.name);
        return names;
    }

    test::TestApp app;
    std::shared_ptr<ScriptedPlugin> plugin;
    // Shared with the recorder, which Analytics owns, so the test can read the events without
    // holding the recorder itself.
    std::shared_ptr<std::vector<RecordingAnalytics::Event>> events =
        std::make_shared<std::vector<RecordingAnalytics::Event>>();
    PlatformServiceFacade* facade = nullptr;
    std::vector<bool> results;
};

// No frame is stepped here: the answer has to come inside the Authenticate() call, without asking
// the plug-in to sign in.
TEST_F(PlatformSignInTest, AlreadySignedInAnswersAtOnceWithoutEvents) {
    plugin->authenticated = true;
    facade->Authenticate([&](bool ok) { results.push_back(ok); });
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_TRUE(events->empty());
    EXPECT_EQ(plugin->calls, 0);
    EXPECT_EQ(facade->UserID(), "g0042");
}

// The plug-in would give its id at any time, so the empty UserID() before the sign-in is the
// facade's doing. In game time, nothing has happened at 0.2 s, the first call has failed by 0.3 s,
// and the second has succeeded by 0.8 s. Each answer leaves a result event, and one closing event
// names attempt 2.
TEST_F(PlatformSignInTest, TheSecondTryThatSucceedsCarriesItsNumber) {
    EXPECT_EQ(facade->UserID(), "") << "nobody before the sign-in";
    plugin->answers = {SignInStatus::InternalError, SignInStatus::Success};
    facade->Authenticate([&](bool ok) { results.push_back(ok); });
    app.Advance(0.2);
    EXPECT_EQ(plugin->calls, 0) << "the first try waits a quarter of a second";
    app.Advance(0.1);
    EXPECT_EQ(plugin->calls, 1);
    app.Advance(0.5);
    EXPECT_EQ(plugin->calls, 2);
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(Names(), (std::vector<std::string>{"play_games_login_result_InternalError",
                                                 "play_games_login_result_Success",
                                                 "play_games_login_success_attempt_2"}));
}

// The single queued status repeats, so each call is cancelled. Three seconds leave ample room for
// a fourth call, which must not come. The four events are three results and the closing failure,
// whose value is the number of attempts.
TEST_F(PlatformSignInTest, ThreeCancelsEndInTheErrorWithTheAttemptsAsValue) {
    plugin->answers = {SignInStatus::Canceled};
    facade->Authenticate([&](bool ok) { results.push_back(ok); });
    app.Advance(3);
    EXPECT_EQ(plugin->calls, 3);
    EXPECT_EQ(results, std::vector<bool>{false});
    ASSERT_EQ(events->size(), 4u);
    EXPECT_EQ(events->back().name, "play_games_login_failure_attempt_{0}");
    EXPECT_EQ(events->back().value, 3.f);
}

// SetUp() has already fetched a facade for the plug-in, so this test brings up a second app before
// asking again. The flag is put back at once; the facade already obtained keeps the editor
// service.
TEST_F(PlatformSignInTest, TheEditorServiceIsTheDevelopmentAccount) {
    test::TestApp other;
    PlatformServiceFacade::UseEditorService(true);
    PlatformServiceFacade* editor = PlatformServiceFacade::Instance();
    PlatformServiceFacade::UseEditorService(false);
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->IsAuthenticated());
    editor->Authenticate([&](bool ok) { results.push_back(ok); });
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(editor->UserName(), "LocalUser");
    EXPECT_EQ(editor->UserID(), "2137");
    EXPECT_EQ(editor->IdentityToken(), "");
}

}  // namespace
}  // namespace velmora
