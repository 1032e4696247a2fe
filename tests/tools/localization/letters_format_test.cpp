// velmora-tool letters and format: what they print and how they refuse bad arguments.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/ToolRun.h"

namespace velmora {
namespace {

using test::RunTool;

// The tool receives argv as it stands. The text in out leaves off the final newline, which the
// test body adds.
struct PrintCase {
    std::vector<std::string> argv;
    std::string out;
};

class ToolPrints : public ::testing::TestWithParam<PrintCase> {};

TEST_P(ToolPrints, OneLineOnStandardOutput) {
    const PrintCase& c = GetParam();
    test::ToolResult r = RunTool(c.argv);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The whole output is compared, so a second line, a missing newline or a lost trailing space
    // fails.
    EXPECT_EQ(r.out, c.out + "\n");
    EXPECT_EQ(r.err, "");
}

// Money without a currency sign keeps the space after the number, hence "0 ". With --hours, 3725
// seconds are 1 * 3600 + 2 * 60 + 5, so 01:02:05. The 59.9 row shows that fractions are cut and
// not rounded up to 1:00.
INSTANTIATE_TEST_SUITE_P(
    Formats, ToolPrints,
    ::testing::Values(PrintCase{{"format", "money", "1234567", "", "$"}, "1 234 567 $"},
                      PrintCase{{"format", "money", "0"}, "0 "},
                      PrintCase{{"format", "money", "1000", "+ ", "€"}, "+ 1 000 €"},
                      PrintCase{{"format", "time", "3725", "--hours"}, "01:02:05"},
                      PrintCase{{"format", "time", "65"}, "1:05"},
                      PrintCase{{"format", "time", "59.9"}, "0:59"},
                      PrintCase{{"format", "name", "Anna Maria Nowak"}, "Anna M."},
                      PrintCase{{"format", "name", "  Jan  "}, "Jan"},
                      PrintCase{{"format", "id", "g0012a34"}, "1234"},
                      PrintCase{{"format", "analytics", "Żółw#i miód"}, "ZOLW I MIOD"}));

INSTANTIATE_TEST_SUITE_P(
    Letters, ToolPrints,
    ::testing::Values(PrintCase{{"letters", "--lang", "pl", "vowels"}, "A Ą E Ę I O Ó U Y"},
                      PrintCase{{"letters", "--lang", "en", "vowels"}, "A E I O U Y"}));

TEST(ToolLetters, EveryLanguageHasDisjointVowelsAndConsonantsInsideAllLetters) {
    for (const char* lang : {"en", "pl", "de", "tr", "el", "ru", "hr", "cs", "sk"}) {
        // Works byte by byte, yet keeps letters such as Ą whole, since no byte of a multi-byte
        // UTF-8 letter equals a space or newline. A letter is stored only when a separator follows
        // it, so the last one relies on the newline that ends the output.
        auto split = [](const std::string& line) {
            std::vector<std::string> letters;
            std::string cur;
            for (char ch : line) {
                if (ch == ' ' || ch == '\n') {
                    if (!cur.empty())
                        letters.push_back(cur);
                    cur.clear();
                } else {
                    cur += ch;
                }
            }
            return letters;
        };
        auto vowels = split(RunTool({"letters", "--lang", lang, "vowels"}).out);
        auto consonants = split(RunTool({"letters", "--lang", lang, "consonants"}).out);
        auto all = split(RunTool({"letters", "--lang", lang, "all"}).out);
        // Stops here on an empty list, because the loops below would then pass without checking
        // anything.
        ASSERT_FALSE(vowels.empty()) << lang;
        ASSERT_FALSE(consonants.empty()) << lang;
        for (const auto& v : vowels) {
            EXPECT_EQ(std::count(consonants.begin(), consonants.end(), v), 0) << lang << " " << v;
            // Exactly one, so a letter missing from the full list and a letter listed twice both
            // fail.
            EXPECT_EQ(std::count(all.begin(), all.end(), v), 1) << lang << " " << v;
        }
        for (const auto& c : consonants)
            EXPECT_EQ(std::count(all.begin(), all.end(), c), 1) << lang << " " << c;
    }
}

TEST(ToolRefuses, BadArgumentsExitTwoWithAMessage) {
    // 99999999999 is well formed but does not fit 32 bits, and "nan" is text that the standard
    // number parsers accept, so both need a refusal beyond "not a number". Leaving out --lang is
    // an error too: no language is assumed.
    const std::vector<std::vector<std::string>> cases = {
        {"format"},
        {"format", "money", "12x"},
        {"format", "money", "99999999999"},
        {"format", "time", "abc"},
        {"format", "time", "nan"},
        {"format", "name"},
        {"format", "colour", "red"},
        {"letters", "vowels"},
        {"letters", "--lang", "xx", "vowels"},
        {"letters", "--lang", "en", "digits"},
    };
    for (const auto& argv : cases) {
        test::ToolResult r = RunTool(argv);
        EXPECT_EQ(r.exitCode, 2) << argv.size() << " " << argv.back();
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(r.err.empty());
    }
}

}  // namespace
}  // namespace velmora
