// velmora-tool layout: where the board puts each tile of a sentence, and how it
// refuses sentences and arguments it cannot use.
#include <gtest/gtest.h>

#include "support/ToolRun.h"

namespace velmora {
namespace {

using test::RunTool;

struct LayoutCase {
    const char* name;
    std::vector<std::string> argv;
    std::string out;
};

class ToolLayoutPrints : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ToolLayoutPrints, OneTabSeparatedLinePerTileInReadingOrder) {
    const LayoutCase& c = GetParam();
    test::ToolResult r = RunTool(c.argv);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Sentences, ToolLayoutPrints,
    ::testing::Values(
        LayoutCase{"ThreeLettersInTheMiddleOfRowTwo", {"layout", "ABC"}, "16\tA\n17\tB\n18\tC\n"},
        // Upper-cased before the layout, in English unless told otherwise.
        LayoutCase{"LowerCaseIsRaised", {"layout", "ab c"}, "15\tA\n16\tB\n18\tC\n"},
        LayoutCase{"TurkishDottedI", {"layout", "--lang", "tr", "ıi"}, "16\tI\n17\tİ\n"},
        LayoutCase{"EnglishDotlessIIsKept", {"layout", "i"}, "17\tI\n"},
        LayoutCase{"GreekLosesItsAccent", {"layout", "--lang", "el", "ά"}, "17\tΑ\n"},
        LayoutCase{
            "DisplayNameWorksAsLanguage", {"layout", "--lang", "Turkish (tr)", "i"}, "17\tİ\n"},
        // Two lines use rows 2 and 3; the "#" itself gets no tile.
        LayoutCase{"TwoLines", {"layout", "AB#C"}, "16\tA\n17\tB\n30\tC\n"},
        // Four lines: every row, each line centred in its own row.
        LayoutCase{"FourLines", {"layout", "A#B#C#D"}, "5\tA\n17\tB\n30\tC\n42\tD\n"},
        LayoutCase{"EmptySentenceHasNoTiles", {"layout", ""}, ""},
        LayoutCase{"DashesAfterDoubleDash", {"layout", "--", "--"}, "16\t-\n17\t-\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    std::vector<std::string> argv;
    const char* errorContains;
};

class ToolLayoutRefuses : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ToolLayoutRefuses, WithExitTwoAndAReasonOnStandardError) {
    const RefusalCase& c = GetParam();
    test::ToolResult r = RunTool(c.argv);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.errorContains), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, ToolLayoutRefuses,
    ::testing::Values(
        RefusalCase{"FiveLines", {"layout", "A#B#C#D#E"}, "5 lines"},
        RefusalCase{"LongLineInTwoLineSentence", {"layout", "ABCDEFGHIJKLMN#A"}, "line 1"},
        // Three lines start at row 1, which holds only 11.
        RefusalCase{"TwelveOnAShortRow", {"layout", "ABCDEFGHIJKL#A#B"}, "line 1"},
        RefusalCase{"UnknownLanguage", {"layout", "--lang", "xx", "ABC"}, "unknown language"},
        RefusalCase{"LangWithoutCode", {"layout", "ABC", "--lang"}, "--lang"},
        RefusalCase{"NoText", {"layout"}, "usage"},
        RefusalCase{"TwoTexts", {"layout", "ABC", "DEF"}, "unexpected argument"},
        RefusalCase{"UnknownOption", {"layout", "--wide", "ABC"}, "unexpected argument"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora
