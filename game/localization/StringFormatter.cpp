/*
 * Builds short display strings from numbers, times, player names and table texts, and turns free
 * text into plain event names. The functions are independent and keep nothing between calls, apart
 * from one accent table built on first use. FormatUserName and ReplaceSymbols go through
 * SplitLetters, so they deal in whole composed letters rather than bytes.
 */
#include "game/localization/StringFormatter.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/localization/TextCase.h"

namespace velmora {

std::string StringFormatter::FormatWithThousandSpace(int64_t value, std::string_view prefix,
                                                     std::string_view suffix) {
    // The sign is kept in front of the digits so a negative amount still groups
    // its digits alone (amounts never go below zero in play).
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : value;
    std::string digits = std::to_string(magnitude);
    // Built from the right-hand end: the space that separates the suffix goes in first, then the
    // digits in front of it.
    std::string grouped = " ";
    int count = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        // A space goes in only when another digit follows a full group, so 123 gets none in front
        // and 1234 becomes "1 234".
        if (count > 0 && count % 3 == 0)
            grouped.insert(grouped.begin(), ' ');
        grouped.insert(grouped.begin(), *it);
        ++count;
    }
    if (value < 0)
        grouped.insert(grouped.begin(), '-');
    std::string out(prefix);
    out += grouped;
    out += suffix;
    return out;
}

std::string StringFormatter::Fill(std::string_view text, std::string_view value) {
    std::string out;
    out.reserve(text.size() + value.size());
    for (std::size_t at = 0;;) {
        // The search runs over the source text, not the output, so a "{0}" inside `value` is
        // copied as it stands and cannot keep the loop going.
        const std::size_t mark = text.find("{0}", at);
        out.append(text.substr(at, mark - at));
        if (mark == std::string_view::npos)
            return out;
        out.append(value);
        at = mark + 3;
    }
}

std::string StringFormatter::FormatTime(double seconds, bool showHours) {
    // NaN, infinity and negative times leave the total at zero. The cap keeps the cast within
    // int64_t, since converting a larger double is undefined.
    int64_t total = 0;
    if (std::isfinite(seconds) && seconds > 0)
        total = seconds >= 9.0e15 ? int64_t{9'000'000'000'000'000} : static_cast<int64_t>(seconds);
    int hours = static_cast<int>(total / 3600 % 24);
    // For 3725.9 the total is 3725, which splits into 1, 2 and 5: "01:02:05" with hours, "2:05"
    // without, as minutes wrap at 60.
    int minutes = static_cast<int>(total / 60 % 60);
    int secs = static_cast<int>(total % 60);
    char buf[32];
    if (showHours)
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hours, minutes, secs);
    else
        std::snprintf(buf, sizeof buf, "%d:%02d", minutes, secs);
    return buf;
}

std::string StringFormatter::FormatUserName(std::string_view userName) {
    std::vector<std::string_view> pieces;
    size_t pos = 0;
    while (pos <= userName.size()) {
        size_t sp = userName.find(' ', pos);
        if (sp == std::string_view::npos)
            sp = userName.size();
        // Leading, trailing and doubled spaces give empty pieces, which are skipped.
        if (sp > pos)
            pieces.push_back(userName.substr(pos, sp - pos));
        pos = sp + 1;
    }
    if (pieces.empty())
        return {};
    if (pieces.size() == 1)
        return std::string(pieces[0]);
    // The initial is a whole letter, not its first UTF-8 byte ("Łucja" gives Ł.).
    std::vector<std::string> second = SplitLetters(pieces[1]);
    std::string out(pieces[0]);
    out += ' ';
    if (!second.empty())
        out += second.front();
    out += '.';
    return out;
}

std::string StringFormatter::FormatStringToId(std::string_view input) {
    std::string digits;
    // A zero counts only once another digit has been kept, so "100" stays whole and "000" gives an
    // empty text.
    for (char c : input)
        if (c >= '0' && c <= '9' && !(digits.empty() && c == '0'))
            digits += c;
    return digits;
}

std::string StringReplace::ReplaceSymbols(std::string_view text) {
    // Keyed by composed capitals, which is why the text is upper-cased and split into letters
    // before the lookup.
    static const std::unordered_map<std::string, char> kPlain = [] {
        std::unordered_map<std::string, char> m;
        auto add = [&](char plain, std::initializer_list<const char*> letters) {
            for (const char* l : letters)
                m.emplace(l, plain);
        };
        add('A', {"Á", "Â", "Ä", "Ă", "Ą"});
        add('B', {"ß"});
        add('C', {"Ć", "Ç", "Č"});
        add('D', {"Ď", "Đ"});
        add('E', {"Ę", "Ě", "É"});
        add('I', {"Í", "Î"});
        add('O', {"Ó", "Ô", "Ö", "Ő"});
        add('Y', {"Ý"});
        add('L', {"Ĺ", "Ľ", "Ł"});
        add('N', {"Ń", "Ň"});
        add('R', {"Ŕ", "Ř"});
        add('S', {"Ś", "Ş", "Š"});
        add('T', {"Ť"});
        add('U', {"Ů", "Ű", "Ú", "Ü"});
        add('Z', {"Ź", "Ż"});
        return m;
    }();

    // No language's special rules: the same question gives the same event name on
    // every device.
    std::string out;
    for (const std::string& letter : SplitLetters(ToUpper(text, ""))) {
        // Zero means no plain form was found; it fails the test below and the letter is dropped.
        char c = 0;
        if (letter.size() == 1) {
            c = letter[0];
            if (c == '\n' || c == '#')
                c = ' ';
        } else if (auto it = kPlain.find(letter); it != kPlain.end()) {
            c = it->second;
        }
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == ' ' || c == '-';
        if (keep)
            out += c;
        // Each kept character is one ASCII byte, so size() counts characters, and dropped letters
        // do not use up the limit.
        if (out.size() == 63)
            break;
    }
    return out;
}

}  // namespace velmora
