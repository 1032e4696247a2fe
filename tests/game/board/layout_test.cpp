// Where a sentence's tiles go on the four rows, and what happens to sentences and
// board layouts that do not fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "BoardFixture.h"
#include "engine/core/Log.h"
#include "engine/scene/Templates.h"
#include "game/common/SentenceLayout.h"

namespace velmora {
namespace {

struct LayoutCase {
    const char* name;
    std::string sentence;
    std::vector<int> slots;  // of the tiles, in reading order
};

std::vector<int> Range(int first, int count) {
    std::vector<int> v(static_cast<size_t>(count));
    std::iota(v.begin(), v.end(), first);
    return v;
}

std::vector<int> Concat(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

const LayoutCase kLayouts[] = {
    {"ThreeLettersSitAtPositionFiveOfRowTwo", "ABC", {16, 17, 18}},
    {"FullLongRow", "ABCDEFGHIJKLM", Range(11, 13)},
    // Odd remainder: the extra empty slot is on the right (5 left, 6 right).
    {"TwoLettersLeaveTheExtraSlotRight", "AB", {16, 17}},
    {"SpaceLeavesAnEmptySlot", "AB CD", {15, 16, 18, 19}},
    {"TwelveAndTenUseRowsTwoAndThree", "ABCDEFGHIJKL#ABCDEFGHIJ",
     Concat({Range(11, 12), Range(25, 10)})},
    // Three lines start at the top; ten letters on a short row start at position 0.
    {"ThreeLinesStartAtRowOne", "ABCDEFGHIJ#AB#ABC",
     Concat({Range(0, 10), {16, 17}, {29, 30, 31}})},
    {"FourFullLinesFillAllSlots", "ABCDEFGHIJK#ABCDEFGHIJKLM#ABCDEFGHIJKLM#ABCDEFGHIJK",
     Range(0, 48)},
    {"FourSingleLetters", "A#B#C#D", {5, 17, 30, 42}},
    // Empty lines are kept and still take their row.
    {"EmptyMiddleLineKeepsItsRow", "A##B", {5, 30}},
    {"TrailingSeparatorMakesASecondLine", "ABC#", {16, 17, 18}},
    {"EmptySentence", "", {}},
    // Line lengths count letters, not bytes: Ż and Ó are one tile each.
    {"AccentedLettersAreOneTileEach", "ŻÓŁW", {15, 16, 17, 18}},
};

class BoardLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(BoardLayout, TilesGoToTheirSlots) {
    const LayoutCase& c = GetParam();
    SentenceLayout layout = LayOutSentence(c.sentence);
    ASSERT_TRUE(layout.fits()) << layout.error;
    std::vector<int> slots;
    for (const LaidOutTile& t : layout.tiles)
        slots.push_back(t.slot);
    EXPECT_EQ(slots, c.slots);
}

INSTANTIATE_TEST_SUITE_P(Sentences, BoardLayout, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BoardLayoutCharacters, SeparatorsAndSpacesGetNoTileAndAccentsCompose) {
    // "e" + combining acute is the single letter É, as a keyboard key would name it.
    SentenceLayout layout = LayOutSentence("A B#E\u0301");
    ASSERT_TRUE(layout.fits());
    EXPECT_EQ(layout.tiles, (std::vector<LaidOutTile>{{16, "A"}, {18, "B"}, {30, "É"}}));
}

struct RefusedCase {
    const char* name;
    std::string sentence;
    const char* reason;
};

const RefusedCase kRefused[] = {
    {"FiveLines", "A#B#C#D#E", "5 lines"},
    {"SixEmptyLines", "#####", "6 lines"},
    {"FourteenOnALongRow", "ABCDEFGHIJKLMN", "line 1 has 14"},
    {"TwelveOnTopRow", "ABCDEFGHIJKL#A#B", "line 1 has 12"},
    {"TwelveOnBottomRow", "A#B#C#ABCDEFGHIJKL", "line 4 has 12"},
    {"FourteenOnRowThree", "A#ABCDEFGHIJKLMN", "line 2 has 14"},
};

class BoardRefuses : public test::BoardTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(BoardRefuses, SentenceThatDoesNotFitLeavesAnEmptyBoardAndAnError) {
    const RefusedCase& c = GetParam();
    EXPECT_FALSE(LayOutSentence(c.sentence).fits());

    // Over a sentence already in play: it must go, not linger under the new hint.
    ASSERT_TRUE(board->SetSentence("HELLO", "OLD"));
    LogCapture log;
    EXPECT_FALSE(board->SetSentence(c.sentence, "CATEGORY"));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(c.reason)) << (log.Lines().empty() ? "" : log.Lines()[0].text);

    EXPECT_TRUE(board->slotsWithChar.empty());
    EXPECT_EQ(board->GetNotGuessedCharactersAmount(), 0);
    EXPECT_TRUE(board->GetNotGuessedVowels().empty());
    EXPECT_TRUE(board->GetNotGuessedConsonants().empty());
    EXPECT_EQ(board->GetUncoverLettersAmount("H"), 0);

    // Every operation still works on the empty board.
    board->UncoverLetter("H", false);
    EXPECT_EQ(board->UseHintOnSentencePanel(), "");
    board->FindFirstFreeSlotToSolveSentence();
    board->SetSolvingCharacter("H");
    board->DeleteLastSolvingCharacter();
    board->UncoverSentence();
    EXPECT_EQ(board->highlightedSlot, nullptr);

    app.StepFrame();  // deferred destruction of the old tiles
    int tiles = 0;
    for (const auto& slot : board->slotsList)
        tiles += static_cast<int>(slot->ChildCount());
    EXPECT_EQ(tiles, 0);
}

INSTANTIATE_TEST_SUITE_P(BadSentences, BoardRefuses, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

class BoardNodes : public test::BoardTest {};

TEST_F(BoardNodes, TilesAreMadeFromTheTemplateInsideTheirSlotNodes) {
    ASSERT_TRUE(board->SetSentence("AB CD#E", "HINT"));
    ASSERT_EQ(board->slotsList.size(), 48u);
    EXPECT_EQ(board->slotsList[0]->Path(), board->node()->Path() + "/Row_1/Slot_1");
    EXPECT_EQ(board->slotsList[47]->Path(), board->node()->Path() + "/Row_4/Slot_11");

    const std::pair<const char*, const char*> expected[] = {{"Row_2/Slot_5", "A"},
                                                            {"Row_2/Slot_6", "B"},
                                                            {"Row_2/Slot_8", "C"},
                                                            {"Row_2/Slot_9", "D"},
                                                            {"Row_3/Slot_7", "E"}};
    ASSERT_EQ(TileCount(), std::size(expected));
    for (size_t i = 0; i < TileCount(); ++i) {
        Node* slot = board->node()->Find(expected[i].first);
        ASSERT_NE(slot, nullptr) << expected[i].first;
        ASSERT_EQ(slot->ChildCount(), 1u) << expected[i].first;
        EXPECT_EQ(slot->Child(0)->GetComponent<SentenceLetter>(), &Tile(i));
        EXPECT_EQ(Tile(i).character, expected[i].second);
        // A new tile hides its letter.
        EXPECT_FLOAT_EQ(LetterAlpha(Tile(i)), 0.f);
        EXPECT_FLOAT_EQ(DetailAlpha(Tile(i)), 0.f);
    }
    EXPECT_EQ(board->node()->Find("Row_2/Slot_7")->ChildCount(), 0u);  // the space
    EXPECT_EQ(board->hintText, "HINT");
    EXPECT_EQ(board->node()->Find("HintText")->GetComponent<Text>()->text, "HINT");

    // A new sentence replaces the old tiles.
    ASSERT_TRUE(board->SetSentence("XY", "OTHER"));
    app.StepFrame();
    EXPECT_EQ(board->node()->Find("Row_2/Slot_5")->ChildCount(), 0u);
    EXPECT_EQ(board->node()->Find("Row_2/Slot_6")->ChildCount(), 1u);
    EXPECT_EQ(TileCount(), 2u);
}

TEST(BoardSlots, ALayoutMissingSlotsNeverGetsTilesOutsideThoseItHas) {
    test::TestApp app(0.01, 7);
    // Only the middle rows, the second one with more children than the row holds.
    Node* boardNode = app.root().AddChild("SentencePanel");
    for (int r : {2, 3}) {
        Node* row = boardNode->AddChild("Row_" + std::to_string(r));
        for (int i = 1; i <= 15; ++i)
            row->AddChild("Slot_" + std::to_string(i));
    }
    LogCapture log;
    auto* board = boardNode->AddComponent<SentencePanelController>();
    EXPECT_EQ(log.Count(LogLevel::Error), 1);  // the missing rows are reported once
    board->SetAlphabet({"A"}, {"B"});
    ASSERT_EQ(board->slotsList.size(), 48u);

    EXPECT_TRUE(board->SetSentence("ABCDEFGHIJKLM#AB", ""));
    EXPECT_EQ(board->slotsWithChar.size(), 15u);
    // The extra children of a row are not slots of the board.
    EXPECT_EQ(boardNode->Find("Row_2/Slot_14")->ChildCount(), 0u);

    log.Clear();
    EXPECT_FALSE(board->SetSentence("A#B#C", ""));  // row 1 does not exist here
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(board->slotsWithChar.empty());
}

TEST(BoardPlacement, SitsAboveTheMiddleBetweenMessagePanelAndTopPivot) {
    test::TestApp app(0.01, 7);
    Node* message = app.root().AddChild("MessagePanel");
    message->rect().SetPlaced({0.5f, 0}, {0, 200}, {100, 10});
    Node* top = app.root().AddChild("TopPivot");
    top->rect().SetPlaced({0.5f, 0}, {0, 1200}, {10, 10});
    Node* holder = app.root().AddChild("Holder");
    holder->rect().SetPlaced({0.5f, 0.5f}, {30, -100}, {720, 600});
    SentencePanelController* board = SentencePanelController::Build(*holder);
    board->messagePanel = message;
    board->topPivot = top;
    const float x = board->node()->WorldCenter().x;
    app.StepFrame();
    EXPECT_NEAR(board->node()->LocalToWorld().Apply({0, 0}).y, 200 + (1200 - 200) * 0.55f, 1e-3);
    EXPECT_NEAR(board->node()->WorldCenter().x, x, 1e-3);
}

}  // namespace
}  // namespace velmora
