// One turn of a computer opponent, step by step, against a board that only answers
// the questions the opponent may ask.
#include <gtest/gtest.h>

#include "game/game_room/GameRoomInterfaces.h"
#include "game/game_room/InGameBotLocal.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

// Only the lists and counts the opponent reads; the rest answers "nothing".
class ListBoard : public NullGameRoomBoard {
  public:
    // The getters return references to the public fields below, so a test can change a list or a
    // count after the opponent is built and the next question sees the new value.
    const std::vector<std::string>& NotGuessedVowels() const override { return vowels; }
    const std::vector<std::string>& NotGuessedConsonants() const override { return consonants; }
    const std::vector<std::string>& UsedCharacters() const override { return used; }
    int NotGuessedCharactersAmount() const override { return hidden; }
    int GetAllLettersAmountInSentence() const override { return all; }

    std::vector<std::string> vowels{"A", "E"};
    std::vector<std::string> consonants{"T", "N"};
    std::vector<std::string> used;
    // Half the tiles are hidden by default, well above the three at which the opponent always
    // solves. Tests that want a solving attempt lower this number.
    int hidden = 10;
    int all = 20;
};

// Chances of 1 make the buying and letter draws succeed, so the steps can be compared exactly. The
// profile has no sentence bands, so with more than three hidden tiles the opponent does not try to
// solve.
struct BotFixture : ::testing::Test {
    BotFixture() : bot(&board, rng) {
        bot.vowels = {"A", "E", "I", "O", "U"};
        bot.consonants = {"B", "C", "D", "N", "T"};
        // Certain buyer and guesser, never solves before the end.
        bot.profile.chance_to_buy_vowels = 1;
        bot.profile.chance_to_get_correct_vowel = 1;
        bot.profile.chance_get_correct_letter = 1;
        WheelPiece cash, hint;
        cash.pieceType = WheelPieceType::Cash500;
        hint.pieceType = WheelPieceType::Hint;
        // One cash field stands between two hint fields. A spin that could land on a hint would
        // show up as a result other than Cash500.
        bot.Setup({hint, cash, hint});
        bot.ResetState();
    }
    // AIMove carries out one step, and State then names the step just done. The step that comes
    // next is in next_state.
    AI_bot_state Step() {
        bot.AIMove();
        return bot.State();
    }
    test::TestApp app;
    RandomGenerator rng{11};
    ListBoard board;
    // The opponent is declared last because its constructor takes the address of the board and the
    // generator. Members are built in order of declaration, so both exist by then, and they are
    // destroyed after it.
    InGameBotLocal bot;
};

TEST_F(BotFixture, ATurnBuysOneVowelThenSpinsAndNamesAConsonant) {
    bot.SetMoney(500);
    using S = AI_bot_state;
    EXPECT_EQ(Step(), S::unknown_minus_1);
    EXPECT_EQ(Step(), S::want_to_buy_vowel);
    // The result is a variant whose type depends on the step: bool for a decision, string for a
    // letter, WheelPiece for a spin. std::get throws on another type, so each read checks the type
    // as well as the value.
    EXPECT_EQ(std::get<bool>(bot.Action_result()), true);
    EXPECT_TRUE(bot.BoughtVowel());
    EXPECT_EQ(Step(), S::choose_vowel);
    const std::string vowel = std::get<std::string>(bot.Action_result());
    // The keyboard has five vowels, but a certain correct draw may name only one that is still
    // hidden on the board.
    EXPECT_TRUE(vowel == "A" || vowel == "E");
    EXPECT_EQ(Step(), S::want_to_guess_sentence) << "never a second vowel";
    EXPECT_EQ(std::get<bool>(bot.Action_result()), false);
    EXPECT_EQ(Step(), S::spin_wheel);
    EXPECT_EQ(std::get<WheelPiece>(bot.Action_result()).Type(), WheelPieceType::Cash500)
        << "hint fields are left out";
    EXPECT_EQ(Step(), S::choose_letter);
    const std::string consonant = std::get<std::string>(bot.Action_result());
    EXPECT_TRUE(consonant == "T" || consonant == "N");
    EXPECT_EQ(Step(), S::pass);
    // Moving again after the turn is over stays at pass. EndTurn is what takes the opponent out of
    // that state.
    EXPECT_EQ(Step(), S::pass);
    bot.EndTurn();
    EXPECT_EQ(bot.State(), S::unknown_minus_2);
}

TEST_F(BotFixture, APoorOpponentNeverBuysAndMakesNoDraw) {
    bot.SetMoney(199);
    Step();
    // The copy has the same state as the generator the opponent draws from. If the second step
    // used a random number, the two would no longer give the same next value.
    RandomGenerator before = rng;
    EXPECT_EQ(Step(), AI_bot_state::want_to_buy_vowel);
    EXPECT_EQ(std::get<bool>(bot.Action_result()), false);
    EXPECT_FALSE(bot.BoughtVowel());
    EXPECT_EQ(before.Next01(), rng.Next01()) << "no buying draw was made";
}

TEST_F(BotFixture, WithThreeTilesLeftItSolvesAndIsRight) {
    board.hidden = 3;
    // Without money the buying step declines, so the third step is the decision to solve. Three
    // hidden tiles make it a yes, and the fourth step then tells whether the solution is right.
    bot.SetMoney(0);
    Step();
    Step();
    EXPECT_EQ(Step(), AI_bot_state::want_to_guess_sentence);
    EXPECT_EQ(std::get<bool>(bot.Action_result()), true);
    EXPECT_EQ(Step(), AI_bot_state::correct_guess_sentence);
    EXPECT_EQ(std::get<bool>(bot.Action_result()), true);
}

TEST_F(BotFixture, NoHiddenConsonantSkipsTheSpin) {
    board.consonants.clear();
    bot.SetMoney(0);
    Step();
    Step();
    Step();
    // Three steps end at the solving decision, which is no with ten tiles hidden. The skipped spin
    // is therefore visible in next_state, not yet in State.
    EXPECT_EQ(bot.next_state, AI_bot_state::pass);
}

}  // namespace
}  // namespace velmora
