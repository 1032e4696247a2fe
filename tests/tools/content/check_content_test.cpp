// check-content passes the shipped resources and names each problem of a broken copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "engine/io/Resources.h"
#include "support/TestApp.h"
#include "support/ToolRun.h"

namespace velmora {
namespace {

using test::RunTool;

// Counting newlines makes the success message the whole output: a further line on standard output
// fails the test even when the exit code is 0.
TEST(CheckContent, ShippedResourcesAreClean) {
    test::ToolResult r = RunTool({"check-content"});
    EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
    // One line that says what was looked at.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    EXPECT_TRUE(r.out.starts_with("check-content: no problems in ")) << r.out;
    for (const char* check :
         {"alphabets", "questions", "bot profiles", "names", "strings", "wheels"})
        EXPECT_NE(r.out.find(check), std::string::npos) << check << " in " << r.out;
}

// Each test gets a fixture of its own, and with it a full copy of the shipped resources to damage.
// The damage therefore never reaches the real files or the next test, and what a test leaves alone
// stays as shipped.
class BrokenContent : public ::testing::Test {
  protected:
    BrokenContent() {
        std::filesystem::copy(Resources::Root(), dir_.path() / "res",
                              std::filesystem::copy_options::recursive);
    }
    // Replaces the whole file, so keys that are not in `text` are gone afterwards. The stream is a
    // temporary that closes at the end of the statement, which puts the text on disk before
    // Check() reads it.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_.path() / "res" / name, std::ios::trunc) << text;
    }
    test::ToolResult Check() { return RunTool({"check-content", (dir_.path() / "res").string()}); }
    test::TempDir dir_;
};

TEST_F(BrokenContent, EachProblemIsReportedWithItsFileAndPlace) {
    // Apart from question_0 each entry breaks one rule. Four "#" make five lines in question_1,
    // and CAT is already the first English puzzle of world 1. question_6 is left out, so
    // question_7 lies behind a gap and is not counted: 0 to 5 give the "6 puzzles" expected below.
    Write("world_sentences_3_en",
          "[question_0]\nquestion_text = FINE\nhint = Word\n"
          "[question_1]\nquestion_text = THIS LINE IS MUCH TOO LONG#B#C#D#E\nhint = Word\n"
          "[question_2]\nquestion_text = CAFÉ\nhint = Word\n"
          "[question_3]\nquestion_text = CAT\nhint = Animal\n"
          "[question_4]\nhint = Nothing\n"
          "[question_5]\nquestion_text = WORD\n"
          "[question_7]\nquestion_text = LOST\nhint = Word\n");
    // One chance is no number and one pair has its minimum above its maximum (0.9 and 0.1). The
    // last pair is equal, and no problem is expected for it.
    Write("worlds_bots/world_bots_4.ini",
          "[world_bots]\nmin_chance_get_correct_letter = abc\nmax_chance_get_correct_letter = 0.5\n"
          "min_chance_to_buy_vowels = 0.9\nmax_chance_to_buy_vowels = 0.1\n"
          "min_chance_to_get_correct_vowel = 1\nmax_chance_to_get_correct_vowel = 1\n");
    Write("NamesMale.ini", "[names]\nname_0 = Jan\n");
    // type_2 is left out on purpose, as is Cash250 in the next file: a missing key must be
    // reported as well as a bad value.
    Write("wheels.ini", "[wheel_default]\ntype_0 = 1|99\ntype_1 = 1|2|3\n");
    Write("WheelValues/de.ini", "Cash100 = lots\n");
    test::ToolResult r = Check();
    // Exit code 1 means the check ran and found problems; 2 is for arguments it cannot use.
    EXPECT_EQ(r.exitCode, 1);
    const char* expected[] = {
        "world_sentences_3_en: 6 puzzles; a world needs 12",
        "world_sentences_3_en: question_1: the sentence has 5 lines",
        "world_sentences_3_en: question_2: 'É' is not a letter of the language",
        "world_sentences_3_en: question_3: repeats an earlier puzzle: CAT",
        "world_sentences_3_en: question_4: no question_text",
        "world_sentences_3_en: question_5: no hint",
        "world_sentences_3_en: question_7: comes after a gap in the numbering and is never read",
        "worlds_bots/world_bots_4: world_bots/min_chance_get_correct_letter: 'abc' is not a chance",
        "worlds_bots/world_bots_4: world_bots/chance_to_buy_vowels: min is above max",
        "NamesMale: names: 1 names",
        "wheels: wheel_default/type_0: '99' is not a field number",
        "wheels: wheel_default/type_1: fields cover 48",
        "wheels: wheel_default/type_2: missing",
        "WheelValues/de: Cash100: 'lots' is not a whole amount",
        "WheelValues/de: Cash250: missing",
    };
    // Looks for each line anywhere in the output, so the order of the reports is free and the
    // damage may cause further ones.
    for (const char* line : expected)
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n--- got:\n" << r.out;
}

// The report counts what the writers need to see: one language cut down to a single
// world of two puzzles shows its keys that nothing uses and its copy of an English
// puzzle, while an English place name it shares is no copy.
TEST_F(BrokenContent, ReportShowsUnusedKeysAndCopiesOfEnglish) {
    // Takes away Italian worlds 2 to 29, which leaves the one world written next.
    for (int world = 2; world <= 29; ++world)
        std::filesystem::remove(dir_.path() / "res" /
                                ("world_sentences_" + std::to_string(world) + "_it"));
    // These two words give the figures below: A, E and O occur once each, and C, T, R and M are
    // the only consonants missing from the unused list.
    Write("world_sentences_1_it",
          "[question_0]\nquestion_text = CAT\nhint = Animale\n"
          "[question_1]\nquestion_text = ROME\nhint = Luogo\n");
    test::ToolResult r = RunTool({"check-content", "--report", (dir_.path() / "res").string()});
    EXPECT_EQ(r.exitCode, 1);
    // Literals without a comma between them form one string, so those lines must follow each other
    // directly. The Italian block is split after its vowels, which lets other lines stand before
    // the consonants. The second part runs from the CAT copy straight to "Polish (pl)", which
    // proves that ROME is not listed as a copy.
    for (const char* expected : {
             "English (en): 29 worlds, 348 puzzles\n",
             "Italian (it): 1 worlds, 2 puzzles\n"
             "  world 1: 2 puzzles, shortest CAT (3), longest ROME (4)\n"
             "  vowels: A 1 À 0 E 1 È 0 É 0 I 0 Ì 0 Í 0 O 1 Ò 0 Ó 0 U 0 Ù 0 Y 0\n"
             "  vowels no puzzle uses: À È É I Ì Í Ò Ó U Ù Y\n",
             "  consonants no puzzle uses: B D F G H J K L N P Q S V W X Z\n"
             "  same as English: world_sentences_1_it question_0 CAT is world_sentences_1_en "
             "question_0\n"
             "Polish (pl)",
             "world_sentences_2_it: missing: story mode needs 29 worlds",
         })
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n--- got:\n" << r.out;
    // The command takes one folder; a second is refused as a usage error.
    EXPECT_EQ(RunTool({"check-content", "--report", "a", "b"}).exitCode, 2);
}

TEST_F(BrokenContent, MissingFilesAndAlphabetsThatDoNotFitTheKeys) {
    // Polish loses one world and Italian all 29, because the two cases have different messages: a
    // gap in story mode, and a language that can be selected but has no puzzles.
    std::filesystem::remove(dir_.path() / "res" / "world_sentences_29_pl");
    for (int world = 1; world <= 29; ++world)
        std::filesystem::remove(dir_.path() / "res" /
                                ("world_sentences_" + std::to_string(world) + "_it"));
    std::filesystem::remove(dir_.path() / "res" / "bot_types" / "bot_type_3.ini");
    std::string keyboards;
    {
        // The inner block closes the reader before Write() truncates the same file.
        std::ifstream in(dir_.path() / "res" / "Keyboards.txt");
        keyboards.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string line = "English (en) = A E I O U Y";
    // Swaps Y for B, which the file also has among the English consonants. Should the shipped line
    // ever change, find() gives npos and replace() throws, so the test fails instead of checking
    // an undamaged file.
    keyboards.replace(keyboards.find(line), line.size(), "English (en) = A E I O U B");
    Write("Keyboards.txt", keyboards);
    test::ToolResult r = Check();
    EXPECT_EQ(r.exitCode, 1);
    for (const char* expected : {"world_sentences_29_pl: missing: story mode needs 29 worlds",
                                 "world_sentences_1_it: missing: Italian can be selected but has "
                                 "no puzzles of its own",
                                 "bot_types/bot_type_3: missing",
                                 "Keyboards: English (en): 'B' is both a vowel and a consonant"})
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n--- got:\n" << r.out;
}

TEST_F(BrokenContent, EveryWorldMapIsChecked) {
    std::filesystem::remove(dir_.path() / "res" / "StoryModeWorlds" / "World12.ini");
    // World 5: its boss moved next to the first button, and no picture.
    std::string map;
    {
        std::ifstream in(dir_.path() / "res" / "StoryModeWorlds" / "World5.ini");
        map.assign(std::istreambuf_iterator<char>(in), {});
    }
    const auto boss = map.find("[level_24]");
    // Everything from [level_24] on is dropped and replaced by a boss whose x of 5000 lies outside
    // the picture.
    map = map.substr(0, boss) + "[level_24]\ntype = Boss\nx = 5000\ny = 170\n";
    Write("StoryModeWorlds/World5.ini", map);
    {
        std::ifstream in(dir_.path() / "res" / "StoryModeWorlds" / "World6.ini");
        map.assign(std::istreambuf_iterator<char>(in), {});
    }
    // 31 is the length of the text searched for, so only the picture's name changes. The message
    // expected below names nothing_0: the check looks for the picture with "_0" added.
    map.replace(map.find("picture = WorldMaps/world_6_map"), 31, "picture = WorldMaps/nothing");
    Write("StoryModeWorlds/World6.ini", map);
    test::ToolResult r = Check();
    EXPECT_EQ(r.exitCode, 1);
    for (const char* expected : {"StoryModeWorlds/World12: missing",
                                 "StoryModeWorlds/World5: [level_24]: button outside the picture",
                                 "StoryModeWorlds/World6: [map]: no picture WorldMaps/nothing_0"})
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n--- got:\n" << r.out;
}

// Pins the states around the current level: those before it are completed, with mini-bosses at
// 3/3, level 13 is active with the 2 transitions given, and those after it are locked at 0/3.
// World 30 wraps round to world 1 because there are 29 maps.
TEST(MapCommand, OneLinePerButtonForTheProgress) {
    // World 1's mini-bosses are levels 4, 13 and 17; the 30th world shows world 1.
    test::ToolResult r = RunTool({"map", "--world", "30", "--level", "13", "--transitions", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* line :
         {"0 Normal Completed\n", "4 MiniBoss Completed 3/3\n", "13 MiniBoss Active 2/3\n",
          "17 MiniBoss Locked 0/3\n", "24 Boss Locked\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "--- got:\n" << r.out;
    // Levels 0 to 24 make 25 lines.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 25);

    test::ToolResult pl = RunTool({"map", "--world", "1", "--level", "4", "--lang", "pl"});
    // Without --transitions the count is 0. The space after "0/3" shows that with --lang more text
    // follows on the line, where the run above ends it there.
    EXPECT_NE(pl.out.find("4 MiniBoss Active 0/3 "), std::string::npos) << pl.out;

    // No level, a world below 1, a level that is no number and an unknown language. The last
    // argument is printed to tell which case failed.
    for (auto args : std::vector<std::vector<std::string>>{
             {"map", "--world", "1"},
             {"map", "--world", "0", "--level", "1"},
             {"map", "--world", "1", "--level", "x"},
             {"map", "--world", "1", "--level", "1", "--lang", "xx"}})
        EXPECT_EQ(RunTool(args).exitCode, 2) << args.back();
}

// A folder that cannot be read is a wrong argument, so the code is 2 and not the 1 of faulty
// content, and the reason goes to standard error.
TEST(CheckContent, RefusesAFolderThatIsNotThere) {
    test::ToolResult r = RunTool({"check-content", "/nonexistent/velmora"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_FALSE(r.err.empty());
}

}  // namespace
}  // namespace velmora
