// A board from the middle of the story in languages with letters of their own:
// German with its umlauts, and the Greek, Cyrillic and Turkish keyboards, where a
// puzzle of another alphabet could never be solved. Compared with references
// (scripts/update_screenshots.sh game_room redraws them).
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Random.h"
#include "engine/io/Files.h"
#include "engine/platform/DeviceLanguage.h"
#include "game/board/SentencePanelController.h"
#include "game/game_room/GameRoomController.h"
#include "game/game_room/LevelData.h"
#include "game/game_room_scene/GameRoomScene.h"
#include "game/localization/LanguageController.h"
#include "game/player_state/Globals.h"
#include "game/room_panels/BottomPanel.h"
#include "game/room_panels/InputButtons.h"
#include "sdl/SdlTestUtil.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kWorld = 15;

// Runs the real game room off screen, once for each language in the suite. SetUp fixes whatever
// could change the picture (save folder, language, random seed, level) before it loads the scene,
// and the test then steps frames by hand until the first player's turn is open. The helpers read
// the scene through app, so they need a SetUp that got that far.
class WorldBoardScreens : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        PersistentData::SetPath(dir.path());
        LanguageController::ResetForTests();
        SetDeviceLanguageOverride(GetParam());
        GameRoomScene::SetComputerPlaysLocalSeat(false);
        app = test::OffscreenApp(360, 640);
        // A failed ASSERT in SetUp makes the test framework skip the test body, yet TearDown still
        // runs.
        ASSERT_TRUE(app->ok());
        // The puzzle, the opponents' names and pictures all come from these.
        Random::Seed(3, 4);
        GameRoomScene::Register(app->world());
        GameRoomScene::EnsureServices();
        // The level has to be in Globals before LoadScene below, because the scene is started for
        // that level.
        Globals::Instance()->levelData =
            std::make_shared<StoryModeLevelData>(kWorld, 3, LevelType::Normal, 0);
        ASSERT_TRUE(app->world().LoadScene("GameRoom"));
    }
    void TearDown() override {
        // The app goes first, while the language it was started with still holds. The override
        // outlives the fixture and would reach the next test if it stayed.
        app.reset();
        SetDeviceLanguageOverride(std::nullopt);
    }
    template <typename F>
    bool AdvanceUntil(F condition, double maxSeconds) {
        for (double t = 0; t < maxSeconds; t += kFrame) {
            if (condition())
                return true;
            app->Frame(kFrame);
        }
        // The loop tests before each frame, so this last look catches a condition that came true
        // in the final one.
        return condition();
    }
    void Advance(double seconds) {
        // The small tolerance absorbs rounding in the summed t: Advance(1.5) gives 90 frames, not
        // a 91st when the sum lands just under 1.5.
        for (double t = 0; t < seconds - 1e-9; t += kFrame)
            app->Frame(kFrame);
    }
    GameRoomController* Engine() { return app->world().FindComponent<GameRoomController>(); }
    // Polled from the first frames on, when the panel, the controller or the players may not exist
    // yet, so each test guards the ones after it. CurrentPlayer is compared with the first player,
    // which makes this false during an opponent's turn.
    bool ButtonsReady() {
        Node* n = app->world().Find("GameRoom/BottomPanel");
        BottomPanel* panel = n ? n->GetComponent<BottomPanel>() : nullptr;
        return panel && Engine() && !Engine()->InGamePlayers().empty() &&
               Engine()->CurrentPlayer() == Engine()->InGamePlayers().front().get() &&
               panel->bottomPanel->IsVisible() && panel->bottomPanel->raycaster->enabled();
    }

    test::TempDir dir;
    std::unique_ptr<SdlApp> app;
};

TEST_P(WorldBoardScreens, TurnStartOnAWorldFifteenBoard) {
    app->Frame(kFrame);
    ASSERT_TRUE(AdvanceUntil([&] { return ButtonsReady(); }, 3));
    Advance(1.5);
    // The reference is chosen by the parameter, so a fall back to another language must stop the
    // test here and not show up as a puzzling picture difference.
    ASSERT_EQ(LanguageController::Instance().Language(), GetParam());
    EXPECT_EQ(Engine()->GetGameInfo().worldId, kWorld);
    EXPECT_FALSE(Engine()->GetGameInfo().sentence.empty())
        << "no puzzle of world 15 in " << GetParam();
    EXPECT_EQ(app->renderer().stats().placeholders, 0u) << "a picture is missing";
    EXPECT_TRUE(test::MatchesReference(*app, "game_room_world15_" + GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Languages, WorldBoardScreens, ::testing::Values("de", "el", "ru", "tr"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace velmora
