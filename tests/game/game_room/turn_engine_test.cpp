/*
 * Plays turns on the real engine and sentence board, with a recording panel, a scripted wheel and
 * a counting wallet around them. A test makes a room, adds players in turn order, runs the first
 * frame with Begin, and then acts as the user through the engine's handlers and those the panel
 * stored. Whoever is added first has the first turn, and callbacks or bot plans are set before
 * Begin. Pauses pass by advancing the app's clock and are often checked from both sides, shortly
 * before and shortly after they end. A few rules, such as the money lost on a field, are tested
 * without a room.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/ui/Graphic.h"
#include "game/game_room/RoomStandIns.h"
#include "game/localization/LanguageController.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

using namespace ActionNotifications;
using test::RecordingBottomPanel;
using test::ScriptedBot;
using Panel = RecordingBottomPanel::Panel;
using Step = ScriptedBot::Step;

// At this step 0.05 s is three frames, which is the margin left on either side of several pauses
// below.
constexpr double kFrame = 1.0 / 60.0;

class TurnEngine : public ::testing::Test {
  protected:
    LogCapture log;
    test::TestApp app{kFrame, 7};
    std::unique_ptr<LanguageController> language = test::StartEnglish();
    // Declared last so that it is destroyed first, while the app that holds its nodes and the
    // language that gives its texts still exist.
    std::unique_ptr<test::Room> room;

    // Replacing a room does not remove the old one's node from the scene. A test that builds
    // several rooms destroys that node itself first.
    void Make(GameType type, std::string sentence) {
        room = std::make_unique<test::Room>(app.root(), type, std::move(sentence));
    }
    // The room's first frame: wheel, board, players, first turn.
    void Begin() { app.StepFrame(); }

    GameRoomController& engine() { return *room->engine; }
    RecordingBottomPanel& panel() { return room->panel; }
    SentencePanelController& board() { return *room->board; }

    // A failed ASSERT leaves this helper but not the test that called it: the field is then not
    // landed and the test goes on.
    void SpinAndLand(WheelPieceType type) {
        engine().OnClickSpinButton();
        ASSERT_TRUE(room->wheel.shown);
        room->wheel.Land(test::Piece(type));
    }
    // The panel's last notification as a record of the given kind.
    template <typename T>
    const T& Last() {
        // The panel keeps its cards by shared pointer, so the returned reference stays good when
        // later cards are added, for as long as the room exists.
        EXPECT_FALSE(panel().notifications.empty());
        auto* record = dynamic_cast<const T*>(panel().notifications.back().get());
        EXPECT_NE(record, nullptr);
        return *record;
    }
    // Types every hidden tile right (or, with `wrong`, the first one wrong).
    void TypeSolution(bool wrong = false) {
        // Puts the cursor on the first free tile. Each character typed then goes to the next one,
        // so the loop sends exactly one per hidden tile and skips the guessed ones.
        board().FindFirstFreeSlotToSolveSentence();
        bool first = true;
        for (auto* tile : board().slotsWithChar) {
            if (tile->isGuessed)
                continue;
            // Q is in none of the sentences used here, so this one tile is enough to make the
            // solution wrong.
            board().SetSolvingCharacter(wrong && first ? "Q" : tile->character);
            first = false;
        }
    }
};

// ---------------------------------------------------------------------------------
// Money

// A text of the run's table.
std::string TableText(const char* key) {
    // Looks in the shared language instance, so a language has to be started before this is
    // called.
    return LanguageController::Instance().GetStringWithNewLinesAndSpaces(key);
}

// The rule depends on the field and the money alone, so it is checked without a room or players.
TEST(TurnEngineMoney, LosingFieldsNeverTakeMoneyBelowZero) {
    auto language = test::StartEnglish();
    struct Case {
        WheelPieceType field;
        int before, after;
    };
    // Each row is a field, the money before and the money after. Lose500 on 150 would give -350
    // and stops at 0. Half of an odd sum is rounded down: 999 leaves 499 and 1235 leaves 617.
    // Losing the turn costs no money.
    const Case cases[] = {
        {WheelPieceType::Lose500, 150, 0},       {WheelPieceType::Lose500, 1200, 700},
        {WheelPieceType::Lose1000, 1000, 0},     {WheelPieceType::Lose50Percent, 999, 499},
        {WheelPieceType::Lose50Percent, 1, 0},   {WheelPieceType::Lose50Percent, 1235, 617},
        {WheelPieceType::Lose50Percent, 0, 0},   {WheelPieceType::Bankrupt, 5000, 0},
        {WheelPieceType::Bankrupt_Thin, 70, 0},  {WheelPieceType::LoseTurn, 700, 700},
        {WheelPieceType::LoseTurn_Thin, 10, 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameRoomController::MoneyAfterLosingField(test::Piece(c.field), c.before),
                  c.after)
            << WheelPieceTypeName(c.field) << " on " << c.before;
}

TEST_F(TurnEngine, HumanOnLose500With150EndsWithZeroAndPassesAfterTheShortPause) {
    Make(GameType::SINGLEPLAYER, "BANANA BREAD");
    auto* you = room->Human("YOU", 150);
    auto* bot = room->Bot();
    Begin();
    const std::string tooPoor = panel().vowelNotes.back();
    EXPECT_FALSE(tooPoor.empty()) << "the vowel button says why it is off: 150 is too little";
    // The note has to give the money reason, not the one for a vowel already bought this turn.
    EXPECT_NE(tooPoor, TableText("gameroom_vowel_once"));
    SpinAndLand(WheelPieceType::Lose500);
    // The message names the field's full 500, although the player had just 150 to lose.
    EXPECT_EQ(panel().LastMessage().title, "-500 $") << "the loss is named";
    EXPECT_EQ(you->Money(), 0);
    EXPECT_EQ(you->GetGameRoomAvatar()->playerMoney->text, "0 $");
    EXPECT_FALSE(room->wheel.shown);
    EXPECT_TRUE(panel().notifications.empty());  // the human sees the wheel, no card
    // The pause after a human's losing field ends between 0.5 and 0.6 s. The turn must not move on
    // before that, and the money is already gone while it runs.
    app.Advance(0.5);
    EXPECT_EQ(room->Current(), you);
    app.Advance(0.1);
    EXPECT_EQ(room->Current(), bot);
}

TEST_F(TurnEngine, ConsonantPaysTheFieldPerTileAndOffersTheButtonsAfterTheNotification) {
    Make(GameType::SINGLEPLAYER, "BANANA BREAD");
    auto* you = room->Human();
    room->Bot();
    Begin();
    ASSERT_EQ(room->Current(), you);
    EXPECT_EQ(panel().active, Panel::InputButtons);
    EXPECT_EQ(panel().LastMessage().title, "Your move!");
    EXPECT_TRUE(panel().hintActive);  // story mode offers hints at the turn start

    engine().OnClickSpinButton();
    EXPECT_TRUE(room->wheel.shown);
    EXPECT_EQ(panel().active, Panel::None);
    EXPECT_EQ(room->wheel.Listeners(), 1u);
    room->wheel.Land(test::Piece(WheelPieceType::Cash100));
    EXPECT_FALSE(room->wheel.shown);
    // The engine lets go of the wheel as soon as a field is taken, so a second landing from the
    // same spin would reach nobody.
    EXPECT_EQ(room->wheel.Listeners(), 0u);
    EXPECT_EQ(panel().active, Panel::Consonants);
    EXPECT_EQ(panel().LastMessage(), (MessageData{"Pick a consonant", "100 $", 0}));

    // Taken before the key is pressed, to show that the next offer comes from the end of the pause
    // and not from the key itself.
    const auto buttonsBefore = panel().inputButtons.size();
    panel().Press("N");
    // N stands twice in BANANA BREAD, so the player goes from 0 to 2 × 100 = 200.
    EXPECT_EQ(you->Money(), 200);
    EXPECT_EQ(you->GetGameRoomAvatar()->playerMoney->text, "200 $");
    const auto& card = Last<LetterSelectedData>();
    EXPECT_EQ(card.Letter(), "N");
    EXPECT_EQ(card.Amount(), 2);
    EXPECT_EQ(panel().disabledLetters.back(), "N");
    // Both tiles are open while the pause still runs, so another N would find nothing to uncover.
    EXPECT_EQ(board().GetUncoverLettersAmount("N"), 0);
    EXPECT_TRUE(engine().IsAnimating());

    app.Advance(2.55);
    EXPECT_EQ(panel().inputButtons.size(), buttonsBefore);  // nothing to press during the wait
    // 2.55 + 0.1 = 2.65 s after the key, just past the notification pause.
    app.Advance(0.1);
    ASSERT_EQ(panel().inputButtons.size(), buttonsBefore + 1);
    EXPECT_FALSE(engine().IsAnimating());
    EXPECT_EQ(room->Current(), you);
    const auto& b = panel().LastButtons();
    EXPECT_TRUE(b.isVowelActive);  // 200 is enough for a vowel
    EXPECT_TRUE(b.isSpinActive);   // story mode: spin again
}

// The same flick lands where the spin's random jitter sends it. The seed of that draw
// is fixed per case, so each case lands on a known field and both outcomes are played:
// a money field opens the consonants, a losing field costs the money and the turn.
struct FlickCase {
    std::uint32_t seed;
    WheelPieceType lands;
};

class RealWheelFlick : public TurnEngine, public ::testing::WithParamInterface<FlickCase> {};

TEST_P(RealWheelFlick, DecidesTheField) {
    const FlickCase c = GetParam();
    Make(GameType::SINGLEPLAYER, "BANANA BREAD");
    room->UseRealWheel();
    auto* you = room->Human("YOU", 1000);
    auto* bot = room->Bot();
    Begin();
    UIWheel* overlay = UIWheel::GetWheel();
    ASSERT_NE(overlay, nullptr);
    std::vector<WheelPiece> chosen;
    // Listens beside the engine and collects what the wheel reports, so the test can check that
    // one flick gives exactly one field.
    auto watch =
        overlay->OnPieceSelected.Subscribe([&](const WheelPiece& p) { chosen.push_back(p); });

    engine().OnClickSpinButton();
    // The overlay does not take input the moment it is shown, so the drag has to wait until it
    // does.
    ASSERT_TRUE(app.AdvanceUntil([&] { return overlay->IsInputEnable(); }, 1.0));
    // Seeded right before the flick. Draws made earlier, while the room or the wheel opened, would
    // otherwise shift the sequence and change the landing field.
    Random::General().Seed(c.seed);
    // The same gesture in each case, 400 units to the left in 0.08 s, so the seed alone decides
    // the outcome.
    app.Drag({560, 900}, {160, 900}, 0.08);
    ASSERT_TRUE(app.AdvanceUntil([&] { return !chosen.empty(); }, 10));
    ASSERT_EQ(chosen.size(), 1u);
    ASSERT_EQ(chosen[0].Type(), c.lands)
        << "seed " << c.seed << " landed on " << WheelPieceTypeName(chosen[0].Type());
    EXPECT_EQ(engine().WheelPrize().Type(), c.lands);
    EXPECT_FALSE(overlay->visible);
    if (WheelHelper::IsLoosingPiece(chosen[0])) {
        // The expected sum comes from the rule tested by itself above; for Bankrupt_Thin, 1000
        // becomes 0.
        EXPECT_EQ(you->Money(), GameRoomController::MoneyAfterLosingField(chosen[0], 1000));
        app.Advance(0.6);
        EXPECT_EQ(room->Current(), bot);
    } else {
        EXPECT_EQ(panel().active, Panel::Consonants);
        EXPECT_EQ(you->Money(), 1000) << "a field pays per letter found, not for landing";
        EXPECT_EQ(room->Current(), you);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RealWheelFlick,
                         ::testing::Values(FlickCase{1, WheelPieceType::Bankrupt_Thin},
                                           FlickCase{3, WheelPieceType::Cash500_Fat}),
                         [](const auto& info) {
                             // Test names within a suite must be unique, and this gives one name
                             // per kind of field. A second losing or money case would need a name
                             // that tells it apart, for example by its seed.
                             return WheelHelper::IsLoosingPiece(test::Piece(info.param.lands))
                                        ? "LosingField"
                                        : "MoneyField";
                         });

// ---------------------------------------------------------------------------------
// Spins and vowels per turn

TEST_F(TurnEngine, HotSeatAllowsOneSpinAndOneVowelPerTurn) {
    Make(GameType::HOT_SEAT, "BANANA BREAD");
    auto* anna = room->Human("ANNA", 500);
    room->Human("BEN");
    Begin();
    ASSERT_EQ(panel().active, Panel::WaitToStart);
    // The turn is assigned but not yet running: until start is pressed there is neither a timer
    // nor a hint.
    EXPECT_EQ(panel().waitToStartTurn, 0);
    EXPECT_FALSE(panel().timerShown);
    EXPECT_FALSE(panel().hintActive);

    panel().onStartGame();
    EXPECT_EQ(panel().active, Panel::InputButtons);
    EXPECT_EQ(panel().timerSeconds, GameRoomController::HOTSEAT_TURN_TIME);
    EXPECT_EQ(panel().timerSize, TimerSize::Small);
    EXPECT_TRUE(panel().timerShown && panel().timerCounting);

    engine().OnClickVowelButton();
    EXPECT_EQ(panel().active, Panel::Vowels);
    EXPECT_EQ(panel().LastMessage().title, "Buy a vowel");
    panel().Press("A");
    // The price is charged once and not per tile: A stands four times, yet 500 falls by 200 to
    // 300.
    EXPECT_EQ(anna->Money(), 300);
    EXPECT_TRUE(anna->BoughtVowel());
    app.Advance(2.65);
    ASSERT_EQ(panel().active, Panel::InputButtons);
    EXPECT_FALSE(panel().LastButtons().isVowelActive);
    EXPECT_EQ(panel().vowelNotes.back(), TableText("gameroom_vowel_once"));
    EXPECT_TRUE(panel().LastButtons().isSpinActive);
    EXPECT_EQ(panel().spinNotes.back(), "");

    SpinAndLand(WheelPieceType::Cash100);
    panel().Press("N");
    // 300 + 2 × 100 = 500 would pay for another vowel, so the vowel button that stays off below
    // shows the limit per turn and not a lack of money.
    EXPECT_EQ(anna->Money(), 500);
    app.Advance(2.65);
    ASSERT_EQ(panel().active, Panel::InputButtons);
    EXPECT_EQ(room->Current(), anna);
    EXPECT_FALSE(panel().LastButtons().isVowelActive);  // bought one already
    EXPECT_FALSE(panel().LastButtons().isSpinActive);   // spun once already
    EXPECT_EQ(panel().spinNotes.back(), "One spin a turn") << "the reason, as the vowel's";
    // E is still covered. Whether vowels are left is told apart from whether one may be bought
    // now.
    EXPECT_TRUE(panel().LastButtons().vowelsExists);

    // The next seat starts afresh.
    engine().OnClickPassButton();
    EXPECT_EQ(panel().waitToStartTurn, 1);
    // Both flags are already fresh while the start panel is up. BEN has no money, so the vowel
    // flag means that this turn still has its vowel, not that he can pay for it.
    EXPECT_TRUE(engine().SpinButtonShown());
    EXPECT_TRUE(engine().VowelButtonActive());
}

TEST_F(TurnEngine, StoryModeOffersTheVowelAgainAfterARightConsonant) {
    Make(GameType::SINGLEPLAYER, "BANANA BREAD");
    auto* you = room->Human("YOU", 350);
    room->Bot();
    Begin();
    engine().OnClickVowelButton();
    panel().Press("E");
    // 350 - 200 = 150, which is below the price of a second vowel.
    EXPECT_EQ(you->Money(), 150);
    app.Advance(2.65);
    EXPECT_FALSE(panel().LastButtons().isVowelActive);  // bought, and 150 is too little
    SpinAndLand(WheelPieceType::Cash100);
    panel().Press("B");
    app.Advance(2.65);
    // B stands twice, so 150 + 2 × 100 = 350 covers the price again. The button comes back
    // although a vowel was bought this turn: in story mode a right consonant lifts that limit.
    EXPECT_EQ(you->Money(), 350);
    EXPECT_TRUE(panel().LastButtons().isVowelActive);
    EXPECT_TRUE(panel().LastButtons().isSpinActive);
    EXPECT_EQ(panel().spinNotes.back(), "") << "the story room spins as often as it likes";
}

TEST_F(TurnEngine, AVowelNotInTheSentenceCostsThePriceAndPassesAfterTheNotification) {
    Make(GameType::SINGLEPLAYER, "BANANA BREAD");
    auto* you = room->Human("YOU", 500);
    auto* bot = room->Bot();
    Begin();
    engine().OnClickVowelButton();
    panel().Press("O");
    // The price is due for the attempt: O uncovers nothing and 500 still falls to 300.
    EXPECT_EQ(you->Money(), 300);
    EXPECT_EQ(Last<LetterSelectedData>().Amount(), 0);
    EXPECT_EQ(panel().disabledLetters.back(), "O");
    // A wrong letter shows a card, so the turn passes after the notification pause, between 2.55
    // and 2.65 s, and not after the short pause of a losing field.
    app.Advance(2.55);
    EXPECT_EQ(room->Current(), you);
    app.Advance(0.1);
    EXPECT_EQ(room->Current(), bot);
}

TEST_F(TurnEngine, AnUncoveredConsonantCountsZeroAndPassesTheTurn) {
    Make(GameType::SINGLEPLAYER, "BANANA BREAD");
    auto* you = room->Human();
    auto* bot = room->Bot();
    Begin();
    SpinAndLand(WheelPieceType::Cash100);
    panel().Press("N");
    app.Advance(2.65);
    SpinAndLand(WheelPieceType::Cash1000);
    panel().Press("N");
    EXPECT_EQ(you->Money(), 200);
    EXPECT_EQ(Last<LetterSelectedData>().Amount(), 0);
    EXPECT_EQ(panel().active, Panel::None);
    app.Advance(2.55);
    EXPECT_EQ(room->Current(), you);
    app.Advance(0.1);
    EXPECT_EQ(room->Current(), bot);
}

TEST_F(TurnEngine, AHintFieldPaysHintsPerTileAndNoMoney) {
    Make(GameType::SINGLEPLAYER, "BOBBY RUNS");
    auto* you = room->Human();
    room->Bot();
    Begin();
    SpinAndLand(WheelPieceType::Hint);
    EXPECT_EQ(panel().LastMessage().prize, "+1HINT");
    panel().Press("B");
    // B stands three times in BOBBY, so a field worth one hint pays 3 × 1. They are saved once,
    // not once per tile.
    EXPECT_EQ(room->wallet.hints, 3);
    EXPECT_EQ(room->wallet.saves, 1);
    EXPECT_EQ(you->Money(), 0);
}

TEST_F(TurnEngine, ButtonsFollowWhatIsStillHidden) {
    Make(GameType::SINGLEPLAYER, "RHYTHM BANAN");
    room->Human("YOU", 500);
    room->Bot();
    Begin();
    EXPECT_TRUE(panel().LastButtons().isVowelActive);
    // Opens tiles on the board directly, past the engine, so money, turn and panel stay as they
    // were. A is the one letter left covered.
    for (const char* c : {"R", "H", "Y", "T", "M", "B", "N"})
        board().UncoverLetter(c, false);
    // Opening and closing the solving keyboard makes the engine offer the buttons again, now
    // judged by the board as it stands.
    engine().OnClickSolveButton();
    panel().onSolveClose();
    // Refers into the panel's list of offers, so it has to be read before another offer is added.
    const auto& b = panel().LastButtons();
    EXPECT_FALSE(b.isSpinActive);
    EXPECT_FALSE(b.consonantsExists);
    EXPECT_TRUE(b.isVowelActive);
    EXPECT_TRUE(b.vowelsExists);

    board().UncoverLetter("A",
                          false);  // the board is solved now, but the level ends only by a move
    // Cancelling the purchase gives a new offer and costs nothing. The player still has 500, so
    // the vowel button goes off because no vowel is left.
    engine().OnClickVowelButton();
    panel().onVowelsCanceled();
    EXPECT_FALSE(panel().LastButtons().isVowelActive);
    EXPECT_FALSE(panel().LastButtons().vowelsExists);
}

// ---------------------------------------------------------------------------------
// Hints

TEST_F(TurnEngine, AHintThatUncoversTheLastLetterEndsTheLevelForThePlayerOnTurn) {
    Make(GameType::SINGLEPLAYER, "BANANA BREAD");
    auto* you = room->Human("YOU", 40);
    room->Bot();
    int completed = 0;
    InGamePlayerLocal* winner = nullptr;
    // Notes the player at the moment of the call: the engine reports the end while the one who
    // finished the sentence is still on turn.
    engine().levelCompletedHandler = [&] {
        ++completed;
        winner = room->Current();
    };
    Begin();

    engine().RequestHintUse();  // no hint left: nothing happens
    // BANANA BREAD has 6 + 5 = 11 letter tiles; the space between the words is not counted.
    EXPECT_EQ(board().GetNotGuessedCharactersAmount(), 11);
    EXPECT_EQ(room->wallet.saves, 0);

    // Leaves D as the one hidden letter, so the hint has no choice and must finish the board.
    for (const char* c : {"B", "A", "N", "R", "E"})
        board().UncoverLetter(c, false);
    // Two hints, so that one is left over to show that a request after the end spends nothing.
    room->wallet.hints = 2;
    engine().RequestHintUse();
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(winner, you);
    EXPECT_EQ(room->wallet.hints, 1);
    EXPECT_EQ(room->wallet.saves, 1);
    EXPECT_EQ(panel().disabledLetters.back(), "D");
    // A letter opened by a hint earns no money, even when it wins the level.
    EXPECT_EQ(you->Money(), 40);
    EXPECT_FALSE(panel().timerCounting);
    EXPECT_TRUE(engine().IsLevelOver());

    // Nothing moves after the end, and no hint is spent.
    engine().OnClickPassButton();
    engine().RequestHintUse();
    app.Advance(5);
    EXPECT_EQ(room->Current(), you);
    EXPECT_EQ(room->wallet.hints, 1);
    EXPECT_EQ(completed, 1);
}

TEST_F(TurnEngine, AHintMidTurnKeepsThePlayerStateAndMoney) {
    Make(GameType::SINGLEPLAYER, "BANANA BREAD");
    auto* you = room->Human("YOU", 250);
    room->Bot();
    Begin();
    room->wallet.hints = 1;
    engine().OnClickVowelButton();
    engine().RequestHintUse();
    // The test does not fix which letter the hint opens, so it checks just that fewer than the 11
    // tiles are hidden.
    EXPECT_EQ(board().GetNotGuessedCharactersAmount() < 11, true);
    // A hint is not a move: the purchase that was under way goes on with the same state, money and
    // keyboard.
    EXPECT_EQ(you->State(), AI_bot_state::want_to_buy_vowel);
    EXPECT_EQ(you->Money(), 250);
    EXPECT_EQ(panel().active, Panel::Vowels);
    // After a second the turn is still the same and no pause is running, so the hint left no
    // delayed continuation behind.
    app.Advance(1);
    EXPECT_EQ(room->Current(), you);
    EXPECT_FALSE(engine().IsAnimating());
}

// ---------------------------------------------------------------------------------
// Solving

TEST_F(TurnEngine, AWrongHumanSolutionPassesAtOnceWithoutACard) {
    Make(GameType::SINGLEPLAYER, "BANANA BREAD");
    room->Human();
    auto* bot = room->Bot();
    Begin();
    engine().OnClickSolveButton();
    EXPECT_EQ(panel().active, Panel::Solving);
    EXPECT_EQ(panel().LastMessage().title, "Solve it");
    TypeSolution(/*wrong=*/true);
    panel().onSolveAccept();
    // No time has passed since the accept, so the turn moves on inside that call, without the
    // pause a wrong letter gets.
    EXPECT_EQ(room->Current(), bot);
    // The bot's first move comes a frame later at the earliest, so a card here could come just
    // from the human's attempt.
    EXPECT_TRUE(panel().notifications.empty());
    // The typed letters are taken off again, so the next player to solve finds the tiles free.
    for (auto* tile : board().slotsWithChar)
        EXPECT_FALSE(tile->isOccupied);
}

TEST_F(TurnEngine, ARightHumanSolutionEndsTheLevel) {
    Make(GameType::SINGLEPLAYER, "BANANA BREAD");
    auto* you = room->Human();
    room->Bot();
    InGamePlayerLocal* winner = nullptr;
    engine().levelCompletedHandler = [&] { winner = room->Current(); };
    Begin();
    engine().OnClickSolveButton();
    TypeSolution();
    panel().onSolveAccept();
    EXPECT_EQ(winner, you);
    // Winning has to close the solving state too, not just a wrong answer or a time-out.
    EXPECT_FALSE(engine().IsSolvingKeyboardShow());
}

TEST_F(TurnEngine, AComputerSolutionIsToldAndEitherWinsOrPassesAfterTheNotification) {
    for (bool right : {false, true}) {
        SCOPED_TRACE(right ? "right" : "wrong");
        // The second round needs the first room out of the scene, so its node is destroyed and a
        // frame is run before the next is built. The Room object itself stays until Make replaces
        // it, so the parts given to the old engine still exist while its node goes.
        if (room)
            Destroy(room->node);
        app.StepFrame();
        Make(GameType::SINGLEPLAYER, "BANANA BREAD");
        auto* bot = room->Bot("ROBO");
        auto* you = room->Human();
        InGamePlayerLocal* winner = nullptr;
        engine().levelCompletedHandler = [&] { winner = room->Current(); };
        // The first step says that the bot wants to solve, the second whether its answer is right.
        bot->Plan({{AI_bot_state::want_to_guess_sentence, true},
                   {AI_bot_state::correct_guess_sentence, right}});
        Begin();
        // The bot's timer from Begin fires in this frame, and the engine takes both steps in it,
        // so the card is there right after.
        app.StepFrame();
        const auto& card = Last<SolveData>();
        EXPECT_EQ(card.Correct(), right);
        EXPECT_EQ(card.Avatar(), "Avatars/ROBO");
        if (right) {
            EXPECT_EQ(winner, bot);
            // The scripted bot never touches the board, so the solved state has to come from the
            // engine.
            EXPECT_TRUE(board().CheckIfSolvingIsCorrect());
            continue;
        }
        // The bot's turn is ended at once, but it stays the current player until the pause is
        // over, as the next checks show.
        EXPECT_EQ(bot->endTurns, 1);
        app.Advance(2.5);
        EXPECT_EQ(room->Current(), bot);
        app.Advance(0.15);
        EXPECT_EQ(room->Current(), you);
        EXPECT_EQ(winner, nullptr);
    }
}

// ---------------------------------------------------------------------------------
// The turn timer

TEST_F(TurnEngine, ATimeOutDuringTheWaitBecomesAPassWhenTheWaitEnds) {
    Make(GameType::HOT_SEAT, "BANANA BREAD");
    auto* anna = room->Human("ANNA");
    room->Human("BEN");
    Begin();
    panel().onStartGame();
    SpinAndLand(WheelPieceType::Cash100);
    panel().Press("N");
    app.Advance(1);
    // One second into the pause after the right letter. The engine just notes the time-out and
    // leaves the turn alone until the pause ends.
    panel().TimeOut();
    EXPECT_TRUE(engine().IsTimesOut());
    EXPECT_EQ(room->Current(), anna);
    const auto buttons = panel().inputButtons.size();
    // 1 + 1.7 = 2.7 s after the key, so the pause is over and the noted time-out has become a
    // pass.
    app.Advance(1.7);
    EXPECT_EQ(room->Current()->PlayerName(), "BEN");
    EXPECT_EQ(panel().inputButtons.size(), buttons);  // ANNA got no buttons back
    EXPECT_EQ(panel().active, Panel::WaitToStart);
    EXPECT_FALSE(engine().IsTimesOut());
    // The 2 × 100 earned before the time-out stay with ANNA.
    EXPECT_EQ(anna->Money(), 200);
}

TEST_F(TurnEngine, ATimeOutWhileSolvingPassesAndLeavesTheKeyboardUsable) {
    Make(GameType::HOT_SEAT, "BANANA BREAD");
    room->Human("ANNA");
    room->Human("BEN");
    Begin();
    panel().onStartGame();
    engine().OnClickSolveButton();
    ASSERT_EQ(panel().active, Panel::Solving);
    board().FindFirstFreeSlotToSolveSentence();
    // Leaves a half-typed solution on the board, which the time-out has to clear away.
    board().SetSolvingCharacter("B");
    panel().TimeOut();
    EXPECT_EQ(room->Current()->PlayerName(), "BEN");
    EXPECT_FALSE(engine().IsSolvingKeyboardShow());
    for (auto* tile : board().slotsWithChar)
        EXPECT_FALSE(tile->isOccupied);
    // The wheel is told to hide although no spin was made, so a time-out does not depend on what
    // was open.
    EXPECT_GE(room->wheel.hideCount, 1);

    // BEN's turn has to open the keyboard normally: a solving state left over from ANNA's turn
    // would get in the way.
    panel().onStartGame();
    engine().OnClickSolveButton();
    EXPECT_EQ(panel().active, Panel::Solving);
}

TEST_F(TurnEngine, ATimeOutWithTheWheelUpDropsTheLateField) {
    Make(GameType::HOT_SEAT, "BANANA BREAD");
    auto* anna = room->Human("ANNA");
    auto* ben = room->Human("BEN");
    Begin();
    panel().onStartGame();
    engine().OnClickSpinButton();
    panel().TimeOut();
    // Unlike a time-out during a pause, this one passes the turn at once, as no continuation is
    // running.
    EXPECT_EQ(room->Current(), ben);
    EXPECT_FALSE(room->wheel.shown);
    EXPECT_EQ(room->wheel.Listeners(), 0u);
    // The field arrives after the turn has changed. With the subscription gone it must not reach
    // BEN, who would otherwise go bankrupt on ANNA's spin.
    room->wheel.Land(test::Piece(WheelPieceType::Bankrupt));
    EXPECT_EQ(ben->State(), AI_bot_state::unknown_minus_1);
    // The time-out was carried out as a pass in ANNA's name, and her state still shows it.
    EXPECT_EQ(anna->State(), AI_bot_state::pass);
}

TEST_F(TurnEngine, OnlineTurnsRunTheRoomClockAndWaitForRemoteMoves) {
    Make(GameType::MULTIPLAYER_FACEBOOK, "BANANA BREAD");
    auto* you = room->Human();
    auto* remote = room->Bot("REMOTE");
    int sent = 0, polls = 0;
    // These callbacks are set before Begin, because the room clock is already asked for its time
    // when the first turn starts.
    engine().moveProcessPreprocessor = [&] { ++sent; };
    engine().updateGameRoom = [&] { ++polls; };
    engine().roomTimeLeft = [] { return 3600.f * 20; };
    engine().SetKeyboardLetters({"A", "N"});  // used in moves made before the room was opened
    Begin();
    EXPECT_EQ(panel().disabledLetters, (std::vector<std::string>{"A", "N"}));
    // The letters are handed to the panel once and then cleared, so later turns do not disable
    // them again.
    EXPECT_TRUE(engine().KeyboardLetters().empty());
    EXPECT_EQ(room->Current(), you);
    EXPECT_EQ(panel().timerSize, TimerSize::Large);
    // 20 hours at 3600 s each, taken from the room's clock and not from the fixed hot seat time.
    EXPECT_EQ(panel().timerSeconds, 72000.f);
    EXPECT_TRUE(panel().timerCounting);
    EXPECT_FALSE(panel().hintActive);  // hints are a story-mode offer at the turn start

    // Without a move ready the engine does not run the remote seat; it polls the room and shows
    // the waiting panel instead.
    remote->haveNextMove = false;
    engine().OnClickPassButton();
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(room->Current(), remote);
    EXPECT_EQ(polls, 1);
    EXPECT_TRUE(engine().UpdatingRoomDataEnabled());
    EXPECT_EQ(panel().active, Panel::WaitForMove);
    // The clock stops for this player while the other side is on turn.
    EXPECT_FALSE(panel().timerCounting);
    EXPECT_EQ(panel().LastMessage().title, "REMOTE");
}

// ---------------------------------------------------------------------------------
// Computer opponents through IPlayerAI

TEST_F(TurnEngine, AComputerTurnBuysSpinsNamesAndPassesWithCardsAndPauses) {
    Make(GameType::SINGLEPLAYER, "BANANA BREAD");
    auto* bot = room->Bot("ROBO", 500);
    auto* you = room->Human();
    // One turn in six steps. The false after the vowel means that the bot does not want to solve,
    // so the engine goes on to the spin.
    bot->Plan({{AI_bot_state::want_to_buy_vowel, true},
               {AI_bot_state::choose_vowel, std::string("A")},
               {AI_bot_state::want_to_guess_sentence, false},
               {AI_bot_state::spin_wheel, test::Piece(WheelPieceType::Cash250)},
               {AI_bot_state::choose_letter, std::string("N")},
               {AI_bot_state::pass, {}}});
    Begin();
    EXPECT_TRUE(log.Contains("Set Next Turn"));
    EXPECT_TRUE(log.Contains("NEXT PLAYER_0 >>>"));
    EXPECT_EQ(bot->enabled, 1);
    EXPECT_EQ(panel().LastMessage().title, "ROBO");
    EXPECT_EQ(panel().active, Panel::None);
    // Colours follow the seats: the bot was added first and is BLUE, the human second and YELLOW,
    // as the end of the turn shows.
    EXPECT_EQ(panel().color, FrameColor::BLUE);
    app.StepFrame();  // the first step comes a frame later
    // The wish to buy and the chosen vowel are two steps but give one card.
    ASSERT_EQ(panel().notifications.size(), 1u);
    const auto& vowel = Last<PlayerLetterSelectedData>();
    EXPECT_EQ(vowel.Letter(), "A");
    EXPECT_EQ(vowel.Amount(), 4);
    // 500 - 200 = 300: the price is charged once for the four tiles of A.
    EXPECT_EQ(bot->Money(), 300);
    EXPECT_EQ(panel().LastMessage().title, "ROBO");
    // The two escaped bytes are the UTF-8 multiplication sign. The literal is split after them
    // because a hex escape takes in each hex digit that follows, and the 4 would become part of
    // it.
    EXPECT_EQ(panel().LastMessage().prize,
              "A \xC3\x97"
              "4")
        << "the vowel it bought, readable";

    // Its field stays on the message line for a while before its letter comes.
    app.Advance(2.65);
    // The pause is over and the engine has taken the refusal to solve and the spin, but a money
    // field brings no card until its letter is named.
    EXPECT_EQ(panel().notifications.size(), 1u);
    EXPECT_EQ(panel().LastMessage().title, "ROBO");
    EXPECT_EQ(panel().LastMessage().prize, "250 $");
    // Just short of the reading time the letter is still held back and the field still stands on
    // the line.
    app.Advance(GameRoomController::OPPONENT_FIELD_READ_TIME - 0.1);
    EXPECT_EQ(panel().notifications.size(), 1u);
    EXPECT_EQ(panel().LastMessage().prize, "250 $");
    app.Advance(0.15);
    ASSERT_EQ(panel().notifications.size(), 2u);
    const auto& consonant = Last<PlayerWheelPieceSelectedData>();
    EXPECT_EQ(consonant.Letter(), "N");
    EXPECT_EQ(consonant.Amount(), 2);
    EXPECT_EQ(consonant.Piece().Type(), WheelPieceType::Cash250);
    EXPECT_FALSE(consonant.IsLosingField());
    // 300 + 2 × 250 = 800.
    EXPECT_EQ(bot->Money(), 800);
    EXPECT_EQ(panel().LastMessage().title, "ROBO");
    EXPECT_EQ(panel().LastMessage().prize,
              "N \xC3\x97"
              "2  +500 $")
        << "its letter, how often and what it earned, readable";

    app.Advance(2.65);
    ASSERT_EQ(panel().notifications.size(), 3u);
    EXPECT_EQ(Last<PassData>().Avatar(), "Avatars/ROBO");
    EXPECT_EQ(room->Current(), bot);
    // The pass has a card and so a pause of its own: the bot stays on turn until it ends, and is
    // then disabled once.
    app.Advance(2.65);
    EXPECT_EQ(room->Current(), you);
    EXPECT_EQ(bot->disabled, 1);
    EXPECT_EQ(panel().color, FrameColor::YELLOW);
    EXPECT_EQ(panel().LastMessage().title, "Your move!");
}

TEST_F(TurnEngine, AComputerEndsItsTurnOnAWrongConsonantOrALosingField) {
    struct Case {
        const char* name;
        std::vector<Step> plan;
        int moneyAfter;
        std::string letter;
        // 0 is a letter that was not found; -1 means that the field was lost and no letter was
        // named.
        int amount;
        std::string field;  // what the message line says it landed on
    };
    // All three start with 800. The wrong consonant keeps it, bankrupt takes all and the half
    // field leaves 400.
    const Case cases[] = {
        {"wrong consonant",
         {{AI_bot_state::spin_wheel, test::Piece(WheelPieceType::Cash1000)},
          {AI_bot_state::choose_letter, std::string("Z")}},
         800,
         "Z",
         0,
         "1 000 $"},
        {"bankrupt",
         {{AI_bot_state::spin_wheel, test::Piece(WheelPieceType::Bankrupt)}},
         0,
         "",
         -1,
         TableText("wheel_field_bankrupt")},
        {"half",
         {{AI_bot_state::spin_wheel, test::Piece(WheelPieceType::Lose50Percent)}},
         400,
         "",
         -1,
         "-50 %"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (room)
            Destroy(room->node);
        app.StepFrame();
        Make(GameType::SINGLEPLAYER, "BANANA BREAD");
        auto* bot = room->Bot("ROBO", 800);
        auto* you = room->Human();
        bot->Plan(c.plan);
        Begin();
        app.StepFrame();
        // A losing field is settled in the frame of the spin, so for those cases the card is
        // already there and no reading time is waited out.
        if (!c.letter.empty()) {
            // A money field: the letter follows once the field could be read.
            EXPECT_TRUE(panel().notifications.empty());
            EXPECT_EQ(panel().LastMessage().prize, c.field);
            // The extra 0.02 s is a little more than one frame, so the letter has come by then.
            app.Advance(GameRoomController::OPPONENT_FIELD_READ_TIME + 0.02);
            EXPECT_EQ(panel().LastMessage().prize, c.letter +
                                                       " \xC3\x97"
                                                       "0");
        }
        const auto& card = Last<PlayerWheelPieceSelectedData>();
        // Searches the whole history and not just the last message, because for a money field the
        // result of the letter has replaced the field on the line by now.
        const bool named = std::any_of(
            panel().messages.begin(), panel().messages.end(),
            [&](const MessageData& m) { return m.title == "ROBO" && m.prize == c.field; });
        EXPECT_TRUE(named) << "the opponent's field on the message line, under its name";
        EXPECT_EQ(card.Letter(), c.letter);
        EXPECT_EQ(card.Amount(), c.amount);
        EXPECT_EQ(bot->Money(), c.moneyAfter);
        EXPECT_EQ(bot->endTurns, 1);
        EXPECT_EQ(bot->State(), AI_bot_state::unknown_minus_2);
        // A computer's losing field is told by a card and waits out the long pause, while a
        // human's passes after the short one.
        app.Advance(2.5);
        EXPECT_EQ(room->Current(), bot);
        app.Advance(0.15);
        EXPECT_EQ(room->Current(), you);
    }
}

TEST_F(TurnEngine, TheFirstTurnIsSilentAndLaterHumanTurnsPlayTheTurnSound) {
    RecordingAudioDevice device;
    // The mixer is shared between tests and is given the address of a local device, so it has to
    // be set back to null before this test returns.
    AudioMixer::Instance().SetDevice(&device);
    Make(GameType::SINGLEPLAYER, "BANANA BREAD");
    room->Human();
    room->Bot();  // passes at once
    Begin();
    EXPECT_TRUE(device.oneShots.empty());
    engine().OnClickPassButton();
    // Long enough for the bot's pass and the pause of its card, which brings the turn back to the
    // human.
    app.Advance(3);
    // One sound for three turns: the human's first was silent and the bot's plays none.
    ASSERT_EQ(device.oneShots.size(), 1u);
    EXPECT_EQ(device.oneShots[0].clip, engine().PlayerTurnAudio().name);
    AudioMixer::Instance().SetDevice(nullptr);
}

TEST_F(TurnEngine, SeatsZoomToThePlayerOnTurn) {
    Make(GameType::SINGLEPLAYER, "BANANA BREAD");
    auto* you = room->Human();
    auto* bot = room->Bot();
    Begin();
    EXPECT_EQ(bot->GetGameRoomAvatar()->node()->rect().localScale.x, 0.8f);  // out at once
    // A zoom takes about a second, so it is finished by now and the scales are at their end
    // values.
    app.Advance(1.05);
    EXPECT_FLOAT_EQ(you->GetGameRoomAvatar()->node()->rect().localScale.x, 1.f);
    EXPECT_FLOAT_EQ(bot->GetGameRoomAvatar()->node()->rect().localScale.x, 0.8f);
}

TEST_F(TurnEngine, UnknownStatesAndStrayInputAreIgnored) {
    Make(GameType::SINGLEPLAYER, "BANANA BREAD");
    auto* you = room->Human();
    auto* bot = room->Bot();
    bot->Plan({{AI_bot_state::want_to_guess_sentence, false}, {AI_bot_state::pass, {}}});
    Begin();
    const auto shown = panel().inputButtons.size();
    // State codes the engine does not act on must leave buttons, cards and turn untouched, even
    // though the human is on turn and could move.
    for (int code : {0, -2, -3, 12, 99}) {
        you->SetState(static_cast<AI_bot_state>(code));
        engine().ProcessPlayerMove();
    }
    // A letter state without a letter is dropped, not applied.
    you->SetState(AI_bot_state::choose_letter);
    you->SetAction_result(true);
    engine().ProcessPlayerMove();
    EXPECT_EQ(panel().inputButtons.size(), shown);
    EXPECT_TRUE(panel().notifications.empty());
    EXPECT_EQ(room->Current(), you);

    engine().OnClickPassButton();
    ASSERT_EQ(room->Current(), bot);
    engine().OnClickSpinButton();  // a stale button during the opponent's turn
    EXPECT_FALSE(room->wheel.shown);
    // No frame has run since the pass, so the bot has not moved yet. Its state shows that the
    // stray click was not written to it as a spin.
    EXPECT_EQ(bot->State(), AI_bot_state::unknown_minus_1);
}

// ---------------------------------------------------------------------------------
// Players and seats

TEST_F(TurnEngine, MoneyIsNeverNegativeAndShowsItsSuffix) {
    Make(GameType::SINGLEPLAYER, "BANANA BREAD");
    auto* you = room->Human("YOU", 1234567);
    // Thousands are set apart by spaces, and the suffix comes from the language table.
    EXPECT_EQ(you->GetGameRoomAvatar()->playerMoney->text, "1 234 567 $");
    EXPECT_EQ(you->GetGameRoomAvatar()->playerName->text, "YOU");
    // A negative sum is stored as 0, and the seat's text follows the stored value and not the one
    // passed in.
    you->SetMoney(-50);
    EXPECT_EQ(you->Money(), 0);
    EXPECT_EQ(you->GetGameRoomAvatar()->playerMoney->text, "0 $");
}

TEST_F(TurnEngine, FramesWithoutAnEntryShowNoPicture) {
    // BLUE is listed twice on purpose: the first entry counts, as the check below shows.
    FramesData frames{{{FrameColor::BLUE, "GameRoom/frame_blue"}, {FrameColor::BLUE, "second"}}};
    EXPECT_EQ(frames.Get(FrameColor::BLUE), "GameRoom/frame_blue");
    EXPECT_EQ(frames.Get(FrameColor::GREEN), std::nullopt);

    auto* seat = GameRoomAvatar::Build(app.root());
    seat->framesData = std::make_shared<FramesData>(frames);
    seat->SetFrameColor(FrameColor::BLUE);
    EXPECT_EQ(seat->frame->picture, "GameRoom/frame_blue");
    seat->SetFrameColor(FrameColor::GREEN);
    // The colour is remembered even when no picture exists for it, while the frame itself is
    // emptied and switched off.
    EXPECT_EQ(seat->GetFrameColor(), FrameColor::GREEN);
    EXPECT_EQ(seat->frame->picture, "");
    EXPECT_FALSE(seat->frame->enabled());
}

TEST_F(TurnEngine, ZoomIsLinearAndAnImmediateZoomStopsARunningOne) {
    auto* seat = GameRoomAvatar::Build(app.root());
    seat->ZoomOut(true);
    EXPECT_EQ(seat->node()->rect().localScale, (Vec3{0.8f, 0.8f, 0.8f}));
    seat->ZoomIn(false);
    app.Advance(0.5);
    // Half a second into the linear way from 0.8 to 1.0 is 0.9. One frame changes the scale by
    // about 0.0033, so the tolerance allows for three frames.
    EXPECT_NEAR(seat->node()->rect().localScale.x, 0.9f, 0.01f);
    EXPECT_TRUE(seat->IsZooming());
    seat->ZoomOut(true);
    EXPECT_EQ(seat->node()->rect().localScale, (Vec3{0.8f, 0.8f, 0.8f}));
    EXPECT_FALSE(seat->IsZooming());
    // Another second shows that the stopped zoom does not come back and pull the seat to 1.0.
    app.Advance(1);
    EXPECT_EQ(seat->node()->rect().localScale.x, 0.8f);
}

TEST(MoveRecords, ALosingFieldIsMarkedByAmountMinusOne) {
    // An amount of 0 is still a named letter, one that uncovered nothing, so just -1 may count as
    // a losing field.
    PlayerWheelPieceSelectedData losing("a", test::Piece(WheelPieceType::Bankrupt), "", -1);
    PlayerWheelPieceSelectedData letter("a", test::Piece(WheelPieceType::Cash100), "N", 0);
    EXPECT_TRUE(losing.IsLosingField());
    EXPECT_FALSE(letter.IsLosingField());
    EXPECT_EQ(losing.Type(), ActionType::WheelPieceSeleted);
}

}  // namespace
}  // namespace velmora
