// The board's game state (counting, uncovering, hints, solving) and the reveal
// pictures that follow it over time.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>

#include "BoardFixture.h"
#include "engine/core/Random.h"

namespace velmora {
namespace {

using Strings = std::vector<std::string>;

class Board : public test::BoardTest {};

// ---- counting and the hidden-letter analysis ----

TEST_F(Board, CountsHiddenTilesOfALetterExactly) {
    ASSERT_TRUE(board->SetSentence("A BANANA#ÉTÉ", "FRUIT"));
    EXPECT_EQ(board->GetUncoverLettersAmount("A"), 4);
    EXPECT_EQ(board->GetUncoverLettersAmount("N"), 2);
    EXPECT_EQ(board->GetUncoverLettersAmount("É"), 2);
    // Compared as written: no case folding, no stripping of accents.
    EXPECT_EQ(board->GetUncoverLettersAmount("a"), 0);
    EXPECT_EQ(board->GetUncoverLettersAmount("E"), 0);
    EXPECT_EQ(board->GetUncoverLettersAmount("Z"), 0);
    EXPECT_EQ(board->GetUncoverLettersAmount(""), 0);

    board->UncoverLetter("A", false);
    EXPECT_EQ(board->GetUncoverLettersAmount("A"), 0);  // already uncovered
    EXPECT_EQ(board->numberOfUncoveredLetters, 4);

    // A letter not in the sentence uncovers nothing but is still recorded as used;
    // naming a letter again neither counts its tiles twice nor replays them.
    board->UncoverLetter("Z", false);
    board->UncoverLetter("A", false);
    EXPECT_EQ(board->numberOfUncoveredLetters, 4);
    EXPECT_EQ(board->GetUsedLetters(), (Strings{"A", "Z", "A"}));
    EXPECT_TRUE(board->IsCharacterInUsedCharacters("Z"));
    EXPECT_FALSE(board->IsCharacterInUsedCharacters("N"));
}

TEST_F(Board, AnalysisListsHiddenVowelsAndConsonantsInOrderOfFirstHiddenTile) {
    // Y is a vowel in English; the comma and the digit belong to neither list but
    // are hidden tiles all the same.
    ASSERT_TRUE(board->SetSentence("YES, NO#2 SONS", ""));
    EXPECT_EQ(board->GetNotGuessedVowels(), (Strings{"Y", "E", "O"}));
    EXPECT_EQ(board->GetNotGuessedConsonants(), (Strings{"S", "N"}));
    EXPECT_EQ(board->GetNotGuessedCharactersAmount(), 11);

    board->UncoverLetter("S", false);
    EXPECT_EQ(board->GetNotGuessedConsonants(), (Strings{"N"}));
    EXPECT_EQ(board->GetNotGuessedCharactersAmount(), 8);
    board->UncoverLetter("Y", false);
    board->UncoverLetter("E", false);
    EXPECT_EQ(board->GetNotGuessedVowels(), (Strings{"O"}));
    EXPECT_EQ(board->GetNotGuessedCharactersAmount(), 6);

    // A new sentence starts afresh.
    ASSERT_TRUE(board->SetSentence("OK", ""));
    EXPECT_EQ(board->GetNotGuessedVowels(), (Strings{"O"}));
    EXPECT_EQ(board->GetNotGuessedConsonants(), (Strings{"K"}));
    EXPECT_TRUE(board->GetUsedLetters().empty());
    EXPECT_EQ(board->numberOfUncoveredLetters, 0);
}

// ---- the reveal sequence ----

// Records the frame (counted from the call) on which each tile's reveal began.
std::vector<int> RevealStartFrames(test::BoardTest& t, std::vector<SentenceLetter*> tiles,
                                   int frames) {
    std::vector<int> start(tiles.size(), -1);
    for (int f = 1; f <= frames; ++f) {
        t.app.StepFrame();
        for (size_t i = 0; i < tiles.size(); ++i)
            if (start[i] < 0 && test::BoardTest::RevealStarted(*tiles[i]))
                start[i] = f;
    }
    return start;
}

TEST_F(Board, MoveRevealStartsAfterPointEightThenOneTileEveryPointFourWithSound) {
    ASSERT_TRUE(board->SetSentence("BANANA", ""));
    board->UncoverLetter("A", false);
    // The game state is there at once; the pictures have not moved yet.
    for (size_t i : {1u, 3u, 5u}) {
        EXPECT_TRUE(Tile(i).isGuessed);
        EXPECT_FALSE(Tile(i).usingHint);
        EXPECT_FLOAT_EQ(LetterAlpha(Tile(i)), 0.f);
    }

    std::vector<SentenceLetter*> as{&Tile(1), &Tile(3), &Tile(5)};
    std::vector<int> starts = RevealStartFrames(*this, as, 79);
    EXPECT_EQ(starts, (std::vector<int>{-1, -1, -1}));
    EXPECT_TRUE(audio.oneShots.empty());

    starts = RevealStartFrames(*this, as, 161);  // frames 80..240 after the call
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts, (std::vector<int>{1, 41, 81}));  // 0.8 s, 1.2 s, 1.6 s
    ASSERT_EQ(audio.oneShots.size(), 3u);
    EXPECT_EQ(audio.oneShots[0].clip, Tile(1).uncoverAudio.name);

    // Only the named letter is touched.
    for (size_t i : {0u, 2u, 4u}) {
        EXPECT_FALSE(RevealStarted(Tile(i)));
        EXPECT_FLOAT_EQ(LetterAlpha(Tile(i)), 0.f);
    }
}

TEST_F(Board, TileRevealFadesGoldInAndOutOverPointFourTwoEach) {
    ASSERT_TRUE(board->SetSentence("X", ""));
    SentenceLetter& x = Tile(0);
    board->UncoverLetter("X", false);
    Advance(0.8);  // the reveal begins in this frame, at opacity 0
    ASSERT_TRUE(RevealStarted(x));
    EXPECT_EQ(x.detailImage->picture, x.goldFrameSprite);
    const Color gold = Color::FromHex("#ff880600");
    EXPECT_FLOAT_EQ(x.letterDetailText->color.r, gold.r);
    EXPECT_FLOAT_EQ(x.letterDetailText->color.g, gold.g);
    EXPECT_FLOAT_EQ(x.letterDetailText->color.b, gold.b);
    EXPECT_FLOAT_EQ(DetailAlpha(x), 0.f);

    float last = 0;
    for (int f = 1; f < 42; ++f) {  // rising, the plain letter still hidden
        app.StepFrame();
        EXPECT_GT(DetailAlpha(x), last) << f;
        EXPECT_FLOAT_EQ(FrameAlpha(x), DetailAlpha(x));
        EXPECT_FLOAT_EQ(LetterAlpha(x), 0.f) << f;
        last = DetailAlpha(x);
    }
    app.StepFrame();  // 0.42 s: top of the fade, and the plain letter shows
    EXPECT_FLOAT_EQ(DetailAlpha(x), 1.f);
    EXPECT_FLOAT_EQ(FrameAlpha(x), 1.f);
    EXPECT_FLOAT_EQ(LetterAlpha(x), 1.f);

    app.StepFrames(41);
    EXPECT_GT(DetailAlpha(x), 0.f);
    EXPECT_LT(DetailAlpha(x), 1.f);
    app.StepFrame();  // 0.84 s
    ExpectShown(x, "X");
    EXPECT_FLOAT_EQ(FrameAlpha(x), 0.f);
    EXPECT_FALSE(x.IsRevealAnimating());
}

TEST_F(Board, RevealOrderIsRandomFromTheEngineGeneratorAndRepeatsWithTheSeed) {
    auto order = [&](std::uint32_t seed) {
        Random::Seed(seed, seed + 1);
        EXPECT_TRUE(board->SetSentence("AAAAA", ""));
        board->UncoverLetter("A", false);
        std::vector<SentenceLetter*> tiles;
        for (size_t i = 0; i < TileCount(); ++i)
            tiles.push_back(&Tile(i));
        std::vector<int> starts = RevealStartFrames(*this, tiles, 260);
        std::vector<int> byStart(tiles.size());
        std::iota(byStart.begin(), byStart.end(), 0);
        std::sort(byStart.begin(), byStart.end(),
                  [&](int a, int b) { return starts[a] < starts[b]; });
        std::vector<int> sorted = starts;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int>{80, 120, 160, 200, 240}));
        return byStart;
    };
    std::set<std::vector<int>> seen;
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        std::vector<int> first = order(seed);
        EXPECT_EQ(order(seed), first) << "seed " << seed;
        seen.insert(first);
    }
    // Six seeds giving one order (left to right or any other) would not be random.
    EXPECT_GT(seen.size(), 1u);
}

TEST_F(Board, RevealDiesWithTheBoardAndWithANewSentence) {
    ASSERT_TRUE(board->SetSentence("ABAB", ""));
    board->UncoverLetter("A", false);
    Advance(0.85);  // one tile under way
    ASSERT_TRUE(board->SetSentence("CC", ""));
    Advance(3);
    EXPECT_FALSE(RevealStarted(Tile(0)));
    EXPECT_FALSE(RevealStarted(Tile(1)));
    EXPECT_EQ(audio.oneShots.size(), 1u);

    board->UncoverLetter("C", false);
    Advance(0.85);
    Destroy(board->node());
    Advance(3);  // nothing of the old board may run now
    EXPECT_EQ(audio.oneShots.size(), 2u);
}

TEST_F(Board, LettersWhoseRevealWasCutByHidingTheBoardShowWhenItIsBack) {
    ASSERT_TRUE(board->SetSentence("AAAB", ""));
    board->UncoverLetter("A", false);
    Advance(0.9);  // one tile fading in, two still waiting for their turn
    board->node()->SetActive(false);
    Advance(2);
    board->node()->SetActive(true);
    Advance(1);
    for (size_t i : {0u, 1u, 2u})
        ExpectShown(Tile(i), "A");
    EXPECT_FLOAT_EQ(LetterAlpha(Tile(3)), 0.f);  // the B is still hidden
}

// ---- uncovering while a player is typing ----

TEST_F(Board, UncoveringSkipsCorrectlyTypedTilesAndMovesTheTypingPosition) {
    ASSERT_TRUE(board->SetSentence("ABAC", ""));
    board->FindFirstFreeSlotToSolveSentence();
    EXPECT_EQ(board->highlightedSlot, &Tile(0));
    board->SetSolvingCharacter("A");  // right
    board->SetSolvingCharacter("X");  // wrong, over the B
    ASSERT_EQ(board->highlightedSlot, &Tile(2));

    // The typing position's own letter comes up: typing continues at the next free tile.
    board->UncoverLetter("A", false);
    EXPECT_EQ(Typed(), (Strings{"A", "X", "+", "."}));
    EXPECT_EQ(board->numberOfUncoveredLetters, 1);
    EXPECT_EQ(board->highlightedSlot, &Tile(3));
    EXPECT_FALSE(Tile(2).isHighlighted);
    EXPECT_TRUE(Tile(3).isHighlighted);

    // A wrongly typed tile is uncovered and loses the typed character.
    board->UncoverLetter("B", false);
    EXPECT_EQ(Typed(), (Strings{"A", "+", "+", "."}));
    EXPECT_EQ(board->highlightedSlot, &Tile(3));
    // Until its reveal the player still sees what was typed.
    EXPECT_EQ(Tile(1).letterText->text, "X");

    board->SetSolvingCharacter("C");
    EXPECT_EQ(board->highlightedSlot, nullptr);
    EXPECT_TRUE(board->CheckIfSolvingIsCorrect());

    Advance(3);
    EXPECT_EQ(Tile(0).letterText->text, "A");  // typed, untouched by the reveal
    EXPECT_FALSE(RevealStarted(Tile(0)));
    ExpectShown(Tile(1), "B");
    ExpectShown(Tile(2), "A");
    EXPECT_EQ(Tile(3).letterText->text, "C");
    EXPECT_FALSE(RevealStarted(Tile(3)));
}

TEST_F(Board, TypingDuringTheRevealDelayIsNotUndoneByTheReveal) {
    ASSERT_TRUE(board->SetSentence("ABC", ""));
    board->FindFirstFreeSlotToSolveSentence();
    board->UncoverLetter("A", false);
    EXPECT_EQ(board->highlightedSlot, &Tile(1));
    Advance(0.3);
    board->SetSolvingCharacter("B");
    Advance(2);
    EXPECT_EQ(Typed(), (Strings{"+", "B", "."}));
    EXPECT_EQ(Tile(1).letterText->text, "B");
    EXPECT_FLOAT_EQ(LetterAlpha(Tile(1)), 1.f);
    EXPECT_EQ(board->highlightedSlot, &Tile(2));
    EXPECT_TRUE(Tile(2).isHighlighted);
    ExpectShown(Tile(0), "A");
}

// ---- hints ----

TEST_F(Board, HintUncoversARandomHiddenLetterInPinkAtOnce) {
    ASSERT_TRUE(board->SetSentence("BOB", ""));
    std::string letter = board->UseHintOnSentencePanel();
    ASSERT_TRUE(letter == "B" || letter == "O") << letter;
    EXPECT_EQ(board->GetUsedLetters(), Strings{letter});
    EXPECT_EQ(board->GetUncoverLettersAmount(letter), 0);
    std::vector<SentenceLetter*> taken;
    for (size_t i = 0; i < TileCount(); ++i)
        if (Tile(i).character == letter)
            taken.push_back(&Tile(i));
    for (SentenceLetter* t : taken)
        EXPECT_TRUE(t->isGuessed && t->usingHint);

    // No start delay: the first tile is on its way in the call itself.
    int started = static_cast<int>(
        std::count_if(taken.begin(), taken.end(), [](auto* t) { return RevealStarted(*t); }));
    EXPECT_EQ(started, 1);
    EXPECT_EQ(audio.oneShots.size(), 1u);
    Advance(2);
    const Color pink = Color::FromHex("#f93e6b00");
    for (SentenceLetter* t : taken) {
        EXPECT_EQ(t->detailImage->picture, t->pinkFrameSprite);
        EXPECT_FLOAT_EQ(t->letterDetailText->color.r, pink.r);
        EXPECT_FLOAT_EQ(t->letterDetailText->color.g, pink.g);
        ExpectShown(*t, letter);
    }
    EXPECT_EQ(audio.oneShots.size(), taken.size());
}

TEST_F(Board, HintNeverTouchesACorrectlyTypedTile) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        Random::Seed(seed, seed);
        ASSERT_TRUE(board->SetSentence("ABAC", ""));
        board->FindFirstFreeSlotToSolveSentence();
        board->SetSolvingCharacter("A");  // right
        board->SetSolvingCharacter("C");  // wrong: the B is fair game
        std::string letter = board->UseHintOnSentencePanel();
        EXPECT_NE(letter, "");
        EXPECT_TRUE(Tile(0).isOccupied);
        EXPECT_FALSE(Tile(0).isGuessed);
        EXPECT_EQ(Tile(0).solvingCharacter, "A");
        // Typing goes on at the first tile that is still free.
        EXPECT_EQ(board->highlightedSlot, FirstFree());
        if (FirstFree()) {
            EXPECT_TRUE(FirstFree()->isHighlighted);
        }
    }

    // Only correctly typed tiles left hidden: nothing to give.
    ASSERT_TRUE(board->SetSentence("AB", ""));
    board->FindFirstFreeSlotToSolveSentence();
    board->SetSolvingCharacter("A");
    board->SetSolvingCharacter("B");
    EXPECT_EQ(board->UseHintOnSentencePanel(), "");
    EXPECT_TRUE(board->GetUsedLetters().empty());
    EXPECT_EQ(Typed(), (Strings{"A", "B"}));

    board->UncoverLetter("A", false);
    board->UncoverLetter("B", false);
    EXPECT_EQ(board->UseHintOnSentencePanel(), "");
}

TEST_F(Board, HintAtTheTypingPositionMovesTypingToTheNextFreeTile) {
    ASSERT_TRUE(board->SetSentence("AB", ""));
    board->FindFirstFreeSlotToSolveSentence();
    board->SetSolvingCharacter("A");
    ASSERT_EQ(board->highlightedSlot, &Tile(1));
    EXPECT_EQ(board->UseHintOnSentencePanel(), "B");  // the only candidate
    EXPECT_EQ(board->highlightedSlot, nullptr);
    EXPECT_FALSE(Tile(1).isHighlighted);
    EXPECT_TRUE(board->CheckIfSolvingIsCorrect());
}

// ---- solving input ----

TEST_F(Board, HighlightPulsesOnTheFixedStepAndStops) {
    ASSERT_TRUE(board->SetSentence("AB", ""));
    board->FindFirstFreeSlotToSolveSentence();
    SentenceLetter& a = Tile(0);
    ASSERT_TRUE(a.isHighlighted);
    EXPECT_EQ(a.detailImage->picture, a.highlightFrameSprite);
    EXPECT_FLOAT_EQ(FrameAlpha(a), 0.f);

    // Count fixed steps with a probe on the same frame loop.
    struct StepCounter : Behaviour {
        int steps = 0;
        void FixedUpdate() override { ++steps; }
    };
    auto* counter = app.root().AddChild("Counter")->AddComponent<StepCounter>();
    auto expected = [](int steps) {  // 2 per second at 0.02 s: 0.04 a step, up and down
        const int phase = steps % 50;
        return (phase <= 25 ? phase : 50 - phase) * 0.04f;
    };
    for (int f = 0; f < 130; ++f) {
        app.StepFrame();
        ASSERT_NEAR(FrameAlpha(a), expected(counter->steps), 1e-5) << counter->steps;
    }
    EXPECT_EQ(counter->steps, 65);

    board->SetSolvingCharacter("A");
    EXPECT_FALSE(a.isHighlighted);
    EXPECT_FLOAT_EQ(FrameAlpha(a), 0.f);
    EXPECT_EQ(a.letterText->text, "A");
    EXPECT_FLOAT_EQ(LetterAlpha(a), 1.f);
    app.StepFrames(10);
    EXPECT_FLOAT_EQ(FrameAlpha(a), 0.f);
    EXPECT_GT(FrameAlpha(Tile(1)), 0.f);
}

TEST_F(Board, TypingFillsFreeTilesInOrderAndBackspaceGoesBack) {
    ASSERT_TRUE(board->SetSentence("AB C#D", ""));
    board->UncoverLetter("B", false);
    board->FindFirstFreeSlotToSolveSentence();
    board->SetSolvingCharacter("A");
    EXPECT_EQ(board->highlightedSlot, &Tile(2));  // past the uncovered B
    board->SetSolvingCharacter("Q");
    board->SetSolvingCharacter("D");
    EXPECT_EQ(board->highlightedSlot, nullptr);
    board->SetSolvingCharacter("Z");  // past the last free tile: nothing happens
    EXPECT_EQ(Typed(), (Strings{"A", "+", "Q", "D"}));
    EXPECT_FALSE(board->IsAnySolvingSlotEmpty());

    board->DeleteLastSolvingCharacter();
    EXPECT_EQ(Typed(), (Strings{"A", "+", "Q", "."}));
    EXPECT_EQ(board->highlightedSlot, &Tile(3));
    EXPECT_EQ(Tile(3).letterText->text, "D");  // the hidden letter again, unseen
    EXPECT_FLOAT_EQ(LetterAlpha(Tile(3)), 0.f);
    EXPECT_TRUE(board->IsAnySolvingSlotEmpty());

    board->DeleteLastSolvingCharacter();
    board->DeleteLastSolvingCharacter();
    EXPECT_EQ(Typed(), (Strings{".", "+", ".", "."}));
    EXPECT_EQ(board->highlightedSlot, &Tile(0));
    // Only one tile pulses at a time.
    for (size_t i = 1; i < TileCount(); ++i)
        EXPECT_FALSE(Tile(i).isHighlighted) << i;

    // Backspace on an empty solution keeps the typing position on the first free tile.
    board->DeleteLastSolvingCharacter();
    EXPECT_EQ(board->highlightedSlot, &Tile(0));
    EXPECT_TRUE(Tile(0).isHighlighted);

    board->SetSolvingCharacter("A");
    board->SetSolvingCharacter("C");
    board->DeleteAllSolvingCharacters();
    EXPECT_EQ(Typed(), (Strings{".", "+", ".", "."}));
    EXPECT_EQ(board->highlightedSlot, nullptr);
    for (size_t i = 0; i < TileCount(); ++i)
        EXPECT_FALSE(Tile(i).isHighlighted) << i;
    Advance(2);
    ExpectShown(Tile(1), "B");  // erasing never hides an uncovered letter
}

struct SolveCase {
    const char* name;
    std::string sentence;
    Strings uncovered;  // by moves, before typing
    Strings typed;      // into the free tiles in order
    bool solved;
};

const SolveCase kSolveCases[] = {
    {"NothingTyped", "HELLO", {}, {}, false},
    {"AllTypedRight", "HELLO", {}, {"H", "E", "L", "L", "O"}, true},
    {"OneWrong", "HELLO", {}, {"H", "E", "L", "P", "O"}, false},
    {"OneMissing", "HELLO", {}, {"H", "E", "L", "L"}, false},
    {"RestTypedRight", "HELLO", {"L"}, {"H", "E", "O"}, true},
    {"EveryTileUncoveredByMoves", "HI YOU", {"H", "I", "Y", "O", "U"}, {}, true},
    {"AccentMustMatch", "É", {}, {"E"}, false},
    {"CaseMustMatch", "A", {}, {"a"}, false},
    {"EmptyTypedCharacterIsNoLetter", "A", {}, {""}, false},
};

class BoardSolve : public test::BoardTest, public ::testing::WithParamInterface<SolveCase> {};

TEST_P(BoardSolve, CheckIfSolvingIsCorrect) {
    const SolveCase& c = GetParam();
    ASSERT_TRUE(board->SetSentence(c.sentence, ""));
    for (const std::string& l : c.uncovered)
        board->UncoverLetter(l, false);
    board->FindFirstFreeSlotToSolveSentence();
    for (const std::string& l : c.typed)
        board->SetSolvingCharacter(l);
    EXPECT_EQ(board->CheckIfSolvingIsCorrect(), c.solved);
}

INSTANTIATE_TEST_SUITE_P(Boards, BoardSolve, ::testing::ValuesIn(kSolveCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the whole sentence ----

TEST_F(Board, UncoverSentenceRevealsEveryTileQuietlyInstantlySolved) {
    ASSERT_TRUE(board->SetSentence("ABCDEFGH", ""));
    board->UncoverLetter("A", false);
    const std::string hinted = board->UseHintOnSentencePanel();
    ASSERT_NE(hinted, "");
    Advance(2);  // both settled
    const size_t sounds = audio.oneShots.size();
    board->FindFirstFreeSlotToSolveSentence();
    board->SetSolvingCharacter("Q");  // a wrong guess in progress
    EXPECT_FALSE(board->CheckIfSolvingIsCorrect());

    std::vector<SentenceLetter*> all;
    for (size_t i = 0; i < TileCount(); ++i) {
        all.push_back(&Tile(i));
        Tile(i).detailImage->picture.clear();  // to see each tile start again
    }
    board->UncoverSentence();
    EXPECT_TRUE(board->isUncovering);
    EXPECT_TRUE(board->CheckIfSolvingIsCorrect());

    // The first tile starts in the call; then one every 0.07 s, without sound.
    const auto atOnce =
        std::count_if(all.begin(), all.end(), [](auto* t) { return RevealStarted(*t); });
    EXPECT_EQ(atOnce, 1);
    std::vector<int> starts(all.size(), -1);
    for (int f = 1; f <= 100; ++f) {
        app.StepFrame();
        for (size_t i = 0; i < all.size(); ++i)
            if (starts[i] < 0 && RevealStarted(*all[i]))
                starts[i] = f;
        // A letter that was already up stays up through its second reveal.
        ASSERT_FLOAT_EQ(LetterAlpha(Tile(0)), 1.f) << f;
    }
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts, (std::vector<int>{1, 7, 14, 21, 28, 35, 42, 49}));  // 1: already going
    EXPECT_EQ(audio.oneShots.size(), sounds);
    Advance(0.5);
    for (size_t i = 0; i < TileCount(); ++i) {
        SCOPED_TRACE(i);
        ExpectShown(Tile(i), Tile(i).character);
        // Hint tiles come up in pink again, the rest in gold.
        const bool pink = Tile(i).character == hinted;
        EXPECT_EQ(Tile(i).detailImage->picture,
                  pink ? Tile(i).pinkFrameSprite : Tile(i).goldFrameSprite);
    }
    EXPECT_EQ(board->highlightedSlot, nullptr);
    EXPECT_TRUE(board->CheckIfSolvingIsCorrect());
}

}  // namespace
}  // namespace velmora
