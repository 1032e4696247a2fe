// Parts of the room destroyed while they still have work pending: a panel in the middle
// of its fade, a computer opponent in the middle of its wait, the room in the middle of
// a timed continuation. Nothing may be called afterwards; run under the sanitizers, a
// call into freed memory fails the test outright.
#include <gtest/gtest.h>

#include <memory>

#include "engine/ui/Canvas.h"
#include "game/game_room/InGameBotLocal.h"
#include "game/game_room/RoomStandIns.h"
#include "game/room_panels/BottomPanel.h"
#include "game/room_panels/InputButtons.h"
#include "game/room_panels/RoomWallet.h"
#include "game/room_panels/UI_WaitPanels.h"
#include "game/startup/CenterPanelManager.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

using test::RecordingBottomPanel;
using Panel = RecordingBottomPanel::Panel;

constexpr double kFrame = 1.0 / 60.0;

class Teardown : public ::testing::Test {
  protected:
    LogCapture log;
    test::TestApp app{kFrame, 7};
    std::unique_ptr<LanguageController> language = test::StartEnglish();
};

// ---------------------------------------------------------------------------------
// Panels

TEST_F(Teardown, InputButtonsGoneMidFadeInNeverOpenTheirRaycaster) {
    InputButtons* buttons = InputButtons::Build(app.root());
    Node* node = buttons->node();
    GraphicRaycaster* raycaster = buttons->raycaster;
    CanvasGroup* group = buttons->canvasGroup;
    buttons->Show();
    app.Advance(InputButtons::kFadeSeconds / 2);
    ASSERT_TRUE(buttons->IsFading());
    const float halfway = group->alpha;
    EXPECT_GT(halfway, 0.f);

    // Only the behaviour goes; its node, group and raycaster stay.
    Destroy(buttons);
    app.Advance(1.0);
    ASSERT_EQ(node->GetComponent<InputButtons>(), nullptr);
    EXPECT_FALSE(raycaster->enabled()) << "the fade's completion ran after its panel was gone";
    EXPECT_FLOAT_EQ(group->alpha, halfway) << "the fade went on without its panel";
}

TEST_F(Teardown, AWaitPanelGoneMidFadeOutLeavesItsCanvasAlone) {
    UI_WaitForMovePanel* wait = UI_WaitForMovePanel::Build(app.root());
    Canvas* canvas = wait->canvas;
    wait->Show();
    app.Advance(1.0);
    wait->Hide();
    app.Advance(UI_WaitForMovePanel::kFadeSeconds / 2);
    Destroy(wait);
    app.Advance(1.0);
    EXPECT_TRUE(canvas->enabled()) << "the fade-out's completion ran after its panel was gone";
}

TEST_F(Teardown, ACentredPanelGoneMidFadeOutRunsNoCallback) {
    for (bool wholeNode : {false, true}) {
        SCOPED_TRACE(wholeNode ? "the panel's node" : "the panel's behaviour alone");
        Node* n = app.root().AddChild("Centre");
        auto* panel = n->AddComponent<CenterPanelManager>();
        int accepted = 0;
        panel->Setup([&] { ++accepted; });
        app.Advance(1.0);
        ASSERT_TRUE(panel->Interactable());
        panel->OnAcceptButton();
        app.Advance(panel->fadeTime / 2);
        if (wholeNode)
            Destroy(n);
        else
            Destroy(panel);
        app.Advance(1.0);
        EXPECT_EQ(accepted, 0);
        if (!wholeNode) {
            EXPECT_NE(app.TryFind("Centre"), nullptr) << "nothing destroyed the node for it";
            Destroy(n);
            app.StepFrame();
        }
    }
}

// ---------------------------------------------------------------------------------
// A computer opponent's wait

class BotTeardown : public Teardown {
  protected:
    void SetUp() override {
        room = std::make_unique<test::Room>(app.root(), GameType::SINGLEPLAYER, "BANANA BREAD");
        room->Human("YOU");
        app.StepFrame();
        ASSERT_EQ(room->panel.active, Panel::InputButtons);
    }
    // An opponent that waits on the room's engine (it has no seat view).
    std::unique_ptr<InGameBotLocal> WaitingBot() {
        auto bot = std::make_unique<InGameBotLocal>(room->engine->Board(), rng);
        bot->vowels = test::EnglishVowels();
        bot->consonants = test::EnglishConsonants();
        bot->SetGameRoomController(room->engine);
        bot->EnableAI();
        return bot;
    }
    // What the room has shown so far: unchanged as long as nobody moved.
    std::size_t Shown() const {
        return room->panel.messages.size() + room->panel.inputButtons.size() +
               room->panel.notifications.size() +
               static_cast<std::size_t>(room->panel.hideAllCount);
    }

    RandomGenerator rng{3};
    std::unique_ptr<test::Room> room;
};

TEST_F(BotTeardown, ABotGoneMidWaitTakesItsTimerWithIt) {
    auto bot = WaitingBot();
    ASSERT_TRUE(room->engine->IsInvoking()) << "the wait is on the engine";
    const std::size_t before = Shown();
    bot.reset();
    EXPECT_FALSE(room->engine->IsInvoking());
    app.Advance(5.0);
    EXPECT_EQ(Shown(), before);
}

TEST_F(BotTeardown, AHostGoneMidWaitDropsTheWaitAndTheBotOutlivesIt) {
    auto bot = WaitingBot();
    const std::size_t before = Shown();
    Destroy(room->node);
    app.Advance(5.0);
    EXPECT_EQ(bot->State(), AI_bot_state::unknown_minus_1) << "the bot moved without its room";
    EXPECT_EQ(Shown(), before);
    bot.reset();  // its timer lets go of a host that is gone
}

// ---------------------------------------------------------------------------------
// The room's timed continuations

TEST_F(BotTeardown, ARoomGoneMidContinuationCallsNothing) {
    room->engine->OnClickSpinButton();
    ASSERT_TRUE(room->wheel.shown);
    room->wheel.Land(test::Piece(WheelPieceType::Cash100));
    room->panel.Press("N");
    ASSERT_TRUE(room->engine->IsAnimating()) << "the right letter's pause";
    app.Advance(1.0);
    const std::size_t before = Shown();
    Destroy(room->node);
    app.Advance(GameRoomController::NOTIFICATION_DELAY + 1.0);
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(room->wheel.Listeners(), 0u);
}

TEST_F(BotTeardown, ARoomGoneMidNextTurnDelayCallsNothing) {
    room->engine->OnClickSpinButton();
    room->wheel.Land(test::Piece(WheelPieceType::Bankrupt));
    ASSERT_TRUE(room->engine->IsAnimating()) << "the losing field's pause";
    const std::size_t before = Shown();
    Destroy(room->node);
    app.Advance(GameRoomController::DELAY_AFTER_INCORRECT_WHEEL_PICE + 1.0);
    EXPECT_EQ(Shown(), before);
}

// ---------------------------------------------------------------------------------
// The room's parts held weakly

// The bottom panel and the wallet are the room's parts like the board and the wheel:
// when they go first, the room carries on without them, and a panel that outlives its
// room presses into nothing.
TEST_F(Teardown, TheRoomAndItsBottomPanelOutliveEachOther) {
    for (bool panelGoes : {true, false}) {
        SCOPED_TRACE(panelGoes ? "the panel and wallet go" : "the room goes");
        test::Room room(app.root(), GameType::SINGLEPLAYER, "BANANA BREAD");
        // The real panel beside the room, so either may go alone.
        BottomPanel* panel = BottomPanel::Build(app.root());
        auto* wallet = room.node->AddComponent<RoomWallet>();
        room.engine->SetBottomPanel(panel);
        room.engine->SetWallet(wallet);
        InGamePlayerLocal* you = room.Human("YOU", 500);
        app.StepFrame();
        ASSERT_EQ(room.engine->BottomPanel(), panel);
        ASSERT_TRUE(app.AdvanceUntil([&] { return panel->bottomPanel->raycaster->enabled(); }, 1));

        if (panelGoes) {
            Destroy(panel->node());
            Destroy(wallet);
            app.StepFrame();
            EXPECT_EQ(room.engine->BottomPanel(), nullptr);
            // A whole turn through the engine's handlers, with nothing to show it on.
            room.engine->OnClickSpinButton();
            room.wheel.Land(test::Piece(WheelPieceType::Hint));
            EXPECT_EQ(room.engine->WheelPrize().Type(), WheelPieceType::Hint);
            room.engine->OnConsonantSelected("N");
            room.engine->RequestHintUse();
            app.Advance(GameRoomController::NOTIFICATION_DELAY + 1.0);
            EXPECT_EQ(you->Money(), 500);
            Destroy(room.node);
        } else {
            Destroy(room.node);
            app.StepFrame();
            EXPECT_TRUE(app.Tap("BottomPanel/InputButtons/PassButton"));
            EXPECT_TRUE(app.Tap("BottomPanel/InputButtons/SpinButton"));
            app.Advance(1.0);
            Destroy(panel->node());
        }
        app.StepFrame();
    }
}

}  // namespace
}  // namespace velmora
