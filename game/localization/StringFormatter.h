#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

class StringFormatter {
  public:
    static constexpr std::string_view NAME_FORMAT = "{0} {1}.";

    // prefix + digits grouped in threes by spaces + one space + suffix:
    // 1234567 -> "1 234 567 " + suffix.
    static std::string FormatWithThousandSpace(int64_t value, std::string_view prefix = {},
                                               std::string_view suffix = {});
    // "01:02:05" with hours, "1:05" without. The hour part is that of a day (0-23).
    // A negative or not-a-number time shows as zero: a countdown that overshoots
    // by a frame must not read "0:-1".
    static std::string FormatTime(double seconds, bool showHours);
    // "Anna Maria Nowak" -> "Anna M."; one word as it is; nothing (or only spaces)
    // gives an empty text.
    static std::string FormatUserName(std::string_view userName);
    // Only the decimal digits, without leading zeros: "g0012a34" -> "1234".
    static std::string FormatStringToId(std::string_view input);
    // Every "{0}" of a table text replaced by `value` ("{0} solved it" -> "ANNA
    // solved it"); a text without it is left as it is.
    static std::string Fill(std::string_view text, std::string_view value);
};

class StringReplace {
  public:
    // An upper-case, plain-ASCII name of at most 63 characters for analytics
    // events: accented Latin capitals lose their marks, "#" and line breaks become
    // spaces, anything else that is not a letter, digit, space or hyphen goes.
    static std::string ReplaceSymbols(std::string_view text);
};

}  // namespace velmora
