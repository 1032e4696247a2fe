// The game room played from a physical keyboard: whole levels with key events only
// (space bar, letters, the vowel and solve keys, Enter), in languages of three
// scripts; Backspace on the solving keyboard; Escape closing what is up before it
// leaves the room; the key labels on the buttons.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/io/Files.h"
#include "engine/platform/Application.h"
#include "engine/platform/DeviceLanguage.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/board/ConsonantsKeyboard.h"
#include "game/board/SentenceLetter.h"
#include "game/board/SentencePanelController.h"
#include "game/board/SolvingKeyboard.h"
#include "game/board/VowelsKeyboard.h"
#include "game/game_room/GameRoomController.h"
#include "game/game_room/LevelData.h"
#include "game/game_room_scene/GameRoomScene.h"
#include "game/localization/LanguageController.h"
#include "game/localization/TextCase.h"
#include "game/player_state/Globals.h"
#include "game/player_state/UserPreferences.h"
#include "game/room_panels/BottomPanel.h"
#include "game/room_panels/InputButtons.h"
#include "game/room_panels/RoomKeys.h"
#include "game/room_panels/UI_WaitPanels.h"
#include "game/wheel/UIWheel.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

// Lower case the way a keyboard types it; the room upper-cases in the run's language.
std::string Lower(const std::string& upper) {
    // Letters outside ASCII take several bytes in a std::string, so they are compared and returned
    // as whole strings. ASCII capitals are handled by arithmetic below, and text found in neither
    // place comes back unchanged.
    static const std::pair<const char*, const char*> pairs[] = {
        {"Ą", "ą"}, {"Ć", "ć"}, {"Ę", "ę"}, {"Ł", "ł"}, {"Ń", "ń"}, {"Ó", "ó"}, {"Ś", "ś"},
        {"Ź", "ź"}, {"Ż", "ż"}, {"А", "а"}, {"Б", "б"}, {"В", "в"}, {"Г", "г"}, {"Д", "д"},
        {"Е", "е"}, {"Ё", "ё"}, {"Ж", "ж"}, {"З", "з"}, {"И", "и"}, {"Й", "й"}, {"К", "к"},
        {"Л", "л"}, {"М", "м"}, {"Н", "н"}, {"О", "о"}, {"П", "п"}, {"Р", "р"}, {"С", "с"},
        {"Т", "т"}, {"У", "у"}, {"Ф", "ф"}, {"Х", "х"}, {"Ц", "ц"}, {"Ч", "ч"}, {"Ш", "ш"},
        {"Щ", "щ"}, {"Ъ", "ъ"}, {"Ы", "ы"}, {"Ь", "ь"}, {"Э", "э"}, {"Ю", "ю"}, {"Я", "я"}};
    if (upper.size() == 1 && upper[0] >= 'A' && upper[0] <= 'Z')
        return std::string(1, static_cast<char>(upper[0] - 'A' + 'a'));
    for (const auto& [u, l] : pairs)
        if (upper == u)
            return l;
    return upper;
}

// Runs the game room with a human in the first seat. KeyStep makes one move by key events and
// counts it, and PlayLevel repeats it until the level ends, stepping a plain frame whenever no
// input was wanted.
class RoomKeysTest : public ::testing::Test {
  protected:
    // Sixty frames a second with a fixed seed of 11. The wheel results the tests expect, such as
    // the cash field in the space bar test, depend on that seed.
    RoomKeysTest() : app(1.0 / 60.0, 11) {}

    // Sets up the shared state before the scene loads: language, question, seat control and level
    // data have to be in place when the room is built. A failed assertion in here ends Start
    // alone, so the calling test still runs on.
    void Start(const std::string& language, std::optional<Question> question = std::nullopt,
               std::shared_ptr<ILevelData> level = nullptr) {
        Application::Reset();
        AudioMixer::Instance().SetDevice(&audio);
        PersistentData::SetPath(dir.path());
        LanguageController::ResetForTests();
        SetDeviceLanguageOverride(language);
        GameRoomScene::SetComputerPlaysLocalSeat(false);
        GameRoomScene::SetQuestionOverride(std::move(question));
        GameRoomScene::Register(app.world());
        platform = Application::AttachTo(app.world());
        UserPreferences::Instance()->playerData.money = 0;
        if (level)
            Globals::Instance()->levelData = std::move(level);
        ASSERT_TRUE(app.world().LoadScene("GameRoom"));
        app.StepFrames(2);
        ASSERT_NE(Engine(), nullptr);
    }
    // The mixer holds a pointer to the fixture's audio device, and the overrides live outside the
    // fixture, so they are withdrawn before the members are destroyed.
    void TearDown() override {
        GameRoomScene::SetQuestionOverride(std::nullopt);
        SetDeviceLanguageOverride(std::nullopt);
        AudioMixer::Instance().SetDevice(nullptr);
        Application::Reset();
    }

    GameRoomController* Engine() { return app.world().FindComponent<GameRoomController>(); }
    BottomPanel* Panel() { return app.Get<BottomPanel>("GameRoom/BottomPanel"); }
    SentencePanelController* Board() {
        return app.Get<SentencePanelController>("GameRoom/SentencePanel");
    }
    InGamePlayerLocal* Human() { return Engine()->InGamePlayers().front().get(); }
    bool HumanOnTurn() { return Engine()->CurrentPlayer() == Human() && !Engine()->IsLevelOver(); }
    // Visible buttons are not enough, as they take no presses until their raycaster is enabled.
    bool ButtonsReady() {
        InputButtons* b = Panel()->bottomPanel;
        return HumanOnTurn() && b->IsVisible() && b->raycaster->enabled();
    }
    template <typename K>
    static bool SlidIn(K* k) {
        return k->IsVisible() && !k->IsSliding();
    }
    // A key goes down in one frame; the press it makes lands in the next.
    void Type(const std::string& text) {
        app.Type(text);
        app.StepFrame();
    }
    void Enter() {
        app.Submit();
        app.StepFrame();
    }
    // Index 0 is the spin key, 1 the vowel key and 2 the solve key, in the names of the run's
    // language.
    std::string Key(std::size_t which) { return Lower(RoomKeys::KeyNames()[which]); }

    // One step of a player on the keys alone: the space bar until some money is won,
    // one vowel bought, then the solution typed in. False when nothing waited.
    bool KeyStep() {
        // Open keyboards are handled before the buttons. Each branch that sends input steps the
        // frames it needs itself and returns true.
        BottomPanel* panel = Panel();
        SentencePanelController* board = Board();
        if (!HumanOnTurn())
            return false;
        if (SlidIn(panel->consonantsKeyboard)) {
            // Taking a consonant that is still hidden on the board makes the guess a hit.
            Type(Lower(board->GetNotGuessedConsonants().front()));
            ++letters;
            return true;
        }
        if (SlidIn(panel->vowelsKeyboard)) {
            // The letter alone does not buy the vowel. Two frames pass before Enter confirms it.
            Type(Lower(board->GetNotGuessedVowels().front()));
            app.StepFrames(2);
            Enter();
            ++vowels;
            return true;
        }
        if (SlidIn(panel->solvingKeyboard)) {
            // One slip first, taken back with Backspace.
            Type(Lower(board->slotsWithChar.front()->character));
            app.StepFrame();
            app.Backspace();
            app.StepFrame();
            for (auto* tile : board->slotsWithChar) {
                // Typed letters go into the open tiles in board order, so tiles that already show
                // a letter are skipped to keep the typing in step.
                if (tile->isGuessed || tile->isOccupied)
                    continue;
                Type(Lower(tile->character));
                app.StepFrame();
            }
            app.StepFrames(2);
            Enter();
            ++solves;
            return true;
        }
        if (ButtonsReady()) {
            // The vowel comes first, as soon as its button can be used. After that the space bar
            // is pressed while the human has under 200 and fewer than eight spaces were used, and
            // otherwise the solve key, so a run of poor spins cannot go on for ever. With 150,
            // three spaces used and a usable spin button it spins, and with 200 it solves.
            InputButtons* b = panel->bottomPanel;
            if (vowels == 0 && b->_vowelButton->interactable)
                Type(Key(1));
            else if (Human()->Money() < 200 && b->_spinButton->interactable && spaces < 8) {
                Type(" ");
                ++spaces;
            } else
                Type(Key(2));
            return true;
        }
        return false;
    }

    void PlayLevel() {
        // 1800 seconds at 60 frames each are 108000 rounds, a cap that ends a stuck level. A round
        // that sent keys counts as one even though it stepped several frames.
        const int limit = app.FramesFor(1800);
        for (int frame = 0; frame < limit && !Engine()->IsLevelOver(); ++frame)
            if (!KeyStep())
                app.StepFrame();
        ASSERT_TRUE(Engine()->IsLevelOver());
        EXPECT_TRUE(Board()->CheckIfSolvingIsCorrect());
        EXPECT_EQ(Engine()->Turn(), 0) << "the human solved it";
        EXPECT_GT(spaces, 0);
        EXPECT_GT(letters, 0);
        // KeyStep presses the vowel key while this count is zero, and one solution must be enough.
        EXPECT_EQ(vowels, 1);
        EXPECT_EQ(solves, 1);
        // The buttons name their keys once keys were used.
        Text* label = app.Get<Text>("GameRoom/BottomPanel/InputButtons/SpinButton/KeyLabel");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text, RoomKeys::KeyNames()[0]);
    }

    test::TempDir dir;
    test::TestApp app;
    RecordingAudioDevice audio;
    // Declared after app, so it is destroyed first, while the world it is attached to still
    // exists.
    Subscription platform;
    int spaces = 0, letters = 0, vowels = 0, solves = 0;
};

TEST_F(RoomKeysTest, AWholeLevelOnTheKeysInEnglish) {
    Start("en", Question(Question::kNoFileId, "Practice#makes perfect", "Saying"));
    PlayLevel();
}

TEST_F(RoomKeysTest, AWholeLevelOnTheKeysInPolish) {
    Start("pl", Question(Question::kNoFileId, "Żółw idzie#łąką", "Zwierzęta"));
    PlayLevel();
}

TEST_F(RoomKeysTest, AWholeLevelOnTheKeysInRussian) {
    Start("ru", Question(Question::kNoFileId, "Кошка спит#на окне", "Животные"));
    // The vowel key follows the language, and Lower turns this name into the character that is
    // typed.
    EXPECT_EQ(RoomKeys::KeyNames()[1], "Г");
    PlayLevel();
}

TEST_F(RoomKeysTest, TheSpaceBarSpinsTheWheelThroughItsOwnFlick) {
    // S is both the solve key and a letter of the sentence: on the consonant
    // keyboard it names the letter.
    Start("en", Question(Question::kNoFileId, "Sunny skies#and sand", "Weather"));
    ASSERT_TRUE(app.AdvanceUntil([&] { return ButtonsReady(); }, 2));
    UIWheel* wheel = UIWheel::GetWheel();
    EXPECT_EQ(app.TryFind("GameRoom/BottomPanel/InputButtons/SpinButton/KeyLabel"), nullptr)
        << "no labels before a key was used";
    app.Type(" ");
    ASSERT_TRUE(app.AdvanceUntil([&] { return wheel->isRotationAnimationPlaying; }, 3));
    EXPECT_GT(std::fabs(wheel->rotationSpeed), wheel->minRotationSpeed);
    ASSERT_TRUE(app.AdvanceUntil([&] { return SlidIn(Panel()->consonantsKeyboard); }, 30))
        << "a cash field on this seed";
    // A key the keyboard does not hold does nothing.
    const int money = Human()->Money();
    app.Type("1");
    app.StepFrames(2);
    EXPECT_TRUE(SlidIn(Panel()->consonantsKeyboard));
    EXPECT_EQ(Human()->Money(), money);
}

TEST_F(RoomKeysTest, EscapeClosesTheTopmostPanelBeforeItLeavesTheRoom) {
    Start("en");
    ASSERT_TRUE(app.AdvanceUntil([&] { return ButtonsReady(); }, 2));
    // The solving keyboard first, then the buttons are back, then back leaves.
    app.Type(Key(2));
    ASSERT_TRUE(app.AdvanceUntil([&] { return SlidIn(Panel()->solvingKeyboard); }, 3));
    // With the keyboard open, going back closes it and no quit is requested. The second report
    // finds nothing left to close and requests one.
    Application::ReportBack();
    ASSERT_TRUE(app.AdvanceUntil([&] { return ButtonsReady(); }, 3));
    EXPECT_FALSE(Panel()->solvingKeyboard->IsVisible());
    EXPECT_FALSE(Application::quitRequested());
    Application::ReportBack();
    app.StepFrames(2);
    EXPECT_TRUE(Application::quitRequested());
}

TEST_F(RoomKeysTest, EnterStartsAHotSeatPlayersTurn) {
    std::vector<PlayerInfo> players(2);
    players[0].name = "ala";
    players[1].name = "ola";
    // The level data passes through Globals, where Start puts it before the scene loads, and no
    // question is forced.
    Start("en", std::nullopt, std::make_shared<HotSeatLevelData>(players));
    ASSERT_TRUE(app.AdvanceUntil([&] { return Panel()->waitToStartPanel->IsVisible(); }, 3));
    // Once it takes taps (faded in).
    ASSERT_TRUE(
        app.AdvanceUntil([&] { return Panel()->waitToStartPanel->canvasGroup->interactable; }, 3));
    // The action buttons stay hidden until the waiting player confirms with Enter.
    EXPECT_FALSE(Panel()->bottomPanel->IsVisible());
    Enter();
    EXPECT_TRUE(app.AdvanceUntil([&] { return ButtonsReady(); }, 3));
}

}  // namespace
}  // namespace velmora
