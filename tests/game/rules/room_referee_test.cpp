// The rules of a turn as the referee applies them: the board's tiles, what may be
// named once, one spin and one vowel a turn, money that never goes below zero, and a
// solution that counts only as the room's own text.
#include <gtest/gtest.h>

#include "game/rules/RoomReferee.h"
#include "game/wheel/WheelManager.h"

namespace velmora::rules {
namespace {

RoomRules English(std::string sentence) {
    RoomRules r;
    r.sentence = std::move(sentence);
    r.language = "en";
    r.wheel = {3, 4, 12, 14, 15, 16, 17};  // 500, 1000, -500, hint, lose turn, bankrupt, -50 %
    r.vowels = {"A", "E", "I", "O", "U"};
    r.consonants = {"B", "C", "D", "F", "G", "H", "J", "K", "L", "M", "N",
                    "P", "Q", "R", "S", "T", "V", "W", "X", "Y", "Z"};
    return r;
}

WireMove Spin(int field, std::optional<std::string> letter = std::nullopt) {
    return {WireKind::SpinWheel, std::to_string(field), std::move(letter)};
}
WireMove Vowel(const std::string& v) {
    return {WireKind::ChooseVowel, v, v};
}

TEST(RoomBoard, TilesAreTheCharactersOtherThanSpacesAndLineBreaks) {
    BoardState b = BoardState::FromSentence("AB BA#C");
    EXPECT_EQ(b.tiles, (std::vector<std::string>{"A", "B", "B", "A", "C"}));
    EXPECT_EQ(b.HiddenCount("B"), 2);
    EXPECT_EQ(b.Uncover("B"), 2);
    EXPECT_EQ(b.HiddenCount("B"), 0) << "uncovered tiles count no more";
    EXPECT_EQ(b.Uncover("B"), 0);
    EXPECT_EQ(b.used, std::vector<std::string>{"B"});
    EXPECT_EQ(b.HiddenOf({"C", "B", "A"}), (std::vector<std::string>{"A", "C"}));
    EXPECT_FALSE(b.IsSolved());
    b.Uncover("A");
    b.Uncover("C");
    EXPECT_TRUE(b.IsSolved());
}

TEST(RoomReferee, MoneyTurnsAndTheOncePerTurnChances) {
    const RoomRules rules = English("Pizza time");
    RefereeState s = RefereeState::Start(rules, 2);
    // 500 on Z (two tiles): 1000, the turn stays.
    MoveOutcome out = ApplyMove(rules, s, Spin(3, "Z"));
    ASSERT_EQ(out.verdict, MoveVerdict::Accepted);
    EXPECT_EQ(out.uncovered, 2);
    EXPECT_EQ(s.seats[0].money, 1000);
    EXPECT_EQ(s.turn, 0);
    EXPECT_EQ(ApplyMove(rules, s, Spin(4, "P")).verdict, MoveVerdict::CannotSpin) << "one spin";
    // A vowel costs 200 whether or not it is there; one a turn.
    EXPECT_EQ(ApplyMove(rules, s, Vowel("I")).verdict, MoveVerdict::Accepted);
    EXPECT_EQ(s.seats[0].money, 800);
    EXPECT_EQ(ApplyMove(rules, s, Vowel("E")).verdict, MoveVerdict::CannotBuyVowel);
    EXPECT_EQ(ApplyMove(rules, s, Vowel("I")).verdict, MoveVerdict::LetterNamed);
    // A wrong solution passes; a solution in another case is a wrong one.
    out = ApplyMove(rules, s, {WireKind::GuessSentece, "PIZZA TIME", std::nullopt});
    EXPECT_TRUE(out.turnPassed);
    EXPECT_EQ(s.turn, 1);
    // Seat 1: a consonant not there passes the turn back; a bankrupt takes nothing
    // from an empty purse; -50 % rounds down.
    EXPECT_TRUE(ApplyMove(rules, s, Spin(3, "K")).turnPassed);
    EXPECT_EQ(s.seats[1].money, 0);
    s.seats[0].money = 999;
    EXPECT_TRUE(ApplyMove(rules, s, Spin(17)).turnPassed);
    EXPECT_EQ(s.seats[0].money, 499);
    EXPECT_EQ(ApplyMove(rules, s, Spin(12, "T")).verdict, MoveVerdict::NotALetter)
        << "a losing field names no letter";
    EXPECT_TRUE(ApplyMove(rules, s, Spin(16)).turnPassed);
    EXPECT_EQ(s.seats[1].money, 0);
    // A hint field pays hints, not money; the right text wins for the seat on turn.
    EXPECT_EQ(ApplyMove(rules, s, Spin(14, "T")).verdict, MoveVerdict::Accepted);
    EXPECT_EQ(s.seats[0].money, 499);
    out = ApplyMove(rules, s, {WireKind::GuessSentece, "Pizza time", std::nullopt});
    EXPECT_TRUE(out.solved);
    EXPECT_TRUE(s.finished);
    EXPECT_EQ(s.winner, 0);
    EXPECT_EQ(ApplyMove(rules, s, {WireKind::Pass, "true", std::nullopt}).verdict,
              MoveVerdict::GameOver);
}

TEST(RoomReferee, TheLastLetterEndsTheGameForTheSeatThatNamedIt) {
    const RoomRules rules = English("Tea");
    RefereeState s = RefereeState::Start(rules, 3);
    ApplyMove(rules, s, {WireKind::Pass, "true", std::nullopt});
    ASSERT_EQ(ApplyMove(rules, s, Spin(4, "T")).verdict, MoveVerdict::Accepted);
    EXPECT_EQ(ApplyMove(rules, s, Vowel("E")).verdict, MoveVerdict::Accepted);
    EXPECT_FALSE(s.finished);
    // No consonant is hidden any more: no spin; and a second vowel waits for a turn.
    EXPECT_EQ(ApplyMove(rules, s, Vowel("A")).verdict, MoveVerdict::CannotBuyVowel);
    ApplyMove(rules, s, {WireKind::Pass, "true", std::nullopt});
    ApplyMove(rules, s, {WireKind::Pass, "true", std::nullopt});
    ApplyMove(rules, s, {WireKind::Pass, "true", std::nullopt});
    ASSERT_EQ(s.turn, 1);
    EXPECT_EQ(ApplyMove(rules, s, Spin(3, "B")).verdict, MoveVerdict::CannotSpin);
    ASSERT_EQ(ApplyMove(rules, s, Vowel("A")).verdict, MoveVerdict::Accepted);
    EXPECT_TRUE(s.finished);
    EXPECT_EQ(s.winner, 1);
    EXPECT_EQ(s.seats[1].money, 1000 - 400);
}

}  // namespace
}  // namespace velmora::rules
