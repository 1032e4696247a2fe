/*
 * Turns a local date and time into the save-date text and back, and shifts a date by whole years.
 * Writing has one fixed form, month first with a 24-hour clock, while reading takes three date
 * orders and an optional AM or PM. Reading runs in two stages: Tokenise splits the text into
 * numbers, separators and a suffix, then ParseSaveDate uses the separators to decide which number
 * is which and checks the result against the calendar.
 */
#include "game/player_state/SaveDate.h"

#include <cctype>
#include <cstdio>
#include <vector>

namespace velmora {
namespace {

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
int DaysIn(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}
// The month is tested before the day because DaysIn indexes its table with it; the && chain stops
// before a month of 0 or 13 gets there.
bool Valid(const LocalDateTime& t) {
    return t.year >= 1 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
           t.day <= DaysIn(t.year, t.month) && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 &&
           t.minute <= 59 && t.second >= 0 && t.second <= 59;
}

// Splits into runs of digits and runs of letters; separators are checked by the caller
// through the separator list.
struct Tokens {
    std::vector<int> numbers;
    std::vector<char> separators;  // the separator after each number ('\0' at the end)
    std::string suffix;            // AM / PM
};

// "12/31/2024 10:05:09 PM" gives six numbers, the separators / / space : : space, and the suffix
// PM. Each number gets exactly one separator entry, so the two lists have equal length. Letters
// end the text: only spaces may follow them.
std::optional<Tokens> Tokenise(std::string_view text) {
    Tokens t;
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isdigit(c)) {
            int v = 0;
            int digits = 0;
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
                // Four digits are enough for a year, and the limit keeps the int from overflowing.
                if (++digits > 4)
                    return std::nullopt;
                v = v * 10 + (text[i] - '0');
                ++i;
            }
            t.numbers.push_back(v);
            char sep = i < text.size() ? text[i] : '\0';
            // The T of an ISO-style date is consumed here, so it never starts a suffix. AM or PM
            // needs a space before it, since a P directly after a digit is rejected.
            if (sep == '/' || sep == '.' || sep == '-' || sep == ':' || sep == ' ' || sep == 'T')
                ++i;
            else if (sep != '\0')
                return std::nullopt;
            t.separators.push_back(sep);
        } else if (std::isalpha(c)) {
            while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])))
                t.suffix += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i++])));
            while (i < text.size() && text[i] == ' ')
                ++i;
            if (i != text.size())
                return std::nullopt;
        } else if (c == ' ') {
            ++i;
        } else {
            return std::nullopt;
        }
    }
    return t;
}

}  // namespace

// 29 February 2000 less 100 years becomes 28 February 1900, as 1900 is not a leap year. Years
// below 1 are raised to 1.
LocalDateTime AddYears(const LocalDateTime& t, int years) {
    LocalDateTime r = t;
    r.year += years;
    if (r.year < 1)
        r.year = 1;
    if (r.month == 2 && r.day == 29 && !IsLeap(r.year))
        r.day = 28;
    return r;
}

std::string FormatSaveDate(const LocalDateTime& t) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d %02d:%02d:%02d", t.month, t.day, t.year,
                  t.hour, t.minute, t.second);
    return buffer;
}

std::optional<LocalDateTime> ParseSaveDate(std::string_view text) {
    auto tokens = Tokenise(text);
    if (!tokens)
        return std::nullopt;
    const auto& n = tokens->numbers;
    const auto& s = tokens->separators;
    // Seconds may be left out. This check also makes the fixed indexes below valid, and s[4] is
    // read only when there are six numbers.
    if (n.size() != 5 && n.size() != 6)
        return std::nullopt;
    LocalDateTime t;
    // The separator picks the order: slashes mean month/day/year, the form FormatSaveDate writes,
    // dots mean day.month.year and dashes year-month-day.
    if (s[0] == '/' && s[1] == '/') {
        t.month = n[0];
        t.day = n[1];
        t.year = n[2];
    } else if (s[0] == '.' && s[1] == '.') {
        t.day = n[0];
        t.month = n[1];
        t.year = n[2];
    } else if (s[0] == '-' && s[1] == '-') {
        t.year = n[0];
        t.month = n[1];
        t.day = n[2];
    } else {
        return std::nullopt;
    }
    if (s[2] != ' ' && s[2] != 'T')
        return std::nullopt;
    if (s[3] != ':' || (n.size() == 6 && s[4] != ':'))
        return std::nullopt;
    t.hour = n[3];
    t.minute = n[4];
    t.second = n.size() == 6 ? n[5] : 0;
    const std::string& suffix = tokens->suffix;
    if (suffix == "AM" || suffix == "PM") {
        if (t.hour < 1 || t.hour > 12)
            return std::nullopt;
        // The remainder turns 12 into 0 before the offset is added: 12 AM becomes 0, 12 PM stays
        // 12 and 10 PM becomes 22.
        t.hour = t.hour % 12 + (suffix == "PM" ? 12 : 0);
    } else if (!suffix.empty()) {
        return std::nullopt;
    }
    // Catches numbers that fit the pattern but not the calendar or clock, such as 02/30/2024 or
    // hour 24.
    if (!Valid(t))
        return std::nullopt;
    return t;
}

}  // namespace velmora
