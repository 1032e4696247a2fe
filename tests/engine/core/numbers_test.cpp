// Whole-text numbers: what the settings, content files, server replies and command
// lines read their numbers with.
#include "engine/core/Numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <optional>
#include <string>

namespace velmora {
namespace {

// The first result is for the default mode, the second for Trimmed, which also drops blanks around
// the number and one leading plus. So " 5\t" and "+5" give 5 in the second column and nothing in
// the first, while "+-5" and "++5" fail in both: a dropped plus must be followed directly by the
// number.
TEST(ParseInt, TheWholeTextOrNothing) {
    struct Case {
        std::string text;
        std::optional<int> exact;
        std::optional<int> trimmed;
    } cases[] = {
        {"42", 42, 42},
        {"-7", -7, -7},
        {"0", 0, 0},
        {"2147483647", 2147483647, 2147483647},
        {"-2147483648", INT32_MIN, INT32_MIN},
        {"2147483648", std::nullopt, std::nullopt},  // out of range, not wrapped
        {"+5", std::nullopt, 5},
        {" 5\t", std::nullopt, 5},
        {" \r\n", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {"+", std::nullopt, std::nullopt},
        {"+-5", std::nullopt, std::nullopt},
        {"++5", std::nullopt, std::nullopt},
        {"- 5", std::nullopt, std::nullopt},
        {"5x", std::nullopt, std::nullopt},
        {"5 5", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
        {"1.0", std::nullopt, std::nullopt},
        {std::string("5\0", 2), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // The quotes make leading and trailing blanks visible in a failure message.
        SCOPED_TRACE("'" + c.text + "'");
        EXPECT_EQ(ParseInt<int>(c.text), c.exact);
        EXPECT_EQ(ParseInt<int>(c.text, NumberText::Trimmed), c.trimmed);
    }
    // Limits follow the requested type. UINT64_MAX would not fit a signed detour, "-1" must not
    // wrap to 4294967295, and 128 is one past int8_t's 127.
    EXPECT_EQ(ParseInt<std::uint64_t>("18446744073709551615"), UINT64_MAX);
    EXPECT_EQ(ParseInt<std::uint32_t>("-1"), std::nullopt);
    EXPECT_EQ(ParseInt<std::int8_t>("128"), std::nullopt);
}

TEST(ParseFloat, FiniteNumbersWithAPointWhateverTheLocale) {
    // A locale with a decimal comma, where the machine has one.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // Where the locale is not installed, this call fails and changes nothing, so the cases then
    // run under the previous one.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    struct Case {
        const char* text;
        std::optional<double> exact;
    } cases[] = {
        {"1.5", 1.5},          {"-0.25", -0.25},        {"3", 3.0},
        {"1e3", 1000},         {"1,5", std::nullopt},   {"inf", std::nullopt},
        {"nan", std::nullopt}, {"1e999", std::nullopt}, {".", std::nullopt},
        {"", std::nullopt},    {" 1.5", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseFloat<double>(c.text), c.exact);
    }
    EXPECT_EQ(ParseFloat<float>(" +2.5 ", NumberText::Trimmed), 2.5f);
    // 1e39 would fit a double, so the range check has to be made against float, whose largest
    // value is about 3.4e38.
    EXPECT_EQ(ParseFloat<float>("1e39"), std::nullopt);  // beyond float
    // The locale belongs to the whole process and would leak into later tests.
    std::setlocale(LC_NUMERIC, previous.c_str());
}

}  // namespace
}  // namespace velmora
