// The game room drawn off screen at the moments a player sees most: the turn start,
// the wheel, the consonant keyboard, the solving keyboard with letters typed, and the
// summary. Compared with references (scripts/update_screenshots.sh redraws them).
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Random.h"
#include "engine/io/Files.h"
#include "engine/platform/DeviceLanguage.h"
#include "engine/ui/EventSystem.h"
#include "game/board/ConsonantsKeyboard.h"
#include "game/board/SentencePanelController.h"
#include "game/board/SolvingKeyboard.h"
#include "game/game_room/GameRoomController.h"
#include "game/game_room_scene/GameRoomScene.h"
#include "game/localization/LanguageController.h"
#include "game/room_panels/BottomPanel.h"
#include "game/room_panels/InputButtons.h"
#include "game/wheel/UIWheel.h"
#include "sdl/SdlTestUtil.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class GameRoomScreens : public ::testing::Test {
  protected:
    void SetUp() override {
        PersistentData::SetPath(dir.path());
        LanguageController::ResetForTests();
        SetDeviceLanguageOverride("en");
        GameRoomScene::SetComputerPlaysLocalSeat(false);
        app = test::OffscreenApp(360, 640);
        ASSERT_TRUE(app->ok());
        // The puzzle, the opponents' names and pictures all come from these.
        Random::Seed(3, 4);
        GameRoomScene::Register(app->world());
        ASSERT_TRUE(app->world().LoadScene("GameRoom"));
    }
    void TearDown() override {
        app.reset();
        SetDeviceLanguageOverride(std::nullopt);
    }

    void Advance(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kFrame)
            app->Frame(kFrame);
    }
    template <typename F>
    bool AdvanceUntil(F condition, double maxSeconds) {
        for (double t = 0; t < maxSeconds; t += kFrame) {
            if (condition())
                return true;
            app->Frame(kFrame);
        }
        return condition();
    }
    // A tap at the node's centre, as the window delivers one.
    bool Tap(std::string_view path) {
        Node* n = app->world().Find(path);
        EXPECT_NE(n, nullptr) << path;
        if (!n || !n->activeInHierarchy())
            return false;
        const Vec2 at = n->WorldCenter();
        EventSystem::Current()->PointerDown(at);
        app->Frame(kFrame);
        EventSystem::Current()->PointerUp(at);
        app->Frame(kFrame);
        return true;
    }
    template <typename K>
    std::string KeyPath(K* keyboard, const std::string& keyboardName, const std::string& letter) {
        for (auto* key : keyboard->letterPanels)
            if (key->character == letter)
                return "GameRoom/BottomPanel/" + keyboardName + "/" +
                       key->node()->parent()->name() + "/" + key->node()->name();
        ADD_FAILURE() << "no key " << letter;
        return {};
    }
    GameRoomController* Engine() { return app->world().FindComponent<GameRoomController>(); }
    BottomPanel* Panel() {
        Node* n = app->world().Find("GameRoom/BottomPanel");
        return n ? n->GetComponent<BottomPanel>() : nullptr;
    }
    SentencePanelController* Board() {
        Node* n = app->world().Find("GameRoom/SentencePanel");
        return n ? n->GetComponent<SentencePanelController>() : nullptr;
    }
    bool HumanOnTurn() {
        return Engine() && !Engine()->InGamePlayers().empty() &&
               Engine()->CurrentPlayer() == Engine()->InGamePlayers().front().get();
    }
    bool ButtonsReady() {
        return HumanOnTurn() && Panel()->bottomPanel->IsVisible() &&
               Panel()->bottomPanel->raycaster->enabled();
    }
    void ExpectEverythingDrawn(const char* moment) {
        EXPECT_EQ(app->renderer().stats().placeholders, 0u) << moment << ": a picture is missing";
    }

    test::TempDir dir;
    std::unique_ptr<SdlApp> app;
};

TEST_F(GameRoomScreens, AStoryTurnFromTheButtonsToTheSummary) {
    // Turn start: the seats zoomed, the board, the buttons and the message line.
    app->Frame(kFrame);
    ASSERT_TRUE(AdvanceUntil([&] { return ButtonsReady(); }, 3));
    Advance(1.5);
    ExpectEverythingDrawn("turn start");
    EXPECT_TRUE(test::MatchesReference(*app, "game_room_turn_start"));

    // The wheel over the room.
    ASSERT_TRUE(Tap("GameRoom/BottomPanel/InputButtons/SpinButton"));
    ASSERT_TRUE(AdvanceUntil([&] { return UIWheel::GetWheel()->IsInputEnable(); }, 2));
    Advance(0.3);
    ExpectEverythingDrawn("wheel");
    EXPECT_TRUE(test::MatchesReference(*app, "game_room_wheel"));

    // A money field won: the consonant keyboard with the prize on the message line.
    // (The field is handed over as the wheel's event would, so no spin decides it.)
    WheelPiece cash;
    bool found = false;
    for (const WheelPiece& p : Engine()->Wheel()->WheelPieces())
        if (p.cashType == CashType::Cash && p.Value() >= 500) {
            cash = p;
            found = true;
            break;
        }
    ASSERT_TRUE(found) << "the story wheel has a money field of 500 or more";
    Engine()->OnWheelPieceSelected(cash);
    ConsonantsKeyboard* consonants = Panel()->consonantsKeyboard;
    ASSERT_TRUE(
        AdvanceUntil([&] { return consonants->IsVisible() && !consonants->IsSliding(); }, 2));
    Advance(0.8);
    ExpectEverythingDrawn("consonants");
    EXPECT_TRUE(test::MatchesReference(*app, "game_room_consonants"));

    // A right consonant, then the solving keyboard with three letters typed.
    const std::string letter = Board()->GetNotGuessedConsonants().front();
    ASSERT_TRUE(Tap(KeyPath(consonants, "ConsonantsKeyboard", letter)));
    ASSERT_TRUE(AdvanceUntil([&] { return ButtonsReady(); }, 6));
    ASSERT_TRUE(Tap("GameRoom/BottomPanel/InputButtons/SolveButton"));
    SolvingKeyboard* solving = Panel()->solvingKeyboard;
    ASSERT_TRUE(AdvanceUntil([&] { return solving->IsVisible() && !solving->IsSliding(); }, 2));
    int typed = 0;
    for (auto* tile : Board()->slotsWithChar) {
        if (tile->isGuessed || tile->isOccupied)
            continue;
        ASSERT_TRUE(Tap(KeyPath(solving, "SolvingKeyboard", tile->character)));
        if (++typed == 3)
            break;
    }
    Advance(1.0);
    ExpectEverythingDrawn("solving");
    EXPECT_TRUE(test::MatchesReference(*app, "game_room_solving"));

    // The rest typed and accepted: the win panel, after its money bounce.
    for (auto* tile : Board()->slotsWithChar) {
        if (tile->isGuessed || tile->isOccupied)
            continue;
        ASSERT_TRUE(Tap(KeyPath(solving, "SolvingKeyboard", tile->character)));
    }
    ASSERT_TRUE(Tap("GameRoom/BottomPanel/SolvingKeyboard/OkButton"));
    ASSERT_TRUE(AdvanceUntil([&] { return app->world().Find("Panels/UI_SummaryStoryWin"); }, 2));
    Advance(3.5);
    ExpectEverythingDrawn("summary");
    EXPECT_TRUE(test::MatchesReference(*app, "game_room_summary"));
}

}  // namespace
}  // namespace velmora
