// The game room drawn off screen at the moments a player sees most: the turn start,
// the wheel, the consonant keyboard, the solving keyboard with letters typed, and the
// summary. Compared with references (scripts/update_screenshots.sh redraws them), and
// the same moments in every language put through the layout check.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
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
#include "game/localization/Locales.h"
#include "game/menus/Menus.h"
#include "game/room_panels/BottomPanel.h"
#include "game/room_panels/InputButtons.h"
#include "game/wheel/UIWheel.h"
#include "sdl/SdlTestUtil.h"
#include "support/LayoutCheck.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class GameRoomScreens : public ::testing::Test {
  protected:
    void SetUp() override { Start("en"); }
    // A new player's first level in the language, from a fresh record.
    void Start(const std::string& language) {
        app.reset();
        dir = std::make_unique<test::TempDir>();
        PersistentData::SetPath(dir->path());
        LanguageController::ResetForTests();
        SetDeviceLanguageOverride(language);
        GameRoomScene::SetComputerPlaysLocalSeat(false);
        app = test::OffscreenApp(360, 640);
        ASSERT_TRUE(app->ok());
        // The puzzle, the opponents' names and pictures all come from these.
        Random::Seed(3, 4);
        GameRoomScene::Register(app->world());
        // The panels the game shows over the room, as the game registers them.
        Menus::RegisterTemplates();
        ASSERT_TRUE(app->world().LoadScene("GameRoom"));
    }
    void TearDown() override {
        app.reset();
        SetDeviceLanguageOverride(std::nullopt);
        LanguageController::ResetForTests();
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
    // A tap at the node's centre, as the window delivers one; only where a player
    // could make it.
    bool Tap(std::string_view path) {
        Node* n = app->world().Find(path);
        EXPECT_NE(n, nullptr) << path;
        if (!n || !n->activeInHierarchy())
            return false;
        if (std::string why = test::PressObstacle(app->world(), *n); !why.empty()) {
            ADD_FAILURE() << "a player cannot press " << path << ": " << why;
            return false;
        }
        const Vec2 at = n->WorldCenter();
        EventSystem::Current()->PointerDown(at);
        app->Frame(kFrame);
        EventSystem::Current()->PointerUp(at);
        app->Frame(kFrame);
        return true;
    }
    template <typename K>
    std::string KeyPath(K* keyboard, const std::string& keyboardName, const std::string& letter,
                        bool mustExist = true) {
        for (auto* key : keyboard->letterPanels)
            if (key->character == letter)
                return "GameRoom/BottomPanel/" + keyboardName + "/" +
                       key->node()->parent()->name() + "/" + key->node()->name();
        if (mustExist)
            ADD_FAILURE() << "no key " << letter;
        return {};
    }
    // A letter of the puzzle typed on the solving keyboard. Until every language has
    // its own puzzles some fall back to English ones, whose letters a keyboard may
    // lack: those go into the board as the key would put them.
    void TypeTile(SolvingKeyboard* solving, const std::string& letter, bool strict) {
        const std::string path = KeyPath(solving, "SolvingKeyboard", letter, strict);
        if (!path.empty()) {
            EXPECT_TRUE(Tap(path));
            return;
        }
        Board()->SetSolvingCharacter(letter);
        solving->OnSolvingCharacterPressed();
    }

    void WalkTheWheelAndAConsonant(const std::function<void(const char*)>& at, bool strict) {
        // The wheel over the room.
        ASSERT_TRUE(Tap("GameRoom/BottomPanel/InputButtons/SpinButton"));
        ASSERT_TRUE(AdvanceUntil([&] { return UIWheel::GetWheel()->IsInputEnable(); }, 2));
        Advance(0.3);
        at("game_room_wheel");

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
        at("game_room_consonants");

        // A right consonant, then the buttons again and solve.
        const std::string letter = Board()->GetNotGuessedConsonants().front();
        const std::string key = KeyPath(consonants, "ConsonantsKeyboard", letter, strict);
        if (!key.empty())
            ASSERT_TRUE(Tap(key));
        else
            consonants->KeySelected(letter);  // as its key would
        ASSERT_TRUE(AdvanceUntil([&] { return ButtonsReady(); }, 6));
        ASSERT_TRUE(Tap("GameRoom/BottomPanel/InputButtons/SolveButton"));
    }

    // The moments of one story turn, from the buttons to the summary; `at` is told
    // each when it is on screen. `strict` (the reference language) needs every
    // letter of the puzzle on the keyboards.
    void WalkTheScreens(const std::function<void(const char*)>& at, bool strict = true) {
        // Turn start: the seats zoomed, the board, the buttons and the message line.
        app->Frame(kFrame);
        ASSERT_TRUE(AdvanceUntil([&] { return ButtonsReady(); }, 3));
        Advance(1.5);
        at("game_room_turn_start");

        // A fallback puzzle may have no consonant this language's keyboard has: no
        // spin then, and the wheel and the keyboard are shown as the room would.
        if (!strict && !Panel()->bottomPanel->_spinButton->interactable) {
            UIWheel* wheel = UIWheel::GetWheel();
            wheel->Show();
            ASSERT_TRUE(AdvanceUntil([&] { return wheel->visible; }, 2));
            Advance(0.3);
            at("game_room_wheel");
            wheel->Hide();
            Panel()->ShowConsonantsKeyboard([](const std::string&) {});
            Advance(1.6);
            at("game_room_consonants");
            Panel()->ShowInputButtons(false, false, true, false);
            ASSERT_TRUE(AdvanceUntil([&] { return ButtonsReady(); }, 3));
            Advance(0.9);  // the keyboard slides away
            ASSERT_TRUE(Tap("GameRoom/BottomPanel/InputButtons/SolveButton"));
        } else {
            WalkTheWheelAndAConsonant(at, strict);
            if (HasFatalFailure())
                return;
        }
        SolvingKeyboard* solving = Panel()->solvingKeyboard;
        ASSERT_TRUE(AdvanceUntil([&] { return solving->IsVisible() && !solving->IsSliding(); }, 2));
        int typed = 0;
        for (auto* tile : Board()->slotsWithChar) {
            if (tile->isGuessed || tile->isOccupied)
                continue;
            TypeTile(solving, tile->character, strict);
            if (++typed == 3)
                break;
        }
        Advance(1.0);
        at("game_room_solving");

        // The rest typed and accepted: the win panel, after its money bounce.
        for (auto* tile : Board()->slotsWithChar) {
            if (tile->isGuessed || tile->isOccupied)
                continue;
            TypeTile(solving, tile->character, strict);
        }
        Advance(0.4);
        ASSERT_TRUE(Tap("GameRoom/BottomPanel/SolvingKeyboard/OkButton"));
        ASSERT_TRUE(
            AdvanceUntil([&] { return app->world().Find("Panels/UI_SummaryStoryWin"); }, 2));
        // The first level done asks for a rating over the summary; "Later" leaves the
        // summary as it was.
        ASSERT_TRUE(AdvanceUntil([&] { return app->world().Find("UI_RateAppPanel"); }, 2));
        Advance(0.5);
        ASSERT_TRUE(Tap("UI_RateAppPanel/Card/LaterButton"));
        ASSERT_TRUE(AdvanceUntil([&] { return !app->world().Find("UI_RateAppPanel"); }, 2));
        Advance(3.5);
        at("game_room_summary");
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

    std::unique_ptr<test::TempDir> dir;
    std::unique_ptr<SdlApp> app;
};

TEST_F(GameRoomScreens, AStoryTurnFromTheButtonsToTheSummary) {
    WalkTheScreens([&](const char* moment) {
        ExpectEverythingDrawn(moment);
        EXPECT_TRUE(test::MatchesReference(*app, moment));
        for (const std::string& problem : test::CheckLayout(app->world()))
            ADD_FAILURE() << moment << ": " << problem;
    });
}

// The longest texts of the tables (Greek) drawn: the buttons, the prompt over the
// solving keyboard.
TEST_F(GameRoomScreens, TheGreekRoom) {
    Start("el");
    WalkTheScreens(
        [&](const char* moment) {
            const std::string name = moment;
            if (name == "game_room_turn_start" || name == "game_room_solving")
                EXPECT_TRUE(
                    test::MatchesReference(*app, "game_room_el" + name.substr(name.find('_', 5))));
        },
        false);
}

// Every language's texts in the boxes that show them, and every control on screen and
// apart, at each of those moments.
TEST_F(GameRoomScreens, EveryMomentPassesTheLayoutCheckInEveryLanguage) {
    for (const Locale& locale : AllLocales()) {
        SCOPED_TRACE(std::string(locale.code));
        Start(std::string(locale.code));
        WalkTheScreens(
            [&](const char* moment) {
                for (const std::string& problem : test::CheckLayout(app->world()))
                    ADD_FAILURE() << locale.code << " " << moment << ": " << problem;
            },
            false);
    }
}

// The check itself: a button pushed off the screen, two buttons on each other and a
// label too long for its box are each reported.
TEST_F(GameRoomScreens, TheLayoutCheckCatchesAButtonOffScreenAndALabelTooLong) {
    app->Frame(kFrame);
    ASSERT_TRUE(AdvanceUntil([&] { return ButtonsReady(); }, 3));
    Advance(1.5);
    ASSERT_TRUE(test::CheckLayout(app->world()).empty());
    auto reports = [&](const std::string& part) {
        for (const std::string& problem : test::CheckLayout(app->world()))
            if (problem.find(part) != std::string::npos)
                return true;
        return false;
    };

    Node* spin = app->world().Find("GameRoom/BottomPanel/InputButtons/SpinButton");
    ASSERT_NE(spin, nullptr);
    const Vec2 place = spin->rect().anchoredPosition;
    spin->rect().anchoredPosition.y -= 300;
    EXPECT_TRUE(reports("control GameRoom/BottomPanel/InputButtons/SpinButton"));
    EXPECT_TRUE(reports("is not wholly on the screen"));
    spin->rect().anchoredPosition =
        app->world().Find("GameRoom/BottomPanel/InputButtons/PassButton")->rect().anchoredPosition;
    EXPECT_TRUE(reports("overlap"));
    spin->rect().anchoredPosition = place;
    EXPECT_TRUE(test::CheckLayout(app->world()).empty());

    // Too long even at its smallest size, broken into lines.
    Text* label = nullptr;
    for (Text* t : spin->GetComponentsInChildren<Text>(true))
        label = t;
    ASSERT_NE(label, nullptr);
    label->text = "SPINTHEGREATBIGSHININGWHEEL";  // no space to break at
    EXPECT_TRUE(reports("text \"SPINTHEGREATBIGSHININGWHEEL\" of "));
}

}  // namespace
}  // namespace velmora
