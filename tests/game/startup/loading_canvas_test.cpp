// The loading screen: one overlay for the run, fades in real time (a paused game
// still changes scene), the fade-out a quarter of a second after the new scene is up,
// none for the loading scene itself, and the scene loaded directly without it.
#include "StartupFixture.h"

#include "engine/core/Time.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Canvas.h"

namespace velmora {
namespace {

using test::StartupTest;

class LoadingCanvasTest : public StartupTest {
  protected:
    void TearDown() override {
        Time::SetTimeScale(1);
        StartupTest::TearDown();
    }
    CanvasGroup* Group() { return LoadingCanvasController::Instance()->canvasGroup; }
};

TEST_F(LoadingCanvasTest, APausedGameStillFadesInAndOut) {
    GameScenes::EnsureServices();
    ASSERT_TRUE(app.world().LoadScene("MainMenu"));
    app.StepFrames(2);
    Time::SetTimeScale(0);
    LoadingCanvasController::LoadScene("GameRoom");
    ASSERT_NE(LoadingCanvasController::Instance(), nullptr);
    EXPECT_TRUE(OverlayUp());
    app.Advance(0.3);
    EXPECT_GT(Group()->alpha, 0.2f);
    EXPECT_LT(Group()->alpha, 0.95f);
    EXPECT_EQ(Scene(), "MainMenu") << "the old scene stays until the overlay is opaque";
    ASSERT_TRUE(app.AdvanceUntil([&] { return Scene() == "GameRoom"; }, 1));
    // A quarter of a second of real time before the fade-out starts.
    app.Advance(0.2);
    EXPECT_FLOAT_EQ(Group()->alpha, 1);
    ASSERT_TRUE(app.AdvanceUntil([&] { return !OverlayUp(); }, 1.2));
    EXPECT_FLOAT_EQ(Group()->alpha, 0);

    // The same overlay serves the next change; no second one is made.
    LoadingCanvasController* first = LoadingCanvasController::Instance();
    LoadingCanvasController::LoadScene("MainMenu");
    EXPECT_EQ(LoadingCanvasController::Instance(), first);
    EXPECT_EQ(app.world().FindComponents<LoadingCanvasController>().size(), 1u);
}

TEST_F(LoadingCanvasTest, ASecondRequestDuringAChangeDoesNotRestartIt) {
    GameScenes::EnsureServices();
    ASSERT_TRUE(app.world().LoadScene("MainMenu"));
    app.StepFrames(2);
    LoadingCanvasController::LoadScene("GameRoom");
    app.Advance(0.3);
    const float alpha = Group()->alpha;
    LoadingCanvasController::LoadScene("GameRoom");  // the player pressed twice
    app.StepFrame();
    EXPECT_GE(Group()->alpha, alpha) << "the fade goes on";
    int changes = 0;
    Subscription count = app.world().activeSceneChanged.Subscribe(
        [&](const std::string&, const std::string&) { ++changes; });
    ASSERT_TRUE(app.AdvanceUntil([&] { return !OverlayUp(); }, 3));
    EXPECT_EQ(Scene(), "GameRoom");
    EXPECT_EQ(changes, 1) << "one room, built once";

    // A change asked for while the overlay fades out turns it back and happens.
    LoadingCanvasController::LoadScene("MainMenu");
    ASSERT_TRUE(app.AdvanceUntil([&] { return Scene() == "MainMenu"; }, 2));
    app.Advance(0.5);
    LoadingCanvasController::LoadScene("GameRoom");
    ASSERT_TRUE(app.AdvanceUntil([&] { return Scene() == "GameRoom" && !OverlayUp(); }, 4));
}

TEST_F(LoadingCanvasTest, TheLoadingSceneItselfStartsNoFadeOut) {
    GameScenes::EnsureServices();
    ASSERT_TRUE(app.world().LoadScene("MainMenu"));
    app.StepFrames(2);
    // Start-up never goes back to its own scene; if something does, the overlay stays
    // up until a real scene follows.
    consent->status = ConsentStatus::UNKNOWN;
    network->Set(NetworkReachability::ReachableViaLocalAreaNetwork);
    LoadingCanvasController::LoadScene("LoadingScene");
    ASSERT_TRUE(app.AdvanceUntil([&] { return Scene() == "LoadingScene"; }, 2));
    app.Advance(1.5);
    EXPECT_TRUE(OverlayUp());
    EXPECT_FLOAT_EQ(Group()->alpha, 1);
}

TEST_F(LoadingCanvasTest, WithoutAnOverlayTheSceneIsLoadedDirectly) {
    GameScenes::EnsureServices();
    Templates::Unregister(LoadingCanvasController::kTemplate);
    // A template that makes no overlay: the change still happens.
    Templates::Register(LoadingCanvasController::kTemplate,
                        [](Node& parent) { return parent.AddChild("NotAnOverlay"); });
    LoadingCanvasController::LoadScene("MainMenu");
    app.StepFrame();
    EXPECT_EQ(Scene(), "MainMenu");
    Templates::Unregister(LoadingCanvasController::kTemplate);
    LoadingCanvasController::RegisterTemplate();
}

}  // namespace
}  // namespace velmora
