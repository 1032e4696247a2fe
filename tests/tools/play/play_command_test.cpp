// velmora-tool play --script: the golden scripts beside this test (money of every
// field kind, bankrupt and lose-turn, a wrong solution, the hint field and button, a
// time-out, a vowel with exactly the price and with one less) print their logs
// unchanged; scripts that do not read are refused with their line.
//
// After an intended change of the rules or the log, VELMORA_UPDATE_GOLDEN=1 writes
// the logs anew (the test fails while it writes).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/io/Files.h"
#include "support/TestApp.h"
#include "support/ToolRun.h"

namespace velmora {
namespace {

const std::filesystem::path kScripts =
    std::filesystem::path(VELMORA_TESTS_DIR) / "tools/play/scripts";

TEST(PlayScript, GoldenScriptsPrintTheirLogs) {
    const bool update = std::getenv("VELMORA_UPDATE_GOLDEN") != nullptr;
    int scripts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kScripts)) {
        if (entry.path().extension() != ".script")
            continue;
        ++scripts;
        SCOPED_TRACE(entry.path().filename().string());
        const test::ToolResult r = test::RunTool({"play", "--script", entry.path().string()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        auto golden = entry.path();
        golden.replace_extension(".log");
        if (update) {
            Files::WriteAtomic(golden, r.out);
            ADD_FAILURE() << "wrote " << golden;
            continue;
        }
        EXPECT_EQ(r.out, Files::ReadAll(golden).value_or("(no golden log)"));
        EXPECT_NE(r.out.find(" winner "), std::string::npos) << "each script ends its level";
    }
    EXPECT_GE(scripts, 6);
}

TEST(PlayScript, TheLogsShowTheRules) {
    auto log = [](const char* name) {
        return test::RunTool({"play", "--script", (kScripts / name).string()}).out;
    };
    // Exactly the price buys the vowel and leaves nothing; one less is refused.
    EXPECT_NE(log("vowel_200.script").find("choose_vowel letter=A\n3 money 0 0"),
              std::string::npos);
    const std::string refused = log("vowel_199.script");
    EXPECT_NE(refused.find("refused vowel A | money 199"), std::string::npos) << refused;
    EXPECT_NE(refused.find("refused vowel E | money 199"), std::string::npos) << refused;
    EXPECT_EQ(refused.find("choose_vowel"), std::string::npos);
    // Lose500 from 1850, Lose1000 from 1000 down to 0, half of 1350 is 675.
    const std::string fields = log("field_money.script");
    for (const char* line : {"money 1350 1000", "money 1350 0", "money 675 0", "money 0 20000"})
        EXPECT_NE(fields.find(line), std::string::npos) << line;
}

TEST(PlayScript, ScriptsThatDoNotReadAreRefusedWithTheirLine) {
    test::TempDir dir;
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {
        {"seat human\nspin Cash100 T\n", "no sentence"},
        {"sentence A B\n", "seats nobody"},
        {"sentence A B\nseat human\nspin Jackpot T\n", "line 3"},
        {"sentence A B\nseat robot\n", "line 2"},
        {"sentence A B\nseat human -5\n", "line 2"},
        {"sentence A B\nseat human\nhints many\n", "line 3"},
        {"sentence A B\nseat human\ndance\n", "line 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto file = dir.path() / "bad.script";
        Files::WriteAtomic(file, c.text);
        const test::ToolResult r = test::RunTool({"play", "--script", file.string()});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // A script that goes on after the level ended says which move was left.
    const auto file = dir.path() / "long.script";
    Files::WriteAtomic(file, "sentence AB\nseat human\nseat computer x\nsolve AB\npass\n");
    const test::ToolResult r = test::RunTool({"play", "--script", file.string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("unplayed (line 5)"), std::string::npos) << r.out;
    EXPECT_EQ(test::RunTool({"play"}).exitCode, 2);
    EXPECT_EQ(test::RunTool({"play", "--script", (dir.path() / "none").string()}).exitCode, 2);
}

}  // namespace
}  // namespace velmora
