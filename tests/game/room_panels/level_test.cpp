/*
 * Plays story and hot-seat levels through the real bottom panel, tapping nodes by path and
 * checking the board, turns, hints and sounds. Make builds the board, the panel and the engine in
 * that order and hands the engine callbacks that create the players and count completions.
 * HumanStep looks at what is open and makes one move, and PlayToTheEnd alternates it with frames
 * until the level is over. Other tests wait for the buttons and tap directly. The hint count lives
 * in the fixture's record, which the wallet is pointed at, so tests can set and read it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/io/Files.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/board/ConsonantsKeyboard.h"
#include "game/board/SentencePanelController.h"
#include "game/board/SolvingKeyboard.h"
#include "game/board/VowelsKeyboard.h"
#include "game/game_room/GameRoomController.h"
#include "game/game_room/InGameBotLocal.h"
#include "game/game_room/RoomStandIns.h"
#include "game/localization/LettersArrays.h"
#include "game/player_state/PlayerData.h"
#include "game/player_state/Wallet.h"
#include "game/room_panels/BottomPanel.h"
#include "game/room_panels/HintButton.h"
#include "game/room_panels/InputButtons.h"
#include "game/room_panels/RoomWallet.h"
#include "game/room_panels/UI_BottomPanelMessages.h"
#include "game/room_panels/UI_Timer.h"
#include "game/room_panels/UI_WaitPanels.h"
#include "game/wheel/UIWheel.h"
#include "support/RoomPlayer.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

using test::KeyNode;
using test::SlidIn;

constexpr double kFrame = 1.0 / 60.0;
const std::string kPanel = "GameRoom/BottomPanel/";

// A story room on the real board, wheel overlay and bottom panel; the human plays
// through the panel's buttons and keys by node path.
class StoryLevel : public ::testing::Test {
  protected:
    void SetUp() override {
        AudioMixer::Instance().SetDevice(&audio);
        app.world().persistentRoot().AddChild("AudioController")->AddComponent<AudioSource>();
        PersistentData::SetPath(dir.path());
        // From here hint counts are read from and written to record.gems.
        Wallet::UseRecord(&record);
    }
    // The wallet and the mixer were given pointers to fixture members, which go away after this.
    void TearDown() override {
        Wallet::UseRecord(nullptr);
        AudioMixer::Instance().SetDevice(nullptr);
    }

    void Make(const std::string& sentence, int bots, GameType type = GameType::SINGLEPLAYER,
              int humans = 1) {
        Node* node = app.root().AddChild("GameRoom");
        node->rect().SetStretch();
        node->AddChild("Players");
        board = SentencePanelController::Build(*node);
        board->SetAlphabet(LettersArrays::GetVowelsArray(), LettersArrays::GetConsonantsArray());
        panel = BottomPanel::Build(*node);
        UIWheel::RegisterTemplates();
        engine = node->AddComponent<GameRoomController>();
        GameInfo info;
        info.sentence = sentence;
        info.hint = "SAYING";
        info.gameType = type;
        info.worldId = 1;
        engine->SetGameInfo(std::move(info));
        engine->SetBottomPanel(panel);
        engine->SetWallet(&wallet);
        engine->levelCompletedHandler = [this] { ++completions; };
        // The engine keeps this callback and may call it after Make has returned, so the counts
        // are captured by value. Until it has run, human is null.
        engine->createPlayers = [this, bots, humans] {
            human = engine->GeneratePlayer<InGamePlayerLocal>(FrameColor::BLUE, "YOU",
                                                              "Avatars/you", 0);
            for (int i = 1; i < humans; ++i)
                engine->GeneratePlayer<InGamePlayerLocal>(static_cast<FrameColor>(i), "FRIEND",
                                                          "Avatars/friend", 0);
            for (int i = 0; i < bots; ++i) {
                // The bot is set up with the wheel pieces while it is still owned here. The move
                // hands it to the engine, after which the local pointer is empty.
                auto bot = std::make_unique<InGameBotLocal>(engine->Board());
                bot->Setup(engine->Wheel()->WheelPieces());
                engine->GeneratePlayer(std::move(bot), static_cast<FrameColor>(i + 1),
                                       "BOT" + std::to_string(i), "Avatars/bot", 0);
            }
        };
    }

    int Played(std::string_view clip) const {
        int n = 0;
        for (const auto& p : audio.oneShots)
            n += p.clip == clip;
        return n;
    }
    bool HumanOnTurn() const { return engine->CurrentPlayer() == human && !engine->IsLevelOver(); }
    bool ButtonsReady() const {
        return HumanOnTurn() && panel->bottomPanel->IsVisible() &&
               panel->bottomPanel->raycaster->enabled();
    }
    // Includes the row the key sits in, so R on the solving keyboard gives
    // GameRoom/BottomPanel/SolvingKeyboard/Row_3/R.
    static std::string KeyPath(const std::string& keyboard, Node* key) {
        return kPanel + keyboard + "/" + key->parent()->name() + "/" + key->name();
    }
    std::string FirstHidden(bool vowel) const {
        const auto& list = vowel ? board->GetNotGuessedVowels() : board->GetNotGuessedConsonants();
        // An empty string stands for no letter left, since front() on an empty list is undefined.
        return list.empty() ? std::string() : list.front();
    }

    // Presses Solve and types `text` into the hidden tiles, one key per tile.
    void TypeSolution(const std::string& text) {
        ASSERT_TRUE(app.Tap(kPanel + "InputButtons/SolveButton"));
        ASSERT_TRUE(app.AdvanceUntil([&] { return SlidIn(panel->solvingKeyboard); }, 1));
        // One byte is one key, so the text must be plain ASCII with the spaces left out: GOOD
        // MORNING is typed as GOODMORNING. The OK button is left to the caller.
        for (char c : text) {
            Node* key = KeyNode(panel->solvingKeyboard, std::string(1, c));
            ASSERT_NE(key, nullptr) << c;
            ASSERT_TRUE(app.Tap(KeyPath("SolvingKeyboard", key)));
        }
    }

    // One step of the human, when something waits for one. False when nothing did.
    bool HumanStep() {
        // The branches run from the wheel through the keyboards to the buttons, and the first that
        // applies acts. GetWheel may give null, so the result is tested before use.
        UIWheel* wheel = UIWheel::GetWheel();
        if (HumanOnTurn() && wheel && wheel->IsInputEnable()) {
            // A quick flick to the left, 400 units in 0.08 seconds, to spin the wheel.
            app.Drag({560, 900}, {160, 900}, 0.08);
            ++spins;
            return true;
        }
        if (HumanOnTurn() && SlidIn(panel->consonantsKeyboard)) {
            std::string letter = FirstHidden(false);
            // Now and then a letter that is not there, to lose the turn.
            if (misses < 1 && spins % 3 == 2) {
                // Reached while no miss has been made and the spin count leaves 2 when divided by
                // 3, so after the second spin at the earliest. It takes the first free key with no
                // matching tile on the board. If there is none, the hidden consonant chosen above
                // is used and no miss is counted.
                for (auto* key : panel->consonantsKeyboard->letterPanels)
                    if (key->isAvailableToGuess &&
                        board->GetUncoverLettersAmount(key->character) == 0) {
                        letter = key->character;
                        ++misses;
                        break;
                    }
            }
            Node* key = KeyNode(panel->consonantsKeyboard, letter);
            EXPECT_NE(key, nullptr) << letter;
            // EXPECT_NE does not stop the function, and ASSERT_NE cannot be used where a value is
            // returned, so this check keeps KeyPath from reading a null key.
            if (!key)
                return false;
            EXPECT_TRUE(app.Tap(KeyPath("ConsonantsKeyboard", key)));
            ++consonantsNamed;
            return true;
        }
        // A highlighted vowel means a choice is already waiting for OK, so no second one is made.
        if (HumanOnTurn() && SlidIn(panel->vowelsKeyboard) &&
            panel->vowelsKeyboard->highlightedPanel == nullptr) {
            Node* key = KeyNode(panel->vowelsKeyboard, FirstHidden(true));
            EXPECT_NE(key, nullptr);
            if (!key)
                return false;
            EXPECT_TRUE(app.Tap(KeyPath("VowelsKeyboard", key)));
            EXPECT_TRUE(app.Tap(kPanel + "VowelsKeyboard/OkButton"));
            ++vowelsBought;
            return true;
        }
        if (HumanOnTurn() && SlidIn(panel->solvingKeyboard)) {
            for (auto* tile : board->slotsWithChar) {
                // Revealed and filled tiles are passed over, so the taps match the order in which
                // open tiles are filled.
                if (tile->isGuessed || tile->isOccupied)
                    continue;
                Node* key = KeyNode(panel->solvingKeyboard, tile->character);
                EXPECT_NE(key, nullptr) << tile->character;
                if (!key)
                    return false;
                EXPECT_TRUE(app.Tap(KeyPath("SolvingKeyboard", key)));
            }
            EXPECT_TRUE(panel->solvingKeyboard->okButton->IsInteractable());
            EXPECT_TRUE(app.Tap(kPanel + "SolvingKeyboard/OkButton"));
            ++solves;
            return true;
        }
        if (ButtonsReady()) {
            HintButton* hint = panel->hintButton;
            if (!hintUsed && hint->isActive && hint->canvasGroup->interactable) {
                // Set before the tap, so the hint is tried once per level whatever comes of it.
                hintUsed = true;
                EXPECT_TRUE(app.Tap(kPanel + "HintButton"));
                return true;
            }
            InputButtons* buttons = panel->bottomPanel;
            // Spinning is preferred, then a vowel, and solving is left for when neither button can
            // be used.
            if (buttons->_spinButton->interactable)
                EXPECT_TRUE(app.Tap(kPanel + "InputButtons/SpinButton"));
            else if (buttons->_vowelButton->interactable)
                EXPECT_TRUE(app.Tap(kPanel + "InputButtons/VowelButton"));
            else
                EXPECT_TRUE(app.Tap(kPanel + "InputButtons/SolveButton"));
            return true;
        }
        return false;
    }

    void PlayToTheEnd(double maxSeconds) {
        // At 60 frames a second, 900 seconds give 54000 rounds. Moves count as rounds too, so a
        // step that keeps succeeding cannot loop for ever.
        const int limit = app.FramesFor(maxSeconds);
        for (int frame = 0; frame < limit && !engine->IsLevelOver(); ++frame) {
            if (!HumanStep())
                app.StepFrame();
        }
    }

    // Declared first, so it is capturing before the app is built and until after it is destroyed.
    LogCapture log;
    test::TempDir dir;
    test::TestApp app{kFrame, 11};
    RecordingAudioDevice audio;
    PlayerData record;
    RoomWallet wallet;
    // Created with the fixture, so the language is ready before Make asks for the vowel and
    // consonant arrays.
    std::unique_ptr<LanguageController> language = test::StartEnglish();
    SentencePanelController* board = nullptr;
    BottomPanel* panel = nullptr;
    GameRoomController* engine = nullptr;
    InGamePlayerLocal* human = nullptr;
    int completions = 0, spins = 0, misses = 0, consonantsNamed = 0, vowelsBought = 0, solves = 0;
    bool hintUsed = false;
};

TEST_F(StoryLevel, AWholeLevelIsPlayedThroughTheBottomPanel) {
    record.gems = 1;
    Make("PENNY SAVED#IS A PENNY#EARNED", 2);
    PlayToTheEnd(900);

    ASSERT_TRUE(engine->IsLevelOver());
    EXPECT_EQ(completions, 1);
    for (auto* tile : board->slotsWithChar)
        EXPECT_TRUE(tile->isGuessed || tile->isOccupied) << tile->character;
    EXPECT_TRUE(board->CheckIfSolvingIsCorrect());
    // The human played through the panel: a hint, spins and keys.
    EXPECT_TRUE(hintUsed);
    EXPECT_EQ(record.gems, 0);
    EXPECT_GT(Played("Sounds/no_hints"), 0);  // the last hint used
    EXPECT_GT(spins, 0);
    EXPECT_GT(consonantsNamed, 0);
    // The panel is cleared at the end.
    app.Advance(1);
    EXPECT_EQ(panel->activePanel, nullptr);
    EXPECT_FALSE(panel->hintButton->isActive);
    EXPECT_FALSE(panel->consonantsKeyboard->IsVisible());
    EXPECT_FALSE(panel->solvingKeyboard->IsVisible());
    EXPECT_FALSE(panel->bottomPanel->IsVisible());
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    // The count alone would not say what went wrong, so each error's text is added to the failure.
    for (const auto& line : log.Lines())
        if (line.level == LogLevel::Error)
            ADD_FAILURE() << line.text;
}

TEST_F(StoryLevel, HintButtonWithNoHintsAndWithOne) {
    record.gems = 0;
    Make("GOOD MORNING", 1);
    ASSERT_TRUE(app.AdvanceUntil([&] { return ButtonsReady(); }, 3));
    ASSERT_TRUE(app.AdvanceUntil([&] { return panel->hintButton->canvasGroup->interactable; }, 1));
    const int hidden = board->notGuessedCharactersAmount;
    ASSERT_TRUE(app.Tap(kPanel + "HintButton"));
    EXPECT_EQ(board->notGuessedCharactersAmount, hidden);
    EXPECT_EQ(Played("Sounds/no_hints"), 1);
    EXPECT_EQ(engine->CurrentPlayer(), human);

    Wallet::SetHints(1);
    ASSERT_TRUE(app.Tap(kPanel + "HintButton"));
    // Less than, not one less, as a hinted letter can cover several tiles.
    EXPECT_LT(board->notGuessedCharactersAmount, hidden);
    EXPECT_EQ(record.gems, 0);
    EXPECT_EQ(Played("Sounds/no_hints"), 2);  // the last hint ends with it too
    EXPECT_EQ(Played("Sounds/hint"), 0);
    EXPECT_EQ(engine->CurrentPlayer(), human);  // the turn goes on
    // The hinted letter is locked on the keyboards.
    int locked = 0;
    for (auto* key : panel->solvingKeyboard->letterPanels)
        locked += !key->isAvailableToGuess;
    EXPECT_GT(locked, 0);
}

TEST_F(StoryLevel, AHintOnTheLastHiddenLetterCompletesTheLevel) {
    record.gems = 1;
    Make("NOON", 1);
    ASSERT_TRUE(app.AdvanceUntil([&] { return ButtonsReady(); }, 3));
    // Leaves the two O tiles. They share one letter, so a single hint uncovers both and ends the
    // level.
    board->UncoverLetter("N", false);
    ASSERT_TRUE(app.AdvanceUntil([&] { return panel->hintButton->canvasGroup->interactable; }, 1));
    ASSERT_TRUE(app.Tap(kPanel + "HintButton"));
    EXPECT_TRUE(engine->IsLevelOver());
    EXPECT_EQ(completions, 1);
}

TEST_F(StoryLevel, SolvingOnTheKeysEndsTheLevel) {
    Make("GOOD MORNING", 1);
    ASSERT_TRUE(app.AdvanceUntil([&] { return ButtonsReady(); }, 3));
    // Ten of the eleven letters, so the last tile stays open and OK is refused.
    TypeSolution("GOODMORNIN");
    EXPECT_TRUE(panel->isExpanded);
    EXPECT_FALSE(panel->solvingKeyboard->okButton->IsInteractable());  // one tile left
    ASSERT_TRUE(app.TapInactive(kPanel + "SolvingKeyboard/OkButton"));
    EXPECT_FALSE(engine->IsLevelOver());
    // R is the wrong last letter, yet OK becomes usable, because it depends on the tiles being
    // full and not on the answer being right.
    ASSERT_TRUE(app.Tap(kPanel + "SolvingKeyboard/Row_3/R"));
    EXPECT_TRUE(panel->solvingKeyboard->okButton->IsInteractable());
    ASSERT_TRUE(app.Tap(kPanel + "SolvingKeyboard/Row_4/SolvingBackspace"));
    EXPECT_FALSE(panel->solvingKeyboard->okButton->IsInteractable());
    ASSERT_TRUE(app.Tap(kPanel + "SolvingKeyboard/Row_1/G"));
    ASSERT_TRUE(panel->solvingKeyboard->okButton->IsInteractable());
    ASSERT_TRUE(app.Tap(kPanel + "SolvingKeyboard/OkButton"));
    EXPECT_TRUE(engine->IsLevelOver());
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(panel->solvingKeyboard->IsVisible());
    EXPECT_FALSE(panel->isExpanded);
}

TEST_F(StoryLevel, AWrongSolutionErasesTheTilesAndHandsTheTurnOn) {
    Make("GOOD MORNING", 1);
    ASSERT_TRUE(app.AdvanceUntil([&] { return ButtonsReady(); }, 3));
    // K in place of the last G fills all eleven tiles, so OK accepts the tap and the answer fails
    // as a whole.
    TypeSolution("GOODMORNINK");
    ASSERT_TRUE(app.Tap(kPanel + "SolvingKeyboard/OkButton"));
    EXPECT_NE(engine->CurrentPlayer(), human);
    EXPECT_FALSE(engine->IsLevelOver());
    for (auto* tile : board->slotsWithChar)
        EXPECT_FALSE(tile->isOccupied);
    // The opponent's turn: no panel of ours up, its name on the message line.
    EXPECT_EQ(panel->activePanel, nullptr);
    app.Advance(0.4);
    EXPECT_EQ(panel->messagesPanel->messageText->text, "BOT0");
}

TEST_F(StoryLevel, HotSeatTurnsWaitForReadyAndRunOutOfTimeOnce) {
    Make("GOOD MORNING", 0, GameType::HOT_SEAT, 2);
    app.StepFrame();
    EXPECT_EQ(panel->activePanel, panel->waitToStartPanel);
    EXPECT_EQ(panel->waitToStartPanel->playerIDText->text, "1");
    app.Advance(0.1);  // in sight, still fading in
    ASSERT_TRUE(app.TapInactive(kPanel + "WaitToStartPanel/ReadyButton"));
    EXPECT_FALSE(panel->bottomPanel->IsVisible());  // refused during the fade-in
    // Together with the 0.1 seconds before, this gives the fade 0.4 seconds to end.
    app.Advance(0.3);
    ASSERT_TRUE(app.Tap(kPanel + "WaitToStartPanel/ReadyButton"));
    EXPECT_EQ(panel->activePanel, panel->bottomPanel);
    EXPECT_TRUE(panel->timer->isCounting);
    EXPECT_EQ(panel->timer->secondsText->text, "45");
    EXPECT_FALSE(panel->hintButton->isActive);  // hints are a story-mode help

    int turns = engine->TurnsChanged();
    // Uses up the whole 45 seconds shown, which ends the turn.
    app.Advance(45);
    EXPECT_EQ(engine->TurnsChanged(), turns + 1);  // timed out once: a pass
    EXPECT_NE(engine->CurrentPlayer(), human);
    EXPECT_FALSE(panel->timer->isCounting);
    EXPECT_EQ(panel->activePanel, panel->waitToStartPanel);
    EXPECT_EQ(panel->waitToStartPanel->playerIDText->text, "2");
    // The second player has not pressed Ready, so no timer runs and ten more seconds must not pass
    // another turn.
    app.Advance(10);
    EXPECT_EQ(engine->TurnsChanged(), turns + 1);
}

}  // namespace
}  // namespace velmora
