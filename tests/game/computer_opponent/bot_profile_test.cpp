// The computer opponent's profiles and draws: defaults for missing files, bands in file
// order, the always-solve rule, and letter choice that never repeats a used letter.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "engine/io/Resources.h"
#include "game/game_room/BotProfile.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

// The resources root is one setting shared by the whole program. The constructor keeps the old
// root before switching to a temporary folder, and the destructor puts it back, so later tests
// such as ShippedBotProfiles read the real files again.
class BotProfileFiles : public ::testing::Test {
  protected:
    BotProfileFiles() : oldRoot_(Resources::Root()) {
        std::filesystem::create_directories(dir_.path() / "worlds_bots");
        std::filesystem::create_directories(dir_.path() / "bot_types");
        Resources::SetRoot(dir_.path());
    }
    ~BotProfileFiles() override { Resources::SetRoot(oldRoot_); }
    void Write(const std::string& name, const std::string& text) {
        // The stream is a temporary, closed at the end of the statement, so the text is on disk
        // before a following Load. It creates no folders, which is why the constructor makes both
        // subfolders first.
        std::ofstream(dir_.path() / name) << text;
    }
    test::TempDir dir_;
    std::filesystem::path oldRoot_;
};

// World 7 has no file here and the type file holds a single key. That key must come through as
// 0.5, while each absent chance checked here reads as 1 and the list of bands stays empty. The
// last check covers a level type that has no number: its resource name ends after the underscore.
TEST_F(BotProfileFiles, MissingFilesAndKeysGiveCertainty) {
    Write("bot_types/bot_type_2", "[bot_data]\nmin_chance_to_buy_vowels = 0.5\n");
    BotProfile p;
    p.Load(7, LevelType::MiniBoss);
    EXPECT_FLOAT_EQ(p.bot_min_chance_to_buy_vowels, 0.5f);
    EXPECT_FLOAT_EQ(p.bot_max_chance_to_buy_vowels, 1.f);
    EXPECT_FLOAT_EQ(p.world_min_chance_get_correct_letter, 1.f);
    EXPECT_TRUE(p.bot_guessed_sentence_ratio_array.empty());
    EXPECT_EQ(BotProfile::TypeResource(static_cast<LevelType>(9)), "bot_types/bot_type_");
}

// Minimum and maximum of the type chance are both 0.5, so the draw gives 0.5 whatever the
// generator returns. The world section is empty, so its range is 1 to 1 and must not change that
// value. Bands 0, 1 and 3 are written; reading stops at the missing 2, so band 3 is not loaded and
// two remain.
TEST_F(BotProfileFiles, WorldRangeOfOneLeavesTheTypeChanceAsItIs) {
    Write("worlds_bots/world_bots_1", "[world_bots]\n");
    Write("bot_types/bot_type_1",
          "[bot_data]\nmin_chance_get_correct_letter = 0.5\nmax_chance_get_correct_letter = 0.5\n"
          "[guessed_sentence_ratio_0]\nmax_guessed_sentence_ratio = 0.5\n"
          "[guessed_sentence_ratio_1]\nmin_guessed_sentence_ratio = 0.2\n"
          "[guessed_sentence_ratio_3]\n");
    BotProfile p;
    p.Load(1, LevelType::Normal);
    RandomGenerator rng(3);
    p.DrawChances(rng);
    EXPECT_FLOAT_EQ(p.chance_get_correct_letter, 0.5f);
    EXPECT_EQ(p.bot_guessed_sentence_ratio_array.size(), 2u) << "a gap ends the bands";
}

// The bands overlap between 0.5 and 0.8, so a ratio in that range shows which one is picked first.
// Chances of exactly 0 and 1 keep the outcome independent of the random numbers.
BotProfile TwoBands() {
    BotProfile p;
    bot_guessed_sentence_ratio first, second;
    first.min_guessed_sentence_ratio = 0.5f;
    first.max_guessed_sentence_ratio = 0.8f;
    first.chance_to_guess_sentence = 0.f;  // never tries
    second.min_guessed_sentence_ratio = 0.5f;
    second.max_guessed_sentence_ratio = 1.f;
    second.chance_to_guess_sentence = 1.f;  // always tries
    second.chance_to_get_correct_sentence = 1.f;
    p.bot_guessed_sentence_ratio_array = {first, second};
    return p;
}

TEST(BotSolving, FirstBandInFileOrderWinsAndFewTilesAlwaysSolve) {
    const BotProfile p = TwoBands();
    RandomGenerator rng(1);
    struct Case {
        int hidden, all;
        bool guess;
        const char* why;
    };
    // The ratio is the uncovered share of all tiles: 6 hidden of 20 gives 14/20 = 0.7, 4 of 40
    // gives 36/40 = 0.9, and 15 of 20 gives 5/20 = 0.25. Four hidden tiles are one more than the
    // three that always solve, so that case is decided by the bands.
    const Case cases[] = {
        {3, 20, true, "three hidden tiles always solve"},
        {0, 20, true, "nothing hidden"},
        {6, 20, false, "70% uncovered: the first band holds it and never tries"},
        {2 + 2, 40, true, "90% uncovered: only the second band holds it"},
        {15, 20, false, "25% uncovered: no band, no attempt"},
    };
    for (const Case& c : cases) {
        BoardView board;
        board.notGuessedCharactersAmount = c.hidden;
        board.allLettersAmount = c.all;
        // The draw is repeated with a generator that moves on, because the answer must hold for
        // different random numbers and not just for the first.
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(BotSolvingDraw(p, board, false, rng), c.guess) << c.why;
    }
    BoardView few;
    few.notGuessedCharactersAmount = 3;
    few.allLettersAmount = 30;
    // A profile without bands leaves the small number of hidden tiles as the only possible reason
    // for a yes.
    BotProfile noBands;
    EXPECT_TRUE(BotSolvingDraw(noBands, few, true, rng)) << "with few tiles the solution is right";
}

// C is the right letter and B and D are used, so F and G are the only wrong letters left to name.
// A chance of 0 makes each draw fail and 1 makes it succeed. With 200 draws both wrong letters
// turn up, so the set comparison also shows that neither is left out.
TEST(BotLetters, WrongLettersAreNeverUsedOnesAndFallBackToRightOnes) {
    RandomGenerator rng(5);
    const std::vector<std::string> alphabet = {"B", "C", "D", "F", "G"};
    const std::vector<std::string> right = {"C"};
    const std::vector<std::string> used = {"B", "D"};
    std::set<std::string> wrongSeen;
    for (int i = 0; i < 200; ++i) {
        auto letter = ChooseBotLetter(0.f, right, alphabet, used, rng);
        ASSERT_TRUE(letter);
        wrongSeen.insert(*letter);
    }
    EXPECT_EQ(wrongSeen, (std::set<std::string>{"F", "G"}));
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(ChooseBotLetter(1.f, right, alphabet, used, rng), "C");
    // Every wrong letter used up: even a failed draw names the right one.
    const std::vector<std::string> allUsed = {"B", "D", "F", "G"};
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(ChooseBotLetter(0.f, right, alphabet, allUsed, rng), "C");
    // Nothing hidden: a lucky draw still names a wrong letter; nothing at all gives none.
    EXPECT_TRUE(ChooseBotLetter(1.f, {}, alphabet, used, rng));
    // The only letter of the alphabet is used and none is right, so there is no candidate and the
    // result is an empty optional. Callers must check it before reading the letter.
    EXPECT_FALSE(ChooseBotLetter(1.f, {}, {"B"}, {"B"}, rng));
}

// The two flags are not interchangeable. For choose_vowel the wait is 2 with (false, true) and 1
// with (true, false), while spin_wheel gives the reverse. Swapping the arguments would fail all
// four of those lines.
TEST(BotTiming, WaitsBeforeEachStep) {
    using S = AI_bot_state;
    EXPECT_EQ(GameplayHelper::GetTime(S::unknown_minus_1, true, true), 0);
    EXPECT_EQ(GameplayHelper::GetTime(S::choose_letter, false, false), 0);
    EXPECT_EQ(GameplayHelper::GetTime(S::unknown_minus_5, false, false), 1);
    EXPECT_EQ(GameplayHelper::GetTime(S::choose_vowel, false, true), 2);
    EXPECT_EQ(GameplayHelper::GetTime(S::choose_vowel, true, false), 1);
    EXPECT_EQ(GameplayHelper::GetTime(S::spin_wheel, true, false), 2);
    EXPECT_EQ(GameplayHelper::GetTime(S::spin_wheel, false, true), 1);
    EXPECT_EQ(GameplayHelper::GetTime(S::pass, false, false), 1);
}

TEST(ShippedBotProfiles, BossesAreSharperThanNormalOpponentsInEveryWorld) {
    for (int world = 1; world <= 29; ++world) {
        // A missing world file would leave its chances at 1, which passes the range check below,
        // so the file's presence has to be checked separately.
        ASSERT_TRUE(Resources::Exists(BotProfile::WorldResource(world))) << world;
        BotProfile normal, boss;
        normal.Load(world, LevelType::Normal);
        boss.Load(world, LevelType::Boss);
        // The highest normal chance must lie below the lowest boss chance. The ranges then cannot
        // overlap, and even the worst draw for a boss beats the best one for a normal opponent.
        EXPECT_LT(normal.bot_max_chance_get_correct_letter, boss.bot_min_chance_get_correct_letter);
        EXPECT_EQ(normal.bot_guessed_sentence_ratio_array.size(), 3u);
        for (float v :
             {normal.world_min_chance_get_correct_letter, normal.world_max_chance_to_buy_vowels,
              boss.bot_max_chance_to_get_correct_vowel})
            EXPECT_TRUE(v > 0 && v <= 1) << world;
    }
}

}  // namespace
}  // namespace velmora
