// Question files, the asking order kept on disk, and what the game room gets when an
// order is used up or names a question the file no longer has.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "engine/formats/Ini.h"
#include "engine/io/Files.h"
#include "engine/io/Resources.h"
#include "game/content/NetworkQuestion.h"
#include "game/content/QuestionFit.h"
#include "game/content/QuestionsManager.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

// A resources folder and a persistent folder of the test's own, with question files
// written by the test. A new TestApp is a restart of the game: the question service
// is created again and reads the order files back.
class QuestionsTest : public ::testing::Test {
  protected:
    // Both paths are settings shared by the whole program. They are remembered before being
    // changed and restored in the destructor, so tests that read the shipped files are not
    // affected by the order in which tests run.
    QuestionsTest() : oldRoot_(Resources::Root()), oldPersistent_(PersistentData::Path()) {
        std::filesystem::create_directories(resources_.path());
        Resources::SetRoot(resources_.path());
        PersistentData::SetPath(persistent_.path());
    }
    ~QuestionsTest() override {
        Resources::SetRoot(oldRoot_);
        PersistentData::SetPath(oldPersistent_);
    }

    // Sections question_<n> for each given n, texts "Q<n>" and hints "H<n>".
    void WriteWorld(int world, const std::string& lang, const std::vector<int>& sections) {
        // Opening the stream empties an existing file, so writing the same world a second time
        // replaces its questions. One test uses that to play the part of a content update.
        std::ofstream f(resources_.path() / QuestionsData::GetFileName(world, lang));
        for (int n : sections)
            f << "[question_" << n << "]\nquestion_text = Q" << n << "\nhint = H" << n << "\n";
    }
    // A plain number selects this overload and writes sections 0 to count - 1 without a gap. A
    // braced list such as {0, 1, 3} goes to the overload above and can leave gaps.
    void WriteWorld(int world, const std::string& lang, int count) {
        std::vector<int> sections(count);
        for (int i = 0; i < count; ++i)
            sections[i] = i;
        WriteWorld(world, lang, sections);
    }
    // The name must match the one the question service uses, since tests both plant order files
    // here and read back what the service saved.
    std::filesystem::path OrderFile(int world, const std::string& lang) {
        return persistent_.path() / ("shuffled_" + std::to_string(world) + "_" + lang);
    }
    // Reads the order straight from disk, past the service, so a test sees what a restart would
    // find. Entries are read until the first missing number. With no file the order is empty and
    // the index is -99, a value no real position has.
    std::vector<int> StoredOrder(int world, const std::string& lang, int* index = nullptr) {
        IniFile ini = IniFile::TryLoad(OrderFile(world, lang)).value_or(IniFile{});
        std::vector<int> order;
        for (int i = 0; ini.HasKey("Questions", "Question_" + std::to_string(i)); ++i)
            order.push_back(ini.GetInt("Questions", "Question_" + std::to_string(i), -99));
        if (index)
            *index = ini.GetInt("General", "Current_Question_Index", -99);
        return order;
    }
    static int IdOf(const Question& q) { return q.QuestionId(); }

    test::TempDir resources_;
    test::TempDir persistent_;
    std::filesystem::path oldRoot_;
    std::filesystem::path oldPersistent_;
};

// World 1 has sections 0, 1 and 3, so two questions load and the third section is never reached.
// World 2 starts at 1, so it gives none. In world 3 the hint stands under another section and must
// not be taken over. World 9 has no file and gives an empty list, not an error.
TEST_F(QuestionsTest, FileReadingStopsAtTheFirstGap) {
    WriteWorld(1, "en", {0, 1, 3});
    WriteWorld(2, "en", {1, 2});
    {
        // The enclosing braces close the stream, so the text is written out before the loader
        // opens the file.
        std::ofstream f(resources_.path() / "world_sentences_3_en");
        f << "[question_0]\nquestion_text = Only text\n[other]\nhint = ignored\n";
    }
    QuestionsLoader loader;
    auto first = loader.LoadQuestions(QuestionsData(1, "en"));
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0], Question(0, "Q0", "H0"));
    EXPECT_EQ(first[1], Question(1, "Q1", "H1"));
    EXPECT_TRUE(loader.LoadQuestions(QuestionsData(2, "en")).empty());
    auto third = loader.LoadQuestions(QuestionsData(3, "en"));
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(third[0].Hint(), "");
    EXPECT_TRUE(loader.LoadQuestions(QuestionsData(9, "en")).empty());
}

TEST_F(QuestionsTest, WorldCountEndsAtTheFirstMissingWorld) {
    // Counting goes up from world 1, so the file for world 5 does not count once world 4 is
    // missing.
    for (int w : {1, 2, 3, 5})
        WriteWorld(w, "pl", 2);
    test::TestApp app;
    EXPECT_EQ(QuestionsManager::Instance()->GetTotalWorlds("pl"), 3);
    EXPECT_EQ(QuestionsManager::Instance()->GetTotalWorlds("de"), 0);
}

TEST_F(QuestionsTest, FreshInstallWritesTheOrderAndItSurvivesARestart) {
    WriteWorld(1, "pl", 5);
    WriteWorld(2, "pl", 5);
    int first = -1, second = -1;
    {
        test::TestApp app;
        first = IdOf(QuestionsManager::Instance()->GetNextQuestion(2, "pl"));
        int index = 0;
        std::vector<int> order = StoredOrder(2, "pl", &index);
        // The stored index is the position of the next question, not of the last one given. It is
        // already saved when GetNextQuestion returns, so closing the game after a question does
        // not bring it back.
        EXPECT_EQ(index, 1);
        ASSERT_EQ(order.size(), 5u);
        EXPECT_EQ(std::set<int>(order.begin(), order.end()), (std::set<int>{0, 1, 2, 3, 4}));
        EXPECT_EQ(first, order[0]);
        second = IdOf(QuestionsManager::Instance()->GetNextQuestion(2, "pl"));
        EXPECT_NE(first, second);
        EXPECT_FALSE(Files::Exists(OrderFile(1, "pl"))) << "only the asked world is drawn";
    }
    // The first app is gone at the end of its block, so this one starts with nothing but the
    // files. Two questions were handed out before, so the next must be the third entry of the
    // stored order.
    test::TestApp restarted(1.0 / 60, 99);
    std::vector<int> order = StoredOrder(2, "pl");
    EXPECT_EQ(IdOf(QuestionsManager::Instance()->GetNextQuestion(2, "pl")), order[2]);
    EXPECT_EQ(StoredOrder(2, "pl"), order) << "a restart must not draw the order again";
}

TEST_F(QuestionsTest, QuestionsAddedToAFileSlotInBehindThePosition) {
    WriteWorld(1, "en", 10);
    // An order that is not sorted makes it visible if the merge sorts or redraws the old entries.
    const std::vector<int> old = {9, 3, 0, 7, 1, 2, 8, 4, 6, 5};
    {
        IniFile ini;
        ini.SetInt("General", "Current_Question_Index", 4);
        for (size_t i = 0; i < old.size(); ++i)
            ini.SetInt("Questions", "Question_" + std::to_string(i), old[i]);
        ASSERT_TRUE(ini.Save(OrderFile(1, "en")));
    }
    WriteWorld(1, "en", 12);
    test::TestApp app;
    // Asking for the set is enough to merge the new questions and save the result. No question has
    // to be handed out first, and the position stays at 4.
    QuestionsData* set = QuestionsManager::Instance()->GetQuestionsData(1, "en");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->questionIndex, 4);
    int index = 0;
    std::vector<int> order = StoredOrder(1, "en", &index);
    EXPECT_EQ(index, 4);
    ASSERT_EQ(order.size(), 12u);
    // The new ids 10 and 11 take places 5 and 6, directly behind position 4, so they come up soon
    // without displacing the question due next. They are compared as a set because either may come
    // first.
    EXPECT_EQ(std::set<int>(order.begin() + 5, order.begin() + 7), (std::set<int>{10, 11}));
    std::vector<int> rest(order.begin(), order.begin() + 5);
    rest.insert(rest.end(), order.begin() + 7, order.end());
    // With the two new entries taken out, the old order must be left unchanged, both the part
    // already asked and the part still to come.
    EXPECT_EQ(rest, old);
}

// New questions normally go in one place behind the position. At position 0 that is place 1, which
// lies past the end of an empty list, so this order has to be filled as a whole.
TEST_F(QuestionsTest, AnEmptyOrderAtPositionZeroTakesTheWholeNewOrder) {
    WriteWorld(1, "en", 4);
    {
        IniFile ini;
        ini.SetInt("General", "Current_Question_Index", 0);
        ASSERT_TRUE(ini.Save(OrderFile(1, "en")));
    }
    test::TestApp app;
    auto q = QuestionsManager::Instance()->GetNextQuestion(1, "en");
    std::vector<int> order = StoredOrder(1, "en");
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(q.QuestionId(), order[0]);
}

TEST_F(QuestionsTest, AUsedUpOrStaleOrderStillHandsOutAQuestion) {
    WriteWorld(1, "en", 3);
    {
        // Position past the end, and an id the file no longer has.
        IniFile ini;
        ini.SetInt("General", "Current_Question_Index", 3);
        // The stored order becomes 0, 42, 2 for a file with ids 0 to 2, and index 3 is one past
        // its last entry.
        for (int i = 0; i < 3; ++i)
            ini.SetInt("Questions", "Question_" + std::to_string(i), i == 1 ? 42 : i);
        ASSERT_TRUE(ini.Save(OrderFile(1, "en")));
    }
    test::TestApp app;
    LogCapture log;
    std::set<int> seen;
    // Six calls are twice the number of questions, so they go on past the end of a new order.
    // Every answer must be a real question with text, never the unknown id 42.
    for (int i = 0; i < 6; ++i) {
        Question q = QuestionsManager::Instance()->GetNextQuestion(1, "en");
        ASSERT_GE(q.QuestionId(), 0);
        ASSERT_LE(q.QuestionId(), 2);
        EXPECT_FALSE(q.Text().empty());
        seen.insert(q.QuestionId());
    }
    EXPECT_EQ(seen.size(), 3u) << "a new order asks every question once more";
}

// Both the index and the first entry are words. Read as zero they give position 0 in the order 0,
// 2, 1, so the first question has id 0.
TEST_F(QuestionsTest, GarbageInTheOrderFileReadsAsZeroWithAWarning) {
    WriteWorld(1, "en", 3);
    {
        std::ofstream f(OrderFile(1, "en"));
        f << "[General]\nCurrent_Question_Index = lots\n[Questions]\nQuestion_0 = x\n"
             "Question_1 = 2\nQuestion_2 = 1\n";
    }
    test::TestApp app;
    // The capture starts after the app is built and still receives the warning, so the order file
    // is read when a question is first asked for and not at start.
    LogCapture log;
    Question q = QuestionsManager::Instance()->GetNextQuestion(1, "en");
    EXPECT_EQ(q.QuestionId(), 0);
    EXPECT_TRUE(log.Contains("not a number"));
}

TEST_F(QuestionsTest, UnplayableSentencesAreSkippedAndMissingLanguagesAskEnglish) {
    {
        std::ofstream f(resources_.path() / "world_sentences_1_en");
        // The first text is a single line of 37 characters, where the longest row holds 13, and
        // the second has five lines for four rows. Only the third can be played.
        f << "[question_0]\nquestion_text = THIS LINE IS FAR TOO LONG FOR ANY ROW\n"
             "[question_1]\nquestion_text = A#B#C#D#E\n"
             "[question_2]\nquestion_text = FITS\nhint = Word\n";
    }
    test::TestApp app;
    LogCapture log;
    // Four calls are more than the three questions of one order, so the unplayable ones have to be
    // skipped again after a new order begins.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(QuestionsManager::Instance()->GetNextQuestion(1, "sk").Text(), "FITS");
    EXPECT_TRUE(log.Contains("English"));
}

// Letters are checked against the keyboards of the language the level is played in,
// not those of the file: English puzzles asked for a Turkish player must do without
// Q, W and X, and none of them can reach a Greek board.
TEST_F(QuestionsTest, FallbackPuzzlesMustFitThePlayersKeyboards) {
    // The test's resources folder starts without keyboards, so the shipped file is copied in from
    // the root the fixture remembered. The letter check needs it to know what each language can
    // type.
    std::filesystem::copy_file(oldRoot_ / "Keyboards.txt", resources_.path() / "Keyboards.txt");
    {
        std::ofstream f(resources_.path() / "world_sentences_1_en");
        f << "[question_0]\nquestion_text = QUIZ\nhint = Word\n"
             "[question_1]\nquestion_text = BOX\nhint = Thing\n"
             "[question_2]\nquestion_text = DOG\nhint = Animal\n"
             "[question_3]\nquestion_text = WOLF\nhint = Animal\n";
    }
    test::TestApp app;
    LogCapture log;
    // QUIZ needs Q, BOX needs X and WOLF needs W, which leaves DOG as the only answer. Six calls
    // go beyond one order of four, so the choice must hold after a redraw too.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(QuestionsManager::Instance()->GetNextQuestion(1, "tr").Text(), "DOG");
    EXPECT_TRUE(log.Contains("cannot be played in 'tr'"));
    // English itself still plays all four: eight calls cover one whole order.
    std::set<std::string> english;
    // Four calls could fall across two orders and miss a puzzle. Eight always contain one full
    // order: if one entry is left of the old order, calls two to five make up the next.
    for (int i = 0; i < 8; ++i)
        english.insert(QuestionsManager::Instance()->GetNextQuestion(1, "en").Text());
    EXPECT_EQ(english, (std::set<std::string>{"QUIZ", "BOX", "DOG", "WOLF"}));
    // When nothing in the file can be played, the search must end and return a question with empty
    // text, plus a log line naming the world and the language played.
    EXPECT_EQ(QuestionsManager::Instance()->GetNextQuestion(1, "el").Text(), "");
    EXPECT_TRUE(log.Contains("No playable question for world 1 in 'el'"));
}

TEST_F(QuestionsTest, HotSeatDrawsEveryWorldWithEqualChance) {
    for (int w = 1; w <= 3; ++w)
        WriteWorld(w, "en", 150);
    test::TestApp app;
    for (int i = 0; i < 300; ++i)
        QuestionsManager::Instance()->GetRandomQuestion("en");
    int total = 0;
    for (int w = 1; w <= 3; ++w) {
        int index = 0;
        StoredOrder(w, "en", &index);
        // Equal chances give about 100 of the 300 draws to each world, with a standard deviation
        // of about 8. The limits lie 35 away on both sides, so an even draw has ample room while a
        // clearly uneven one fails.
        EXPECT_GT(index, 65) << "world " << w;
        EXPECT_LT(index, 135) << "world " << w;
        total += index;
    }
    // The indexes add up to the number of calls, so each call moves exactly one world forward by
    // one question.
    EXPECT_EQ(total, 300);
}

TEST(NetworkQuestionTest, AsQuestionHasNoFileIdAndKeepsTheHint) {
    NetworkQuestion nq;
    nq.hint = "Proverb";
    Question q = nq.AsQuestion();
    // Ids from a question file start at 0, so -1 cannot be mistaken for one of them.
    EXPECT_EQ(q.QuestionId(), -1);
    EXPECT_EQ(q.Hint(), "Proverb");
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Every shipped story world has enough puzzles, none repeats within a language, and
// each fits the board and uses only letters of its language.
TEST(ShippedQuestions, EveryWorldIsPlayableInEnglishAndPolish) {
    QuestionsLoader loader;
    for (const char* lang : {"en", "pl"}) {
        const auto alphabet = QuestionFit::Alphabet(lang);
        ASSERT_FALSE(alphabet.empty()) << lang;
        // The set is created once per language and kept across its worlds. A sentence repeated in
        // another world is caught, while the same text may appear in both languages.
        std::set<std::string> texts;
        for (int world = 1; world <= 29; ++world) {
            auto questions = loader.LoadQuestions(QuestionsData(world, lang));
            // Loading stops at the first missing section number, so a gap in the numbering shows
            // up here as too few questions.
            EXPECT_GE(questions.size(), 12u) << lang << " world " << world;
            for (const Question& q : questions) {
                // Problem returns an empty string for a playable sentence and otherwise the
                // reason, which the failed comparison then prints.
                EXPECT_EQ(QuestionFit::Problem(q.Text(), lang, alphabet), "")
                    << lang << " world " << world << ": " << q.Text();
                EXPECT_FALSE(q.Hint().empty()) << q.Text();
                // insert reports false in second when the text is already in the set, so adding
                // and checking for a repeat are one step.
                EXPECT_TRUE(texts.insert(q.Text()).second) << "repeated: " << q.Text();
            }
        }
    }
}

}  // namespace
}  // namespace velmora
