// velmora-tool format money|time|name|id|analytics ...
#include <cmath>
#include <ostream>

#include "engine/core/Numbers.h"
#include "game/localization/StringFormatter.h"
#include "tools/Command.h"

namespace velmora::tool {
namespace {

// Turns one value from the command line into the text the game's string formatters give for it and
// prints that text. RunFormat picks the branch from the first argument, checks the argument count
// and parses numbers there, and leaves the formatting to StringFormatter or StringReplace. Bad
// input leaves through Usage, which writes to the error stream, so the output stream gets either
// one result or nothing.
constexpr const char* kUsageText =
    "format money VALUE [PREFIX [SUFFIX]] | time SECONDS [--hours] | name TEXT | id TEXT | "
    "analytics TEXT";

int Usage(CommandContext& ctx, std::string_view problem) {
    ctx.err << "velmora-tool format: " << problem << "\nusage: velmora-tool " << kUsageText << "\n";
    return kUsage;
}

int RunFormat(CommandContext& ctx) {
    const auto& a = ctx.args;
    if (a.empty())
        return Usage(ctx, "missing what to format");
    const std::string& what = a[0];
    std::string result;
    if (what == "money") {
        // The count includes the word money itself, so 2 to 4 arguments mean a value and up to two
        // affixes: "money 5 $" has size 3 and gets "$" as prefix and an empty suffix.
        if (a.size() < 2 || a.size() > 4)
            return Usage(ctx, "money takes VALUE [PREFIX [SUFFIX]]");
        const std::optional<int32_t> value = ParseInt<int32_t>(a[1]);
        if (!value)
            return Usage(ctx, "money VALUE must be a 32-bit whole number, not '" + a[1] + "'");
        result = StringFormatter::FormatWithThousandSpace(*value, a.size() > 2 ? a[2] : "",
                                                          a.size() > 3 ? a[3] : "");
    } else if (what == "time") {
        bool hours = false;
        std::string seconds;
        // --hours may stand before or after the number, and a second other word is refused. Only
        // the exact flag is matched, so "-5" is taken as the seconds.
        for (size_t i = 1; i < a.size(); ++i) {
            if (a[i] == "--hours")
                hours = true;
            else if (seconds.empty())
                seconds = a[i];
            else
                return Usage(ctx, "time takes SECONDS [--hours]");
        }
        const std::optional<double> value = ParseFloat<double>(seconds);
        if (!value)
            return Usage(ctx, "time SECONDS must be a number, not '" + seconds + "'");
        result = StringFormatter::FormatTime(*value, hours);
    } else if (what == "name" || what == "id" || what == "analytics") {
        if (a.size() != 2)
            return Usage(ctx, what + " takes one TEXT (quote it when it has spaces)");
        if (what == "name")
            result = StringFormatter::FormatUserName(a[1]);
        else if (what == "id")
            result = StringFormatter::FormatStringToId(a[1]);
        else
            result = StringReplace::ReplaceSymbols(a[1]);
    } else {
        return Usage(ctx, "unknown format '" + what + "'");
    }
    ctx.out << result << "\n";
    return kOk;
}

const bool registered = RegisterCommand("format", kUsageText, RunFormat);

}  // namespace
}  // namespace velmora::tool
