// A new player's way through the game: the loading screen, the map of the first world,
// the glowing level, the game room, the summary, and back to the map by its buttons.
#include "StartupFixture.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/board/ConsonantsKeyboard.h"
#include "game/board/SentencePanelController.h"
#include "game/board/SolvingKeyboard.h"
#include "game/game_room/GameRoomController.h"
#include "game/game_room/InGamePlayerLocal.h"
#include "game/room_panels/BottomPanel.h"
#include "game/room_panels/InputButtons.h"
#include "game/story_mode/LevelButton.h"
#include "game/wheel/UIWheel.h"

namespace velmora {
namespace {

using test::StartupTest;

const std::string kPanel = "GameRoom/BottomPanel/";

// The player at the device: spins, names hidden consonants until one is right, then
// types the solution, all by the room's real buttons and keys.
class PlayerAtTheDevice {
  public:
    explicit PlayerAtTheDevice(test::TestApp& app) : app_(app) {}

    // One step; false when nothing waited for the player.
    bool Step() {
        auto* engine = app_.Get<GameRoomController>("GameRoom");
        BottomPanel* panel = app_.Get<BottomPanel>("GameRoom/BottomPanel");
        auto* board = app_.Get<SentencePanelController>("GameRoom/SentencePanel");
        if (!engine || !panel || !board || engine->IsLevelOver() ||
            engine->InGamePlayers().empty() ||
            engine->CurrentPlayer() != engine->InGamePlayers().front().get())
            return false;
        UIWheel* wheel = UIWheel::GetWheel();
        if (wheel && wheel->IsInputEnable()) {
            app_.Drag({560, 900}, {160, 900}, 0.08);
            ++spins_;
            return true;
        }
        auto slid = [](auto* keyboard) { return keyboard->IsVisible() && !keyboard->IsSliding(); };
        auto keyOf = [](auto* keyboard, const std::string& letter) -> Node* {
            for (auto* key : keyboard->letterPanels)
                if (key->character == letter)
                    return key->node();
            return nullptr;
        };
        auto path = [](const std::string& keyboard, Node* key) {
            return kPanel + keyboard + "/" + key->parent()->name() + "/" + key->name();
        };
        if (slid(panel->consonantsKeyboard)) {
            Node* key = keyOf(panel->consonantsKeyboard, board->GetNotGuessedConsonants().front());
            return key && app_.Tap(path("ConsonantsKeyboard", key));
        }
        if (slid(panel->solvingKeyboard)) {
            for (auto* tile : board->slotsWithChar) {
                if (tile->isGuessed || tile->isOccupied)
                    continue;
                Node* key = keyOf(panel->solvingKeyboard, tile->character);
                if (!key || !app_.Tap(path("SolvingKeyboard", key)))
                    return false;
            }
            return app_.Tap(kPanel + "SolvingKeyboard/OkButton");
        }
        InputButtons* buttons = panel->bottomPanel;
        if (buttons->IsVisible() && buttons->raycaster->enabled()) {
            if (engine->InGamePlayers().front()->Money() == 0 &&
                buttons->_spinButton->interactable && spins_ < 6)
                return app_.Tap(kPanel + "InputButtons/SpinButton");
            return app_.Tap(kPanel + "InputButtons/SolveButton");
        }
        return false;
    }

  private:
    test::TestApp& app_;
    int spins_ = 0;
};

TEST_F(StartupTest, FromTheLoadingScreenThroughTheMapIntoALevelAndBack) {
    Start();
    EXPECT_EQ(Scene(), "LoadingScene");
    EXPECT_TRUE(app.IsActive("LoadingScene/Background"));
    ASSERT_TRUE(ReachScene("MainMenu", 12)) << Scene() << " / " << EventList();
    EXPECT_EQ(Record().gameRuns, 1);
    // A new world opens with a curtain of clouds that parts by itself.
    EXPECT_TRUE(app.IsActive("Panels/UI_NewWorldTransition"));
    ASSERT_TRUE(app.AdvanceUntil([&] { return !app.TryFind("Panels/UI_NewWorldTransition"); }, 3));

    // The first level glows and is the only one that takes a touch.
    EXPECT_TRUE(app.IsActive(LevelPath(0) + "/Glow"));
    EXPECT_FALSE(app.IsActive(LevelPath(1) + "/Glow"));
    EXPECT_TRUE(app.IsTouchable(LevelPath(0)));
    EXPECT_FALSE(app.IsTouchable(LevelPath(1)));

    ASSERT_TRUE(app.Tap(LevelPath(0)));
    ASSERT_TRUE(ReachScene("GameRoom", 5)) << Scene();
    // A lost game is played again by the summary's restart button until one is won.
    auto summary = [&]() -> std::string {
        Node* panels = app.TryFind("Panels");
        for (const char* name : {"UI_SummaryStoryWin", "UI_SummaryStoryLose"})
            if (panels && panels->Find(name) && !OverlayUp())
                return name;
        return {};
    };
    bool won = false;
    int games = 0;
    std::vector<int> askedToRate;
    for (; games < 40 && !won; ++games) {
        PlayerAtTheDevice player(app);
        for (int frame = 0; frame < app.FramesFor(600) && summary().empty(); ++frame)
            if (!player.Step())
                app.StepFrame();
        ASSERT_FALSE(summary().empty()) << "no summary";
        won = summary() == "UI_SummaryStoryWin";
        app.Advance(2);
        // Some level ends ask for a rating over the summary: "Later", where it is drawn.
        if (app.TryFind("UI_RateAppPanel")) {
            askedToRate.push_back(games + 1);
            ASSERT_TRUE(app.Tap("UI_RateAppPanel/Card/LaterButton"));
            ASSERT_TRUE(app.AdvanceUntil([&] { return !app.TryFind("UI_RateAppPanel"); }, 2));
        }
        if (!won) {
            ASSERT_TRUE(app.Tap("Panels/UI_SummaryStoryLose/Content/RestartButton"));
            ASSERT_TRUE(app.AdvanceUntil([&] { return summary().empty() && !OverlayUp(); }, 5));
        }
    }
    ASSERT_TRUE(won) << games << " games lost";
    ASSERT_FALSE(askedToRate.empty());
    EXPECT_EQ(askedToRate.front(), 1) << "the first level played asks for a rating";
    for (int game : askedToRate)
        EXPECT_EQ(game % 2, 1) << "then every second one";
    ASSERT_TRUE(app.Tap("Panels/UI_SummaryStoryWin/Content/ContinueButton"));
    ASSERT_TRUE(ReachScene("MainMenu", 5)) << Scene();

    // One win completes a normal level: the next one glows now.
    EXPECT_EQ(Record().currentLevel, 1);
    EXPECT_FALSE(app.IsActive(LevelPath(0) + "/Glow"));
    EXPECT_TRUE(app.IsActive(LevelPath(1) + "/Glow"));
    EXPECT_TRUE(app.IsTouchable(LevelPath(1)));
}

}  // namespace
}  // namespace velmora
