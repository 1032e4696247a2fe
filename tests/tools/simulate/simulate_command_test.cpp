// velmora-tool simulate: whole story levels played by computer opponents in every
// seat, and the one summary line it prints.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>

#include "engine/io/Files.h"
#include "support/TestApp.h"
#include "support/ToolRun.h"

namespace velmora {
namespace {

using test::RunTool;

// The numbers of the summary line by key; empty when the line is not the summary.
std::map<std::string, double> Summary(const std::string& out) {
    static const std::regex line(
        "games=(\\d+) turns_mean=(\\d+\\.\\d\\d) seat0_wins=(\\d+) seat1_wins=(\\d+) "
        "seat2_wins=(\\d+) seat3_wins=(\\d+) solved_by_guess=(\\d+)\n");
    std::smatch m;
    // regex_match has to cover the whole text, so any line before or after the summary also gives
    // the empty map.
    if (!std::regex_match(out, m, line))
        return {};
    // Listed in the order of the groups in the pattern. Group 0 is the whole match, so key i takes
    // group i + 1. A new field needs a change in the pattern, in this list and in the loop's
    // count.
    const char* keys[] = {"games", "turns_mean", "seat0", "seat1", "seat2", "seat3", "guess"};
    std::map<std::string, double> values;
    for (int i = 0; i < 7; ++i)
        values[keys[i]] = std::stod(m[i + 1]);
    return values;
}

TEST(ToolSimulate, TwoHundredNormalLevelsOfTheFirstWorldAreAllSolved) {
    test::ToolResult r =
        RunTool({"simulate", "--world", "1", "--level-type", "1", "--games", "200"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    auto s = Summary(r.out);
    // Must come before the lookups: operator[] on the map adds a missing key with the value 0, so
    // an unreadable line would look like a run of zeros.
    ASSERT_FALSE(s.empty()) << r.out;
    EXPECT_EQ(s["games"], 200);
    EXPECT_EQ(s["seat0"] + s["seat1"] + s["seat2"] + s["seat3"], 200) << "every level has a winner";
    EXPECT_GE(s["turns_mean"], 1.0);
    EXPECT_LE(s["guess"], 200);
    // With four seats playing 200 levels, a seat without one win points to a seat that is not
    // really playing.
    for (const char* seat : {"seat0", "seat1", "seat2", "seat3"})
        EXPECT_GT(s[seat], 0) << seat << " never won in 200 levels";
}

TEST(ToolSimulate, SeatsALevelTypeDoesNotHavePrintZero) {
    struct Case {
        const char* levelType;
        std::vector<const char*> emptySeats;
        const char* lang;
    };
    // Level type 2 leaves the last seat empty and type 3 the last two, so three and two players
    // remain.
    const Case cases[] = {{"2", {"seat3"}, "en"}, {"3", {"seat2", "seat3"}, "pl"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levelType);
        test::ToolResult r = RunTool({"simulate", "--world", "12", "--level-type", c.levelType,
                                      "--games", "40", "--lang", c.lang, "--seed", "5"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        auto s = Summary(r.out);
        ASSERT_FALSE(s.empty()) << r.out;
        // The pattern in Summary requires all four seat fields, so an empty seat has to be printed
        // as 0 and not left out.
        for (const char* seat : c.emptySeats)
            EXPECT_EQ(s[seat], 0) << seat;
        EXPECT_EQ(s["seat0"] + s["seat1"] + s["seat2"] + s["seat3"], 40);
    }
}

TEST(ToolSimulate, ALevelOfTheMapIsPlayedAsTheKindTheMapSays) {
    // World 12's map has its mini-bosses at levels 4, 11 and 16 and the boss last: a
    // mini-boss seats three players, the boss two.
    struct Case {
        const char* level;
        const char* sameAsType;
    } cases[] = {{"11", "2"}, {"24", "3"}, {"3", "1"}};
    // In world 12, level 11 is a mini-boss (type 2), level 24 the boss (type 3) and level 3 an
    // ordinary level (type 1). World, seed and number of games are the same in both runs, so only
    // the way of choosing the kind differs and the summary lines must be identical.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        test::ToolResult byLevel = RunTool(
            {"simulate", "--world", "12", "--level", c.level, "--games", "20", "--seed", "3"});
        test::ToolResult byType = RunTool({"simulate", "--world", "12", "--level-type",
                                           c.sameAsType, "--games", "20", "--seed", "3"});
        ASSERT_EQ(byLevel.exitCode, 0) << byLevel.err;
        EXPECT_EQ(byLevel.out, byType.out);
    }
    // The two options exclude each other: giving both is refused, whatever kind the level has.
    EXPECT_EQ(
        RunTool({"simulate", "--world", "1", "--level", "3", "--level-type", "1", "--games", "2"})
            .exitCode,
        2);
}

TEST(ToolSimulate, TheSeedFixesTheRun) {
    auto run = [](const char* seed) {
        return RunTool({"simulate", "--world", "5", "--level-type", "1", "--games", "30", "--seed",
                        seed})
            .out;
    };
    const std::string first = run("11");
    // Two refused runs would both print nothing and compare equal, so the first output has to be a
    // real summary.
    EXPECT_FALSE(Summary(first).empty()) << first;
    EXPECT_EQ(run("11"), first);
    // Shows that the seed is really used; a tool that ignored it would pass the line above.
    EXPECT_NE(run("12"), first);
}

TEST(ToolSimulate, LeavesThePlayersFilesAlone) {
    test::TempDir folder;
    const auto previous = PersistentData::Path();
    PersistentData::SetPath(folder.path());
    test::ToolResult r = RunTool({"simulate", "--world", "2", "--level-type", "1", "--games", "3"});
    // Put back before the first ASSERT, which leaves the test on failure and would otherwise keep
    // later tests on this folder.
    PersistentData::SetPath(previous);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()))
        << "no question order, name rotation or analytics written there";
}

TEST(ToolSimulate, RefusesArgumentsItCannotUse) {
    // One fault per row: no --games, a level type above 3, world 0 although worlds count from 1, a
    // count that is no number, an unknown language, an unknown option, and --games as the last
    // word without its value.
    const std::vector<std::vector<std::string>> bad = {
        {"simulate", "--world", "1", "--level-type", "1"},
        {"simulate", "--world", "1", "--level-type", "4", "--games", "1"},
        {"simulate", "--world", "0", "--level-type", "1", "--games", "1"},
        {"simulate", "--world", "1", "--level-type", "1", "--games", "x"},
        {"simulate", "--world", "1", "--level-type", "1", "--games", "1", "--lang", "xx"},
        {"simulate", "--world", "1", "--level-type", "1", "--games", "1", "--fast"},
        {"simulate", "--world", "1", "--level-type", "1", "--games"},
    };
    for (const auto& argv : bad) {
        test::ToolResult r = RunTool(argv);
        EXPECT_EQ(r.exitCode, 2) << argv.back();
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("usage: velmora-tool simulate"), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace velmora
