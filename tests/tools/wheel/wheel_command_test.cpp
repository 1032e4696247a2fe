/*
 * Runs the spin and wheel subcommands in-process through RunTool and compares what they print with
 * exact text. Tool captures both streams in a Result, and Lines splits the output where a test
 * looks at single rows. Bad arguments must give code 2, nothing on the output stream and a message
 * on the error stream.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/Command.h"

namespace velmora::tool {
namespace {

struct Result {
    int code;
    std::string out, err;
};

Result Tool(std::vector<std::string> argv) {
    std::ostringstream out, err;
    int code = RunTool(argv, out, err);
    return {code, out.str(), err.str()};
}

// A final newline adds no empty element, so the count equals the number of printed rows; empty
// text gives an empty vector.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(SpinCommand, FreeSpinFromAFullFlick) {
    Result r = Tool({"spin", "--speed", "720"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "frames=326 angle=227.19\n");

    // The frame count stays at 326 while the angle fits twice the travel of the run above: 2 *
    // 227.19 = 454.38, and 10 - 454.38 = -444.38, which is -84.38 after one turn. A backward spin
    // keeps its negative angle.
    r = Tool({"spin", "--speed", "-720", "--fps", "30", "--start", "10"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "frames=326 angle=-84.38\n");

    EXPECT_EQ(Tool({"spin", "--speed", "0.5"}).out, "frames=1 angle=0.01\n");
}

TEST(SpinCommand, BadArgumentsGoToStderrWithExitCode2) {
    // The first element names its type so that the list's element type can be deduced; the bare
    // braces after it convert to that type.
    for (std::vector<std::string> argv : {std::vector<std::string>{"spin"},
                                          {"spin", "--speed"},
                                          {"spin", "--speed", "fast"},
                                          {"spin", "--speed", "inf"},
                                          {"spin", "--speed", "nan"},
                                          {"spin", "--speed", "1e40"},
                                          {"spin", "--speed", "720", "--fps", "0"},
                                          {"spin", "--speed", "720", "--fps", "2.5"},
                                          {"spin", "--speed", "720", "--start", "x"},
                                          {"spin", "--speed", "720", "--spin"}}) {
        Result r = Tool(argv);
        EXPECT_EQ(r.code, 2) << argv.back();
        EXPECT_TRUE(r.out.empty()) << argv.back();
        EXPECT_NE(r.err.find("usage"), std::string::npos) << argv.back();
    }
}

TEST(WheelCommand, PrintsTheFieldsOfTheLayoutInOrder) {
    Result r = Tool({"wheel", "--game-type", "1", "--level-type", "7"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    // An unknown story level type plays the fallback layout, the built-in default.
    ASSERT_EQ(lines.size(), 22u);
    // The fatal size assertion above must come first, since these indexes reach up to 21.
    EXPECT_EQ(lines[0], "Cash100\t100");
    EXPECT_EQ(lines[1], "Hint\t1");
    EXPECT_EQ(lines[2], "Bankrupt_Thin\t0");
    EXPECT_EQ(lines[7], "Lose50Percent\t50");
    EXPECT_EQ(lines[21], "Cash250\t250");

    // Hot seat ignores the level type; names work as well as numbers.
    Result a = Tool({"wheel", "--game-type", "4", "--level-type", "1", "--lang", "hr"});
    Result b = Tool({"wheel", "--game-type", "HOT_SEAT", "--level-type", "Boss", "--lang", "hr"});
    EXPECT_EQ(a.code, 0);
    EXPECT_EQ(a.out, b.out);
    // Without this, the equality above would also hold if the game type were ignored.
    EXPECT_NE(a.out, Tool({"wheel", "--game-type", "5", "--level-type", "1"}).out);
}

TEST(WheelCommand, BadArgumentsGoToStderrWithExitCode2) {
    for (std::vector<std::string> argv :
         {std::vector<std::string>{"wheel"},
          {"wheel", "--game-type", "1"},
          {"wheel", "--level-type", "1"},
          {"wheel", "--game-type", "x", "--level-type", "1"},
          {"wheel", "--game-type", "1", "--level-type", "1", "--lang", "xx"},
          {"wheel", "--game-type", "1", "--level-type", "1", "extra"}}) {
        Result r = Tool(argv);
        EXPECT_EQ(r.code, 2) << argv.back();
        EXPECT_TRUE(r.out.empty());
        EXPECT_FALSE(r.err.empty());
    }
}

}  // namespace
}  // namespace velmora::tool
