/*
 * Tests the text helpers for money, clock times, short player names, digits-only ids and analytics
 * text. Each test is a table of inputs and exact outputs, so the edge rows are the specification:
 * a changed space or a dropped zero fails.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "game/localization/StringFormatter.h"

namespace velmora {
namespace {

TEST(StringFormatter, MoneyGroupsDigitsInThreesAndEndsWithASpace) {
    struct Case {
        int64_t value;
        const char* prefix;
        const char* suffix;
        const char* out;
    };
    // The space before the suffix stays even when the suffix is empty, so 0 gives "0 ". The prefix
    // is joined as it is and brings its own space, as "+ " does. The minus sign takes no part in
    // the grouping.
    const Case cases[] = {
        {0, "", "", "0 "},
        {999, "", "zł", "999 zł"},
        {1000, "+ ", "€", "+ 1 000 €"},
        {1234567, "", "$", "1 234 567 $"},
        {100000, "", "", "100 000 "},
        {INT_MAX, "", "", "2 147 483 647 "},
        {-1500, "", "", "-1 500 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringFormatter::FormatWithThousandSpace(c.value, c.prefix, c.suffix), c.out)
            << c.value;
}

TEST(StringFormatter, Time) {
    struct Case {
        double seconds;
        bool hours;
        const char* out;
    };
    // Without hours, whole hours are dropped: 3725 seconds is 1:02:05 and shows as "2:05". With
    // hours the clock wraps after a day: 90000 - 86400 = 3600 gives "01:00:00". Fractions are cut
    // off, and negative or NaN input shows as zero.
    const Case cases[] = {
        {3725, true, "01:02:05"},      {65, false, "1:05"},   {59.9, false, "0:59"},
        {0, true, "00:00:00"},         {3725, false, "2:05"}, {86399, true, "23:59:59"},
        {90000, true, "01:00:00"},     {-0.4, false, "0:00"}, {-30, true, "00:00:00"},
        {std::nan(""), false, "0:00"}, {600, false, "10:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringFormatter::FormatTime(c.seconds, c.hours), c.out)
            << c.seconds << (c.hours ? " with hours" : "");
}

TEST(StringFormatter, ShortUserName) {
    // The initial comes from the second word, not the last, so Maria gives "M." and Nowak is
    // ignored. It is a whole character, as the two-byte Ł shows.
    const std::pair<const char*, const char*> cases[] = {
        {"Anna Maria Nowak", "Anna M."},
        {"  Jan  ", "Jan"},
        {"Jan", "Jan"},
        {"", ""},
        {"   ", ""},
        {"Jan  Kowalski", "Jan K."},
        {"Zofia Łucja", "Zofia Ł."},
        {"Ivan Ёлкин", "Ivan Ё."},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(StringFormatter::FormatUserName(in), out) << "'" << in << "'";
}

TEST(StringFormatter, DigitsOnlyId) {
    // Non-digits go first and leading zeros after them: "g0012a34" becomes "001234" and then
    // "1234". Only ASCII digits count.
    const std::pair<const char*, const char*> cases[] = {
        {"g0012a34", "1234"}, {"000", ""}, {"", ""}, {"a1b0", "10"}, {"٣4", "4"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(StringFormatter::FormatStringToId(in), out) << in;
}

TEST(StringReplace, AnalyticsSafeText) {
    // # and line breaks become spaces, and Polish, Turkish and Czech letters lose their marks.
    // Characters without a replacement vanish: ñ leaves "NIO", and the Greek and Cyrillic words
    // leave only the space between them.
    const std::pair<std::string, std::string> cases[] = {
        {"Żółw#i miód", "ZOLW I MIOD"},
        {"Straße", "STRABE"},
        {"Şişli\nçay", "SISLI CAY"},
        {"Příliš ďábelský kůň", "PRILIS DABELSKY KUN"},
        {"El niño: 3-2!", "EL NIO 3-2"},
        {"Αθήνα Москва", " "},
        {std::string(100, 'a'), std::string(63, 'A')},
        {[] {
             // Seventy two-byte letters have to give 63 Z's, which shows that the limit counts
             // letters of the result and not bytes of the input.
             std::string s;
             for (int i = 0; i < 70; ++i)
                 s += "ż";
             return s;
         }(),
         std::string(63, 'Z')},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(StringReplace::ReplaceSymbols(in), out) << in;
}

}  // namespace
}  // namespace velmora
